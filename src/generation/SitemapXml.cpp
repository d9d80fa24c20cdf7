#include "generation/SitemapXml.h"

#include "base/Constants.h"
#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "generation/UrlEncoding.h"

namespace veldrin {

TLineList SitemapXmlHeaderLines() {
    const std::string comment = std::string("<!--  Erstellt mit Veldrin ") + ExeVersion() + " " + ProductHomePage + "  -->";
    return {
        R"(<?xml version="1.0" encoding="UTF-8"?>)",
        R"(<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">)",
        comment,
    };
}

void AddUrlEntry(const std::string& ALoc, const std::string& ALastmod, const std::string& AChangefreq,
                 const std::string& APriority, TLineList& AList) {
    AList.emplace_back("  <url>");
    AList.push_back("    <loc>" + XmlEscape(ALoc) + "</loc>");
    if (!ALastmod.empty()) AList.push_back("    <lastmod>" + XmlEscape(ALastmod) + "</lastmod>");
    if (!AChangefreq.empty()) AList.push_back("    <changefreq>" + XmlEscape(AChangefreq) + "</changefreq>");
    if (!APriority.empty()) AList.push_back("    <priority>" + XmlEscape(APriority) + "</priority>");
    AList.emplace_back("  </url>");
}

void SaveSitemapXml(const std::string& AFileName, const TLineList& ALines) {
    WriteFileAtomic(AFileName, ALines.Text());
}

} // namespace veldrin
