// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/HtmlReferences.h"

#include "base/Text.h"

#include <utility>

namespace veldrin {
namespace {

// U+FFFD, the Unicode replacement character.
constexpr char32_t kReplacement = 0xFFFD;

// -1 ends the digit run; hex letters count in either case.
int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    char lower = LowerAsciiChar(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Reads a numeric reference after "&#" at `at`; returns the text's length read, 0 when there are no digits.
size_t ReadNumeric(std::string_view s, size_t at, std::string& out) {
    // The length returned covers the optional 'x', the digits and the optional ';' but not "&#".
    // "&#233;" gives 4, and "&#x;" gives 0, because no digit follows.
    size_t i = at;
    const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
    if (hex) ++i;
    const size_t digits = i;
    char32_t value = 0;
    for (int d; i < s.size() && (d = DigitValue(s[i], hex)) >= 0; ++i)
        value = value > 0x10FFFF ? value : value * (hex ? 16 : 10) + static_cast<char32_t>(d);
    if (i == digits) return 0;
    if (i < s.size() && s[i] == ';') ++i;
    const bool noCharacter = value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF);
    out += EncodeUtf8(noCharacter ? kReplacement : value);
    return i - at;
}

} // namespace

// Named references need their ';' and match case-sensitively, so "&amp" and "&AMP;" stay as
// written.
std::string DecodeCharacterReferences(std::string_view AValue) {
    static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
        {"amp;", "&"}, {"quot;", "\""}, {"apos;", "'"}, {"lt;", "<"}, {"gt;", ">"}, {"nbsp;", "\xC2\xA0"}};
    std::string out;
    out.reserve(AValue.size());
    for (size_t i = 0; i < AValue.size();) {
        if (AValue[i] != '&') {
            out += AValue[i++];
            continue;
        }
        size_t read = 0;
        if (i + 1 < AValue.size() && AValue[i + 1] == '#') {
            read = ReadNumeric(AValue, i + 2, out);
            // Adds the two characters of "&#" to the length ReadNumeric read.
            if (read > 0) read += 2;
        } else {
            for (const auto& [name, text] : kNamed)
                if (AValue.substr(i + 1, name.size()) == name) {
                    out += text;
                    read = 1 + name.size();
                    break;
                }
        }
        if (read == 0) {
            // Only the '&' is consumed; the text after it is copied on the following passes.
            out += '&';  // no reference: a plain ampersand
            read = 1;
        }
        i += read;
    }
    return out;
}

} // namespace veldrin
