#include "base/Mask.h"

#include "base/Error.h"
#include "base/Text.h"

#include <fmt/format.h>

#include <utf8proc.h>

namespace veldrin {
namespace {

constexpr int kMaxStars = 30;

char32_t FoldAscii(char32_t c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

std::u32string Decode(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char32_t>(b);
            ++i;
            continue;
        }
        utf8proc_int32_t cp = 0;
        auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data() + i),
                                  static_cast<utf8proc_ssize_t>(utf8.size() - i), &cp);
        if (n <= 0) {
            out += static_cast<char32_t>(0xFFFD);
            ++i;
        } else {
            out += static_cast<char32_t>(cp);
            i += static_cast<size_t>(n);
        }
    }
    return out;
}

} // namespace

struct TMask::Element {
    enum Kind { Literal, AnyOne, Set, Star } kind = Literal;
    char32_t ch = 0;
    bool negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;

    bool MatchesOne(char32_t c) const {
        switch (kind) {
        case Literal: return FoldAscii(c) == ch;
        case AnyOne: return true;
        case Set: {
            char32_t f = FoldAscii(c);
            bool in = false;
            for (auto [lo, hi] : ranges)
                if ((f >= lo && f <= hi) || (c >= lo && c <= hi)) in = true;
            return in != negate;
        }
        case Star: return false;
        }
        return false;
    }
};

TMask::TMask(std::string_view mask) {
    std::u32string m = Decode(mask);
    auto fail = [&](size_t pos) {
        throw Error(fmt::format("'{}' ist eine ungültige Maske für ({})", std::string(mask), pos + 1));
    };
    int stars = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        Element e;
        char32_t c = m[i];
        if (c == '*') {
            if (++stars > kMaxStars) fail(i);
            if (!FElements.empty() && FElements.back().kind == Element::Star) continue;
            e.kind = Element::Star;
        } else if (c == '?') {
            e.kind = Element::AnyOne;
        } else if (c == '[') {
            size_t start = i++;
            e.kind = Element::Set;
            if (i < m.size() && m[i] == '!') {
                e.negate = true;
                ++i;
            }
            bool closed = false;
            for (; i < m.size(); ++i) {
                if (m[i] == ']') {
                    closed = true;
                    break;
                }
                if (m[i] == '-') fail(i);  // a range needs its first character
                char32_t lo = m[i];
                char32_t hi = lo;
                if (i + 2 < m.size() && m[i + 1] == '-' && m[i + 2] != ']') {
                    hi = m[i + 2];
                    i += 2;
                } else if (i + 1 < m.size() && m[i + 1] == '-') {
                    fail(i + 1);  // a range needs its last character
                }
                e.ranges.emplace_back(FoldAscii(lo), FoldAscii(hi));
                if (lo != FoldAscii(lo) || hi != FoldAscii(hi)) e.ranges.emplace_back(lo, hi);
            }
            if (!closed) fail(start);
        } else {
            e.ch = FoldAscii(c);
        }
        FElements.push_back(std::move(e));
    }
}

bool TMask::Matches(std::string_view text) const {
    std::u32string t = Decode(text);
    size_t ti = 0, ei = 0;
    size_t starElement = std::string::npos, starText = 0;
    while (ti < t.size()) {
        if (ei < FElements.size() && FElements[ei].kind == Element::Star) {
            starElement = ei++;
            starText = ti;
        } else if (ei < FElements.size() && FElements[ei].MatchesOne(t[ti])) {
            ++ei;
            ++ti;
        } else if (starElement != std::string::npos) {
            ei = starElement + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    while (ei < FElements.size() && FElements[ei].kind == Element::Star) ++ei;
    return ei == FElements.size();
}

bool MatchesMask(std::string_view text, std::string_view mask) { return TMask(mask).Matches(text); }

} // namespace veldrin
