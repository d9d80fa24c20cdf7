#pragma once
// The lines of sitemap.xml and its writer.
#include <string>
#include <vector>

namespace veldrin {

// Declaration, urlset opening tag and the comment with the program version.
std::vector<std::string> SitemapXmlHeaderLines();
inline constexpr const char* SitemapXmlClosingLine = "</urlset>";

// Appends one url element; empty values leave their element out. Every value is XML-escaped;
// ALoc must already be a percent-encoded URL.
void AddUrlEntry(const std::string& ALoc, const std::string& ALastmod, const std::string& AChangefreq,
                 const std::string& APriority, std::vector<std::string>& AList);

// Writes the lines with CR LF after each, UTF-8 without byte-order mark, replacing the file atomically.
void SaveSitemapXml(const std::string& AFileName, const std::vector<std::string>& ALines);

} // namespace veldrin
