// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text helpers: UTF-8 checks, Windows-1252, case handling, lines.
#include <string>
#include <string_view>
#include <vector>

namespace veldrin {

// True when every byte sequence is well-formed UTF-8 (pure ASCII included).
bool IsWellFormedUtf8(std::string_view bytes);
// True when some byte is 128 or above.
bool HasNonAscii(std::string_view bytes);
// Invalid UTF-8 sequences (encoded surrogates included) become U+FFFD, one per byte.
std::string SanitizeUtf8(std::string_view bytes);

std::string Cp1252ToUtf8(std::string_view bytes);
// Characters Windows-1252 cannot hold become numeric character references (&#321;).
std::string Utf8ToCp1252(std::string_view utf8);
// Every non-ASCII character becomes a numeric character reference.
std::string Utf8ToAsciiReferences(std::string_view utf8);

// Decodes a text file's bytes: a UTF-8 or UTF-16 byte-order mark selects that encoding,
// otherwise valid UTF-8 stays UTF-8 and anything else is read as Windows-1252.
std::string DecodeText(std::string_view bytes);
// Splits at CR LF, LF or CR; a final line break does not add an empty line.
std::vector<std::string> SplitLines(std::string_view text);
// Every line followed by CR LF.
std::string JoinLinesCrlf(const std::vector<std::string>& lines);

// A-Z become a-z; every other byte stays.
inline char LowerAsciiChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
std::string LowerAscii(std::string_view text);
// Same bytes, A-Z and a-z counted alike.
bool SameAsciiIgnoreCase(std::string_view a, std::string_view b);
std::string UpperAscii(std::string_view text);
// Unicode case folding, for comparisons that ignore letter case.
std::string FoldCase(std::string_view utf8);
bool SameTextIgnoreCase(std::string_view a, std::string_view b);
// Unicode lower case (for keys and URLs).
std::string LowerUnicode(std::string_view utf8);
// Upper-cases the code point that starts at byte offset `offset` (a code point boundary).
std::string UpperCodePointAt(std::string_view utf8, size_t offset);
// Byte length of the UTF-8 code point starting at `offset` (1 for invalid bytes).
size_t CodePointLength(std::string_view utf8, size_t offset);

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

// Bytes for one code point.
std::string EncodeUtf8(char32_t cp);

} // namespace veldrin
