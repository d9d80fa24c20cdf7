// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Text.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace veldrin {
namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks the five undefined bytes (read as C1 controls).
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes 0x80..0x9F go through kCp1252High; the five undefined ones and all other bytes keep their
// own value, so 0x80 gives U+20AC, 0x81 stays U+0081 and 0xE4 gives U+00E4.
char32_t Cp1252Char(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0) return kCp1252High[b - 0x80];
    return b;
}

// Length of the well-formed UTF-8 sequence at i, or 0.
size_t ValidSequenceLength(std::string_view s, size_t i) {
    // The caller must pass i < s.size(); only the continuation bytes after it are bounds-checked,
    // by cont.
    auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    // lo and hi narrow the second byte where the plain range 0x80..0xBF would let overlong forms
    // or values above U+10FFFF through.
    auto cont = [&](size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return k < s.size() && at(k) >= lo && at(k) <= hi;
    };
    unsigned char b = at(i);
    if (b < 0x80) return 1;
    // 0xC0 and 0xC1 could only encode U+0000..U+007F again (overlong), so two-byte leads start at
    // 0xC2.
    if (b >= 0xC2 && b <= 0xDF) return cont(i + 1) ? 2 : 0;
    // After 0xE0 the second byte must be at least 0xA0, or the value would fit in two bytes; in
    // the same way 0xF0 needs 0x90.
    if (b == 0xE0) return cont(i + 1, 0xA0) && cont(i + 2) ? 3 : 0;
    // 0xED passes here with any continuation, so encoded surrogates count as valid;
    // CharacterSequenceLength refuses them.
    if (b >= 0xE1 && b <= 0xEF) return cont(i + 1) && cont(i + 2) ? 3 : 0;
    if (b == 0xF0) return cont(i + 1, 0x90) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    if (b >= 0xF1 && b <= 0xF3) return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    // 0xF4 with a second byte up to 0x8F reaches U+10FFFF at most; leads from 0xF5 and stray
    // continuation bytes fall through to 0.
    if (b == 0xF4) return cont(i + 1, 0x80, 0x8F) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    return 0;
}

// Like ValidSequenceLength, but also refuses the encoded surrogates ED A0..ED BF, which are no
// characters: text that is decoded must come out as valid UTF-8.
size_t CharacterSequenceLength(std::string_view s, size_t i) {
    size_t n = ValidSequenceLength(s, i);
    // ED A0..ED BF encode U+D800..U+DFFF; a length of 3 guarantees that s[i + 1] exists.
    if (n == 3 && static_cast<unsigned char>(s[i]) == 0xED && static_cast<unsigned char>(s[i + 1]) >= 0xA0) return 0;
    return n;
}

// Decodes the code point at i (input must be well-formed there); advances i.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    utf8proc_int32_t cp = 0;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                              static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
    // When utf8proc refuses the bytes, one byte is consumed and U+FFFD stands for it, so callers
    // always advance.
    if (n <= 0) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<size_t>(n);
    return static_cast<char32_t>(cp);
}

std::string Reference(char32_t cp) { return "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";"; }

// Reads two-byte units in the given byte order; a trailing odd byte is dropped, because each round
// needs two bytes.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    size_t i = 0;
    auto unit = [&](size_t k) -> char32_t {
        auto a = static_cast<unsigned char>(bytes[k]), b = static_cast<unsigned char>(bytes[k + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    while (i + 1 < bytes.size()) {
        char32_t u = unit(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < bytes.size()) {
            char32_t lo = unit(i);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                i += 2;
                // A pair joins into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                // = U+1F600.
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            } else {
                // The unit after an unpaired high surrogate is not consumed, so it is decoded on
                // its own in the next round.
                u = 0xFFFD;
            }
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A lone low surrogate, or a high surrogate in the last unit, cannot form a character.
            u = 0xFFFD;
        }
        out += EncodeUtf8(u);
    }
    return out;
}

} // namespace

// Writes one to four bytes by range, with everything from U+10000 up in the four-byte form; U+20AC
// gives E2 82 AC.
std::string EncodeUtf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Empty input counts as well-formed. This check uses ValidSequenceLength, so encoded surrogates
// pass here while SanitizeUtf8 replaces them.
bool IsWellFormedUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        size_t n = ValidSequenceLength(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

bool HasNonAscii(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// Each refused byte becomes its own U+FFFD, so a lone 0xC3 between two letters leaves one U+FFFD
// between them; the reserve fits input that needs no replacement.
std::string SanitizeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        size_t n = CharacterSequenceLength(bytes, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    // Each byte above 0x7F grows to two or three bytes; the extra eighth is only an estimate.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) out += EncodeUtf8(Cp1252Char(static_cast<unsigned char>(c)));
    return out;
}

// ASCII is copied, U+00A0..U+00FF map to the same byte and table characters map to 0x80 + index,
// so U+20AC gives 0x80; U+0081 (a zero slot) and invalid bytes (as U+FFFD) become references.
std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            out += utf8[i++];
            continue;
        }
        char32_t cp = NextCodePoint(utf8, i);
        if (cp >= 0xA0 && cp <= 0xFF) {
            out += static_cast<char>(cp);
            continue;
        }
        bool mapped = false;
        for (size_t k = 0; k < kCp1252High.size(); ++k) {
            if (kCp1252High[k] != 0 && kCp1252High[k] == cp) {
                out += static_cast<char>(0x80 + k);
                mapped = true;
                break;
            }
        }
        if (!mapped) out += Reference(cp);
    }
    return out;
}

