// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/IniLines.h"

#include "base/Text.h"

#include <algorithm>

namespace veldrin {
namespace {

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    const size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// A value never breaks its line: a line break in it would start entries of its own.
std::string OneLine(std::string value) {
    std::replace_if(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return value;
}

bool IsComment(std::string_view line) {
    line = Trim(line);
    return !line.empty() && (line.front() == ';' || line.front() == '#');
}

// The key of an entry line, or nothing for comments, blank lines and lines without '='.
std::optional<std::string_view> KeyOf(std::string_view line) {
    if (IsComment(line) || SectionName(line)) return std::nullopt;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(0, equals));
}

// CR LF, LF and a CR alone (as old editors save) each end a line.
std::vector<TIniText::TLine> LinesOf(std::string_view text) {
    std::vector<TIniText::TLine> lines;
    while (!text.empty()) {
        const size_t end = text.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            lines.push_back({std::string(text), ""});
            break;
        }
        const size_t endLength = text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        lines.push_back({std::string(text.substr(0, end)), std::string(text.substr(end, endLength))});
        text.remove_prefix(end + endLength);
    }
    return lines;
}

// The line end of new lines: CR LF where the text has any, CR where it has only those, else LF.
std::string NewLineEnd(std::string_view text) {
    if (text.find("\r\n") != std::string_view::npos) return "\r\n";
    const bool onlyCr = text.find('\r') != std::string_view::npos && text.find('\n') == std::string_view::npos;
    return onlyCr ? "\r" : "\n";
}

} // namespace

TIniText::TIniText(std::string_view text) : FLines(LinesOf(text)), FEnd(NewLineEnd(text)) {}

std::optional<std::string> TIniText::Get(std::string_view section, std::string_view key) const {
    std::optional<std::string> value;
    bool inSection = false;
    for (const TLine& line : FLines) {
        if (auto name = SectionName(line.Text)) {
            inSection = SameAsciiIgnoreCase(*name, section);
            continue;
        }
        auto lineKey = inSection ? KeyOf(line.Text) : std::nullopt;
        if (lineKey && SameAsciiIgnoreCase(*lineKey, key))   // the last one counts
            value = std::string(Trim(std::string_view(line.Text).substr(line.Text.find('=') + 1)));
    }
    return value;
}

void TIniText::Set(const TIniValue& v) {
    bool inSection = false, found = false;
    std::optional<size_t> lastEntry;   // insertion point: after the section's last header or entry
    for (size_t i = 0; i < FLines.size(); ++i) {
        std::string& line = FLines[i].Text;
        if (auto name = SectionName(line)) {
            inSection = SameAsciiIgnoreCase(*name, v.Section);
            if (inSection) lastEntry = i;
            continue;
        }
        if (!inSection) continue;
        auto key = KeyOf(line);
        if (!key) continue;
        lastEntry = i;
        if (SameAsciiIgnoreCase(*key, v.Key)) {
            line = line.substr(0, line.find('=') + 1) + OneLine(v.Value);
            found = true;
        }
    }
    if (found) return;
    TLine entry{v.Key + "=" + OneLine(v.Value), FEnd};
    // A last line without its line end gets one when something follows it now.
    if (!FLines.empty() && FLines.back().End.empty() && (!lastEntry || *lastEntry + 1 == FLines.size()))
        FLines.back().End = FEnd;
    if (lastEntry) {
        FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(*lastEntry + 1), entry);
        return;
    }
    if (!FLines.empty() && !Trim(FLines.back().Text).empty()) FLines.push_back({"", FEnd});
    FLines.push_back({"[" + v.Section + "]", FEnd});
    FLines.push_back(entry);
}

std::string TIniText::Text() const {
    std::string text;
    for (const TLine& line : FLines) text += line.Text + line.End;
    return text;
}

} // namespace veldrin
