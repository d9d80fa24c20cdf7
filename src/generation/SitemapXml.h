// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of sitemap.xml and its writer.
#include <cstddef>
#include <string>

#include "base/LineList.h"

namespace veldrin {

class TUserInterface;

// Declaration, urlset opening tag and the comment with the program version.
TLineList SitemapXmlHeaderLines();
inline constexpr const char* SitemapXmlClosingLine = "</urlset>";

// Appends one url element; empty values leave their element out. Every value is XML-escaped;
// ALoc must already be a percent-encoded URL.
void AddUrlEntry(const std::string& ALoc, const std::string& ALastmod, const std::string& AChangefreq,
                 const std::string& APriority, TLineList& AList);

// What one sitemap file may hold (the Sitemaps protocol's limits; tests pass smaller ones).
struct TSitemapLimits {
    size_t MaxUrls = 50000;
    size_t MaxBytes = 50 * 1024 * 1024;
};

// Writes the lines with CR LF after each, UTF-8 without byte-order mark, replacing the file atomically.
// When the url elements exceed ALimits, they go in order into "<name>-1.xml", "<name>-2.xml", …
// beside AFileName, each with the same header and closing lines, and AFileName becomes their
// sitemap index, locating each by ABaseUrl (the URL of AFileName's folder, ending with '/') +
// its file name. The parts are recorded (SitemapParts.h) before they are written. A part file there
// that no earlier writing left unchanged is the user's: before it is replaced, AUi is asked
// "Überschreiben?" with its path; declined (or without AUi) nothing is written and Error
// kUserAbortText is raised. Recorded parts that this writing does not need any more are removed
// when they still hold what was written; nothing else is touched, and the old file at AFileName is
// never read.
void SaveSitemapXml(const std::string& AFileName, const TLineList& ALines, const std::string& ABaseUrl = "",
                    const TSitemapLimits& ALimits = {}, TUserInterface* AUi = nullptr);

} // namespace veldrin
