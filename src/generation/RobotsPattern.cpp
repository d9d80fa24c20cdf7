// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/RobotsPattern.h"

#include <vector>

namespace veldrin {
namespace {

// The value of one hex digit in either case, or -1 when c is not one.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The only characters whose %XX escape is decoded; any other escape stays encoded.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool NeedsEncoding(unsigned char c, bool AInQuery) {
    if (c <= 0x20 || c >= 0x7F) return true;
    // '*' and '$' are always encoded, so a literal one can never act as a wildcard or an end
    // anchor.
    if (std::string_view("\"<>\\^`{|}%#*$").find(static_cast<char>(c)) != std::string_view::npos) return true;
    return AInQuery && std::string_view(":/?@[]").find(static_cast<char>(c)) != std::string_view::npos;
}

void AppendEncoded(std::string& AOut, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    AOut += '%';
    // Upper-case hex, e.g. '*' (0x2A) gives "%2A".
    AOut += kHex[c >> 4];
    AOut += kHex[c & 15];
}

// Appends the literal text ALiteral in comparison form; AInQuery turns true at the first raw '?'.
void AppendLiteral(std::string& AOut, std::string_view ALiteral, bool& AInQuery) {
    for (size_t i = 0; i < ALiteral.size(); ++i) {
        const auto c = static_cast<unsigned char>(ALiteral[i]);
        // Both digits must follow the '%'; e.g. "%7e" becomes "~" and "%2f" becomes "%2F", while a
        // '%' without two hex digits is encoded itself as "%25".
        if (c == '%' && i + 2 < ALiteral.size() && HexValue(ALiteral[i + 1]) >= 0 && HexValue(ALiteral[i + 2]) >= 0) {
            const auto decoded = static_cast<unsigned char>(HexValue(ALiteral[i + 1]) * 16 + HexValue(ALiteral[i + 2]));
            if (IsUnreserved(decoded))
                AOut += static_cast<char>(decoded);
            else
                AppendEncoded(AOut, decoded);
            i += 2;
        } else if (c == '?' && !AInQuery) {
            AOut += '?';
            AInQuery = true;
        } else if (NeedsEncoding(c, AInQuery)) {
            AppendEncoded(AOut, c);
        } else {
            AOut += static_cast<char>(c);
        }
    }
}

} // namespace

std::string RobotsComparisonPath(std::string_view APath) {
    std::string result;
    bool inQuery = false;
    AppendLiteral(result, APath, inQuery);
    return result;
}

std::string RobotsComparisonPattern(std::string_view AValue) {
    // Only a final '$' anchors; a '$' anywhere else is encoded as %24.
    const bool anchored = !AValue.empty() && AValue.back() == '$';
    if (anchored) AValue.remove_suffix(1);
    std::string result;
    bool inQuery = false;
    for (size_t star; (star = AValue.find('*')) != std::string_view::npos; AValue.remove_prefix(star + 1)) {
        AppendLiteral(result, AValue.substr(0, star), inQuery);
        result += '*';
    }
    AppendLiteral(result, AValue, inQuery);
    if (anchored) result += '$';
    return result;
}

bool RobotsPatternMatches(std::string_view APattern, std::string_view APath) {
    // Most rules are plain prefixes.
    if (APattern.find('*') == std::string_view::npos) {
        // In comparison form any literal '$' is encoded, so a raw final '$' can only be the
        // anchor.
        if (!APattern.empty() && APattern.back() == '$') return APattern.substr(0, APattern.size() - 1) == APath;
        return APath.starts_with(APattern);
    }
    // The path positions that the pattern so far can end at, ascending.
    std::vector<size_t> ends{0};
    for (size_t i = 0; i < APattern.size(); ++i) {
        const char c = APattern[i];
        // ends stays ascending, so its last entry is the farthest position reached; the path
        // matches only if that is its end.
        if (c == '$' && i + 1 == APattern.size()) return ends.back() == APath.size();
        if (c == '*') {
            // After a '*' every position from the smallest reachable one onward is possible, e.g.
            // ends {2,5} on a path of 7 becomes {2,3,4,5,6,7}.
            const size_t from = ends.front();
            ends.clear();
            for (size_t p = from; p <= APath.size(); ++p) ends.push_back(p);
            continue;
        }
        size_t kept = 0;
        for (const size_t p : ends)
            if (p < APath.size() && APath[p] == c) ends[kept++] = p + 1;
        if (kept == 0) return false;
        ends.resize(kept);
    }
    // The whole pattern matched a start of the path; the rest of the path is free.
    return true;
}

} // namespace veldrin
