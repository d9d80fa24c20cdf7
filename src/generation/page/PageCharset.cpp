// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/page/PageCharset.h"

#include "base/Text.h"

#include <array>
#include <utility>

namespace veldrin {
namespace {

// Exact comparison, so the label must already be lower case and trimmed.
bool IsOneOf(std::string_view label, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names)
        if (label == name) return true;
    return false;
}

// The eight places where ISO-8859-15 differs from ISO-8859-1.
constexpr std::array<std::pair<unsigned char, char32_t>, 8> kLatin9 = {{{0xA4, 0x20AC},
                                                                        {0xA6, 0x0160},
                                                                        {0xA8, 0x0161},
                                                                        {0xB4, 0x017D},
                                                                        {0xB8, 0x017E},
                                                                        {0xBC, 0x0152},
                                                                        {0xBD, 0x0153},
                                                                        {0xBE, 0x0178}}};

// Each byte becomes the code point of the same number, except the eight listed bytes; 0xA4 becomes
// U+20AC.
std::string Latin9ToUtf8(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        char32_t cp = b;
        for (const auto& [byte, replaced] : kLatin9)
            if (byte == b) cp = replaced;
        out += EncodeUtf8(cp);
    }
    return out;
}

} // namespace

std::string DecodeTitle(std::string_view ABytes, std::string_view ACharset) {
    // When sanitizing leaves the bytes unchanged, they are returned as they are, whatever charset
    // is declared.
    std::string asUtf8 = SanitizeUtf8(ABytes);
    if (asUtf8 == ABytes) return asUtf8;
    // A declared UTF-8 title keeps the sanitized form rather than being read as a single-byte
    // charset.
    if (IsOneOf(ACharset, {"utf-8", "utf8", "unicode-1-1-utf-8"})) return asUtf8;
    if (IsOneOf(ACharset, {"iso-8859-15", "iso8859-15", "iso_8859-15", "latin9", "l9", "csisolatin9", "latin-9"}))
        return Latin9ToUtf8(ABytes);
    // Any other charset, including an empty one, falls back to Windows-1252.
    return Cp1252ToUtf8(ABytes);
}

} // namespace veldrin
