// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/UrlEncoding.h"

#include <array>

namespace veldrin {
namespace {

using TCharTable = std::array<bool, 256>;

// Builds a byte-indexed lookup: letters, digits and "-._~" are always kept, plus each byte of
// extra; all other entries stay false.
constexpr TCharTable MakeTable(std::string_view extra) {
    TCharTable t{};
    for (int c = 'a'; c <= 'z'; ++c) t[static_cast<size_t>(c)] = true;
    for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<size_t>(c)] = true;
    for (int c = '0'; c <= '9'; ++c) t[static_cast<size_t>(c)] = true;
    for (char c : std::string_view("-._~")) t[static_cast<unsigned char>(c)] = true;
    for (char c : extra) t[static_cast<unsigned char>(c)] = true;
    return t;
}

constexpr TCharTable kPathChars = MakeTable("!$&'()*+,;=:@/");
// Unlike kPathChars, this set leaves out '&', '=', '+' and ';', so they get encoded, and it adds
// '?'.
constexpr TCharTable kQueryValueChars = MakeTable("!$'()*,:@/?");

std::string Encode(std::string_view text, const TCharTable& keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // One quarter extra is a guess; a text of only encoded bytes triples and grows past it.
    out.reserve(text.size() + text.size() / 4);
    for (char ch : text) {
        // Through unsigned char, bytes above 0x7F index 128 to 255 instead of going negative.
        auto c = static_cast<unsigned char>(ch);
        if (keep[c]) {
            out += ch;
        } else {
            out += '%';
            // A space, 0x20, gives kHex[2] then kHex[0], so "%20".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

} // namespace

std::string EncodeUrlPath(std::string_view path) { return Encode(path, kPathChars); }
std::string EncodeUrlQueryValue(std::string_view value) { return Encode(value, kQueryValueChars); }

std::string XmlEscape(std::string_view text) {
    std::string out;
    // Each escaped character grows past this one-for-one reservation.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace veldrin
