#pragma once
// The lines of sitemap.xml and its writer.
#include <cstddef>
#include <string>

#include "base/LineList.h"

namespace veldrin {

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
// its file name. Numbered files that the index found at AFileName before listed and this
// writing does not need any more are removed; nothing else is touched.
void SaveSitemapXml(const std::string& AFileName, const TLineList& ALines, const std::string& ABaseUrl = "",
                    const TSitemapLimits& ALimits = {});

} // namespace veldrin