// Invalid bytes come out as &#65533; through NextCodePoint's U+FFFD.
std::string Utf8ToAsciiReferences(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80)
            out += utf8[i++];
        else
            out += Reference(NextCodePoint(utf8, i));
    }
    return out;
}

// Byte-order marks are tested before the content. Text with the UTF-8 mark is sanitized, while
// text without a mark is kept byte for byte when well-formed. Empty input returns empty.
std::string DecodeText(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return SanitizeUtf8(bytes.substr(3));
    if (bytes.substr(0, 2) == "\xFF\xFE") return Utf16ToUtf8(bytes.substr(2), false);
    if (bytes.substr(0, 2) == "\xFE\xFF") return Utf16ToUtf8(bytes.substr(2), true);
    if (IsWellFormedUtf8(bytes)) return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

// The bytes a, LF, LF, b give three lines: a, an empty one, b. CR LF counts as one break, CR CR LF
// gives two empty lines, and empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// Sizes the buffer first, each line plus two bytes; an empty vector gives an empty string.
std::string JoinLinesCrlf(const std::vector<std::string>& lines) {
    size_t total = 0;
    for (const auto& l : lines) total += l.size() + 2;
    std::string out;
    out.reserve(total);
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAsciiChar(c);
    return out;
}

bool SameAsciiIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAsciiChar(x) == LowerAsciiChar(y); });
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Non-ASCII input is sanitized first so that utf8proc_map gets valid UTF-8; COMPOSE makes composed
// and decomposed forms fold alike. If utf8proc fails, only A-Z are lowered.
std::string FoldCase(std::string_view utf8) {
    bool ascii = !HasNonAscii(utf8);
    if (ascii) return LowerAscii(utf8);
    std::string valid = SanitizeUtf8(utf8);
    utf8proc_uint8_t* folded = nullptr;
    auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(valid.data()),
                          static_cast<utf8proc_ssize_t>(valid.size()), &folded,
                          static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD | UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (n < 0) return LowerAscii(valid);
    // utf8proc_map allocates the result with malloc, so it is released with free.
    std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> holder(folded, &std::free);
    return std::string(reinterpret_cast<char*>(folded), static_cast<size_t>(n));
}

bool SameTextIgnoreCase(std::string_view a, std::string_view b) {
    // ASCII texts fold letter by letter, so only texts with other characters need Unicode folding.
    if (!HasNonAscii(a) && !HasNonAscii(b)) return SameAsciiIgnoreCase(a, b);
    return FoldCase(a) == FoldCase(b);
}

// Unlike FoldCase, invalid bytes are copied unchanged and nothing is normalized; a character's
// byte length may change when it is lowered.
std::string LowerUnicode(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += (b >= 'A' && b <= 'Z') ? static_cast<char>(b - 'A' + 'a') : static_cast<char>(b);
            ++i;
            continue;
        }
        if (ValidSequenceLength(utf8, i) == 0) {
            out += utf8[i++];
            continue;
        }
        out += EncodeUtf8(static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(NextCodePoint(utf8, i)))));
    }
    return out;
}

// An invalid byte counts as 1, so a caller's walk always moves on.
size_t CodePointLength(std::string_view utf8, size_t offset) {
    size_t n = ValidSequenceLength(utf8, offset);
    return n == 0 ? 1 : n;
}

std::string UpperCodePointAt(std::string_view utf8, size_t offset) {
    // An offset at or past the end, or on an invalid sequence, returns the text unchanged; offset
    // 0 of "ärger" gives "Ärger".
    if (offset >= utf8.size()) return std::string(utf8);
    size_t n = ValidSequenceLength(utf8, offset);
    if (n == 0) return std::string(utf8);
    size_t i = offset;
    char32_t cp = NextCodePoint(utf8, i);
    auto upper = static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(cp)));
    std::string out(utf8.substr(0, offset));
    out += EncodeUtf8(upper);
    out.append(utf8.substr(offset + n));
    return out;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    // ASCII texts compare their first prefix.size() bytes after lowering; otherwise both are
    // folded and the folded prefix must open the folded text. An empty prefix always matches.
    if (!HasNonAscii(prefix) && !HasNonAscii(text))
        return text.size() >= prefix.size() && LowerAscii(text.substr(0, prefix.size())) == LowerAscii(prefix);
    std::string ft = FoldCase(text), fp = FoldCase(prefix);
    return ft.compare(0, fp.size(), fp) == 0;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    size_t pos = 0;
    // pos skips past the inserted text, so replacing "a" by "aa" in "aa" gives "aaaa" and then
    // stops.
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

} // namespace veldrin
