// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Sitemap line of the site's robots.txt that tells crawlers where the sitemap is.
#include <cstddef>
#include <string>
#include <string_view>

namespace veldrin {

// The largest robots.txt that is rewritten; a crawler reads far less.
inline constexpr std::size_t kMaxKeptRobotsTxtBytes = 4u << 20;

// AText with exactly one line "Sitemap: <ASitemapUrl>". A Sitemap line (field name in any letter case, blanks
// around ':' and the value) is ours when its URL has the path of ASitemapUrl, whatever its scheme and host (an old
// http:// or www. address): the first becomes "Sitemap: <ASitemapUrl>" with its own line ending, later ones go.
// Lines naming other sitemaps stay. Without one of ours the line is appended with the text's line ending, after
// ending an unfinished last line. Every other byte stays. Raises Error for a URL with blanks or control characters.
std::string WithSitemapLine(std::string_view AText, const std::string& ASitemapUrl);

// Keeps that line in robots.txt of ALocalFolder (ending with '/'): creates the file when there is none, and
// writes it (atomically) only when its text changes. Raises Error naming robots.txt when it is larger than
// kMaxKeptRobotsTxtBytes, no regular file, a link out of the folder, or cannot be read or written. Returns whether
// it wrote.
bool KeepSitemapLineInRobotsTxt(const std::string& ALocalFolder, const std::string& ASitemapUrl);

} // namespace veldrin
