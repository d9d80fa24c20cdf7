#pragma once
// The lines of sitemap.xml and its writer.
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

// Writes the lines with CR LF after each, UTF-8 without byte-order mark, replacing the file atomically.
void SaveSitemapXml(const std::string& AFileName, const TLineList& ALines);

} // namespace veldrin
