#include "generation/SitemapXml.h"

#include "base/Constants.h"
#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "generation/UrlEncoding.h"

namespace veldrin {

std::vector<std::string> SitemapXmlHeaderLines() {
    return {
        R"(<?xml version="1.0" encoding="UTF-8"?>)",
        R"(<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">)",
        std::string("<!--  Erstellt mit Veldrin ") + ExeVersion() + " " + ProductHomePage + "  -->",
    };
}

void AddUrlEntry(const std::string& ALoc, const std::string& ALastmod, const std::string& AChangefreq,
                 const std::string& APriority, std::vector<std::string>& AList) {
    AList.emplace_back("  <url>");
    AList.push_back("    <loc>" + XmlEscape(ALoc) + "</loc>");
    if (!ALastmod.empty()) AList.push_back("    <lastmod>" + XmlEscape(ALastmod) + "</lastmod>");
    if (!AChangefreq.empty()) AList.push_back("    <changefreq>" + XmlEscape(AChangefreq) + "</changefreq>");
    if (!APriority.empty()) AList.push_back("    <priority>" + XmlEscape(APriority) + "</priority>");
    AList.emplace_back("  </url>");
}

void SaveSitemapXml(const std::string& AFileName, const std::vector<std::string>& ALines) {
    WriteFileAtomic(AFileName, JoinLinesCrlf(ALines));
}

} // namespace veldrin
