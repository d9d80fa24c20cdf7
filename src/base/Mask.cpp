// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Mask.h"

#include "base/Error.h"
#include "base/Text.h"

#include <fmt/format.h>

#include <algorithm>

namespace veldrin {
namespace {

constexpr int kMaxStars = 30;
// A byte that is not part of valid UTF-8 stands for itself: it is mapped into the low
// surrogates, which valid UTF-8 never yields, so two different stray bytes never compare equal.
constexpr char32_t kStrayByteBase = 0xDC00;

// Decodes the code point at `i` and advances `i`.
char32_t NextChar(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    size_t n = CodePointLength(s, i);
    if (b < 0x80) {
        ++i;
        return b;
    }
    if (n == 1) {
        ++i;
        return kStrayByteBase + b;
    }
    char32_t cp = b & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    return cp;
}

std::u32string Decode(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) out += NextChar(utf8, i);
    return out;
}

bool IsAsciiLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char32_t FoldAscii(char32_t c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }
char32_t OtherAsciiCase(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c - 32; }

} // namespace

struct TMask::TElement {
    enum EKind { Literal, AnyOne, Set, Star } Kind = Literal;
    char32_t Ch = 0;  // Literal: ASCII letters folded to lower case
    bool Negate = false;
    std::vector<std::pair<char32_t, char32_t>> Ranges;  // Set: as written, single characters as lo == hi

    bool InSet(char32_t c) const {
        for (auto [lo, hi] : Ranges)
            if (c >= lo && c <= hi) return true;
        return false;
    }
    bool MatchesOne(char32_t c) const {
        switch (Kind) {
        case Literal: return FoldAscii(c) == Ch;
        case AnyOne: return true;
        case Set: {
            bool in = InSet(c) || (IsAsciiLetter(c) && InSet(OtherAsciiCase(c)));
            return in != Negate;
        }
        case Star: return false;
        }
        return false;
    }
};

TMask::TMask(std::string_view mask) {
    std::u32string m = Decode(mask);
    // Positions count characters from 1; an unclosed set is reported where the mask ends.
    auto fail = [&](size_t index) {
        throw Error(fmt::format("'{}' ist eine ungültige Maske für ({})", std::string(mask), index + 1));
    };
    int stars = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        TElement e;
        char32_t c = m[i];
        if (c == '*') {
            if (++stars > kMaxStars) fail(i);
            if (!FElements.empty() && FElements.back().Kind == TElement::Star) continue;
            e.Kind = TElement::Star;
        } else if (c == '?') {
            e.Kind = TElement::AnyOne;
        } else if (c == '[') {
            e.Kind = TElement::Set;
            ++i;
            if (i < m.size() && m[i] == '!') {
                e.Negate = true;
                ++i;
            }
            bool haveLast = false;
            for (; i < m.size() && m[i] != ']'; ++i) {
                if (m[i] != '-') {
                    e.Ranges.emplace_back(m[i], m[i]);
                    haveLast = true;
                    continue;
                }
                if (!haveLast) fail(i);  // a range needs its first character
                if (++i == m.size()) break;
                // The character after '-' always ends the range, even a ']'.
                e.Ranges.back().second = m[i];
            }
            if (i >= m.size()) fail(m.size());
        } else {
            e.Ch = FoldAscii(c);
        }
        FElements.push_back(std::move(e));
    }
    FBytewise = std::all_of(FElements.begin(), FElements.end(), [](const TElement& e) {
        return e.Kind == TElement::Star || (e.Kind == TElement::Literal && e.Ch < 0x80);
    });
    if (!FBytewise) return;
    FAnchoredStart = FElements.empty() || FElements.front().Kind != TElement::Star;
    FAnchoredEnd = FElements.empty() || FElements.back().Kind != TElement::Star;
    for (size_t i = 0; i < FElements.size(); ++i) {
        if (FElements[i].Kind == TElement::Star) continue;
        if (i == 0 || FElements[i - 1].Kind == TElement::Star) FSegments.emplace_back();
        FSegments.back() += static_cast<char>(FElements[i].Ch);
    }
}

bool TMask::Matches(std::string_view text) const {
    return FBytewise ? MatchesSegments(text) : MatchesElements(text);
}

namespace {

// Whether `text` at `at` holds `run`, ASCII letters in any case.
bool RunAt(std::string_view text, size_t at, std::string_view run) {
    return at + run.size() <= text.size() && SameAsciiIgnoreCase(text.substr(at, run.size()), run);
}

} // namespace

// Each run must follow the one before; taking the leftmost place for every run leaves the most room
// for the runs after it, so no other choice needs to be tried.
bool TMask::MatchesSegments(std::string_view text) const {
    if (FSegments.empty()) return !FAnchoredStart || text.empty();
    size_t first = 0, last = FSegments.size();
    size_t begin = 0, end = text.size();
    if (FAnchoredStart) {
        if (!RunAt(text, 0, FSegments.front())) return false;
        begin = FSegments.front().size();
        ++first;
    }
    if (FAnchoredEnd && first < last) {
        const std::string& tail = FSegments.back();
        if (tail.size() > end - begin || !RunAt(text, end - tail.size(), tail)) return false;
        end -= tail.size();
        --last;
    } else if (FAnchoredEnd && begin != end) {
        return false;  // the mask has no '*': the one run is the whole text
    }
    for (size_t i = first; i < last; ++i) {
        const std::string& run = FSegments[i];
        // Runs are stored folded: the first character rules out most places before the whole run is compared.
        const char head = run.front();
        while (begin + run.size() <= end && (LowerAsciiChar(text[begin]) != head || !RunAt(text, begin, run))) ++begin;
        if (begin + run.size() > end) return false;
        begin += run.size();
    }
    return true;
}

bool TMask::MatchesElements(std::string_view text) const {
    // Each element other than '*' takes exactly one character, so remembering the last '*'
    // is enough to backtrack: a later '*' can always absorb what an earlier one would.
    size_t ti = 0, ei = 0;
    size_t starElement = std::string::npos, starText = 0;
    while (ti < text.size()) {
        if (ei < FElements.size() && FElements[ei].Kind == TElement::Star) {
            starElement = ei++;
            starText = ti;
            continue;
        }
        size_t next = ti;
        char32_t c = NextChar(text, next);
        if (ei < FElements.size() && FElements[ei].MatchesOne(c)) {
            ++ei;
            ti = next;
        } else if (starElement != std::string::npos) {
            ei = starElement + 1;
            NextChar(text, starText);
            ti = starText;
        } else {
            return false;
        }
    }
    while (ei < FElements.size() && FElements[ei].Kind == TElement::Star) ++ei;
    return ei == FElements.size();
}

TMask::~TMask() = default;
TMask::TMask(const TMask&) = default;
TMask::TMask(TMask&&) noexcept = default;
TMask& TMask::operator=(const TMask&) = default;
TMask& TMask::operator=(TMask&&) noexcept = default;

bool MatchesMask(std::string_view text, std::string_view mask) { return TMask(mask).Matches(text); }

} // namespace veldrin
