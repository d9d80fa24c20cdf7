// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/notice/RobotsTxtSitemapLine.h"

#include "base/Error.h"
#include "base/Text.h"
#include "generation/notice/KeptFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace veldrin {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// One line of the text: its content and its line ending ("\r\n", "\n", "\r" or none at the end).
struct TLine {
    std::string_view Content;
    std::string_view Ending;
};

std::vector<TLine> LinesOf(std::string_view AText) {
    std::vector<TLine> lines;
    while (!AText.empty()) {
        const size_t end = std::min(AText.find_first_of("\r\n"), AText.size());
        size_t next = end;
        if (next < AText.size()) next += AText.substr(next, 2) == "\r\n" ? 2 : 1;
        lines.push_back({AText.substr(0, end), AText.substr(end, next - end)});
        AText.remove_prefix(next);
    }
    return lines;
}

std::string_view Trimmed(std::string_view AText) {
    const size_t first = AText.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return AText.substr(first, AText.find_last_not_of(" \t") + 1 - first);
}

// The value of a Sitemap line, without comment; nothing for any other line.
std::optional<std::string_view> SitemapValue(std::string_view AContent) {
    AContent = AContent.substr(0, AContent.find('#'));
    const size_t colon = AContent.find(':');
    if (colon == std::string_view::npos || !SameAsciiIgnoreCase(Trimmed(AContent.substr(0, colon)), "sitemap"))
        return std::nullopt;
    return Trimmed(AContent.substr(colon + 1));
}

// The path of a URL (with its query), without scheme and host; a value that is a path already stays.
std::string_view PathOf(std::string_view AUrl) {
    const size_t scheme = AUrl.find("://");
    if (scheme == std::string_view::npos) return AUrl;
    const size_t path = AUrl.find('/', scheme + 3);
    return path == std::string_view::npos ? "/" : AUrl.substr(path);
}

// The line ending the text uses: that of its first line, LF for a text without one.
std::string_view EndingOf(const std::vector<TLine>& ALines) {
    for (const TLine& line : ALines)
        if (!line.Ending.empty()) return line.Ending;
    return "\n";
}

void CheckSitemapUrl(const std::string& AUrl) {
    const bool plain = !AUrl.empty() && std::none_of(AUrl.begin(), AUrl.end(), [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || c == '\x7F';
    });
    if (!plain)
        throw Error(fmt::format("Die Sitemap-Adresse \"{}\" enthält Leer- oder Steuerzeichen und wird nicht in die "
                                "robots.txt eingetragen.",
                                AUrl));
}

} // namespace

std::string WithSitemapLine(std::string_view AText, const std::string& ASitemapUrl) {
    CheckSitemapUrl(ASitemapUrl);
    const std::string ourLine = "Sitemap: " + ASitemapUrl;
    const std::string_view ourPath = PathOf(ASitemapUrl);
    const std::vector<TLine> lines = LinesOf(AText);
    std::string result;
    result.reserve(AText.size() + ourLine.size() + 2);
    bool placed = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view content = lines[i].Content;
        const bool bom = i == 0 && content.starts_with(kBom);
        if (bom) content.remove_prefix(kBom.size());
        const std::optional<std::string_view> value = SitemapValue(content);
        if (!value || PathOf(*value) != ourPath) {
            result.append(lines[i].Content).append(lines[i].Ending);
            continue;
        }
        if (bom) result.append(kBom);   // the mark belongs to the file, not to the line
        if (placed) continue;
        result.append(ourLine).append(lines[i].Ending);
        placed = true;
    }
    if (placed) return result;
    const std::string_view ending = EndingOf(lines);
    if (!lines.empty() && lines.back().Ending.empty() && lines.back().Content != kBom) result.append(ending);
    return result.append(ourLine).append(ending);
}

bool KeepSitemapLineInRobotsTxt(const std::string& ALocalFolder, const std::string& ASitemapUrl) {
    return KeepFile(ALocalFolder + "robots.txt", kMaxKeptRobotsTxtBytes,
                    [&](const std::optional<std::string>& ACurrent) {
                        return WithSitemapLine(ACurrent.value_or(""), ASitemapUrl);
                    });
}

} // namespace veldrin
