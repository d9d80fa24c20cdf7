#include "generation/SitemapXml.h"

#include "base/Constants.h"
#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "generation/UrlEncoding.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace veldrin {
namespace fs = std::filesystem;
namespace {

constexpr const char* kSitemapNamespace = "http://www.sitemaps.org/schemas/sitemap/0.9";
constexpr const char* kEntryStart = "  <url>";
constexpr const char* kLastmodStart = "    <lastmod>";

std::string CommentLine() {
    return std::string("<!--  Erstellt mit Veldrin ") + ExeVersion() + " " + ProductHomePage + "  -->";
}

size_t TextBytes(std::vector<std::string>::const_iterator first, std::vector<std::string>::const_iterator last) {
    size_t bytes = 0;
    for (auto it = first; it != last; ++it) bytes += it->size() + 2;  // CR LF
    return bytes;
}

// One sitemap file's share of the url elements: [First, Last) of the lines.
struct TPart {
    size_t First = 0, Last = 0, Urls = 0;
};

// Greedy split of the url elements between ABegin and AEnd into parts within the limits; one part
// when everything fits. An element larger than a whole file still gets a part of its own.
std::vector<TPart> SplitEntries(const std::vector<std::string>& ALines, size_t ABegin, size_t AEnd, size_t AFrame,
                                const TSitemapLimits& ALimits) {
    std::vector<TPart> parts(1, TPart{ABegin, ABegin, 0});
    size_t bytes = AFrame;
    for (size_t i = ABegin; i < AEnd;) {
        size_t next = i + 1;
        while (next < AEnd && ALines[next] != kEntryStart) ++next;
        size_t entryBytes = TextBytes(ALines.begin() + static_cast<std::ptrdiff_t>(i),
                                      ALines.begin() + static_cast<std::ptrdiff_t>(next));
        TPart& part = parts.back();
        if (part.Urls > 0 && (part.Urls >= ALimits.MaxUrls || bytes + entryBytes > ALimits.MaxBytes)) {
            parts.push_back(TPart{i, i, 0});
            bytes = AFrame;
        }
        parts.back().Last = next;
        ++parts.back().Urls;
        bytes += entryBytes;
        i = next;
    }
    return parts;
}

bool IsDateText(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// The newest lastmod of a part's elements, empty when none carries a date.
std::string NewestLastmod(const std::vector<std::string>& ALines, const TPart& APart) {
    std::string newest;
    const size_t prefix = std::char_traits<char>::length(kLastmodStart);
    for (size_t i = APart.First; i < APart.Last; ++i) {
        const std::string& line = ALines[i];
        if (line.compare(0, prefix, kLastmodStart) != 0 || line.size() < prefix + 10) continue;
        std::string date = line.substr(prefix, line.size() - prefix - std::char_traits<char>::length("</lastmod>"));
        if (IsDateText(date)) newest = std::max(newest, date);
    }
    return newest;
}

std::string NumberedName(const std::string& AStem, size_t ANumber) {
    return AStem + "-" + std::to_string(ANumber) + ".xml";
}

bool IsNumberedName(const std::string& AName, const std::string& AStem) {
    const std::string head = AStem + "-";
    if (AName.size() <= head.size() + 4 || AName.compare(0, head.size(), head) != 0 ||
        AName.compare(AName.size() - 4, 4, ".xml") != 0)
        return false;
    std::string digits = AName.substr(head.size(), AName.size() - head.size() - 4);
    return digits[0] != '0' && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The numbered files beside AFileName that the sitemap index now standing there lists.
std::set<std::string> ListedNumberedFiles(const fs::path& AFileName) {
    std::set<std::string> names;
    std::ifstream in(AFileName, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    if (head.find("<sitemapindex") == std::string::npos) return names;  // a plain sitemap lists no files
    pugi::xml_document doc;
    if (!doc.load_file(AFileName.c_str())) return names;
    const std::string stem = AFileName.stem().string();
    for (pugi::xml_node map : doc.child("sitemapindex").children("sitemap")) {
        std::string loc = map.child_value("loc");
        std::string name = loc.substr(loc.rfind('/') + 1);
        if (IsNumberedName(name, stem)) names.insert(name);
    }
    return names;
}

std::vector<std::string> IndexLines(const std::vector<std::string>& ALines, const std::vector<TPart>& AParts,
                                    const std::string& ABaseUrl, const std::string& AStem) {
    std::vector<std::string> index{ALines.empty() ? std::string() : ALines[0],
                                   std::string("<sitemapindex xmlns=\"") + kSitemapNamespace + "\">", CommentLine()};
    for (size_t n = 0; n < AParts.size(); ++n) {
        index.emplace_back("  <sitemap>");
        index.push_back("    <loc>" + XmlEscape(ABaseUrl + EncodeUrlPath(NumberedName(AStem, n + 1))) + "</loc>");
        std::string lastmod = NewestLastmod(ALines, AParts[n]);
        if (!lastmod.empty()) index.push_back("    <lastmod>" + lastmod + "</lastmod>");
        index.emplace_back("  </sitemap>");
    }
    index.emplace_back("</sitemapindex>");
    return index;
}

} // namespace

std::vector<std::string> SitemapXmlHeaderLines() {
    return {
        R"(<?xml version="1.0" encoding="UTF-8"?>)",
        std::string("<urlset xmlns=\"") + kSitemapNamespace + "\">",
        CommentLine(),
    };
}

void AddUrlEntry(const std::string& ALoc, const std::string& ALastmod, const std::string& AChangefreq,
                 const std::string& APriority, std::vector<std::string>& AList) {
    AList.emplace_back(kEntryStart);
    AList.push_back("    <loc>" + XmlEscape(ALoc) + "</loc>");
    if (!ALastmod.empty()) AList.push_back(kLastmodStart + XmlEscape(ALastmod) + "</lastmod>");
    if (!AChangefreq.empty()) AList.push_back("    <changefreq>" + XmlEscape(AChangefreq) + "</changefreq>");
    if (!APriority.empty()) AList.push_back("    <priority>" + XmlEscape(APriority) + "</priority>");
    AList.emplace_back("  </url>");
}

void SaveSitemapXml(const std::string& AFileName, const std::vector<std::string>& ALines, const std::string& ABaseUrl,
                    const TSitemapLimits& ALimits) {
    const fs::path target(AFileName);
    const std::string stem = target.stem().string();
    const std::set<std::string> listedBefore = ListedNumberedFiles(target);

    // Header: everything before the first url element; closing: the last line after the elements.
    const size_t begin = static_cast<size_t>(std::find(ALines.begin(), ALines.end(), kEntryStart) - ALines.begin());
    const size_t end = begin < ALines.size() ? ALines.size() - 1 : begin;
    const size_t frame = TextBytes(ALines.begin(), ALines.begin() + static_cast<std::ptrdiff_t>(begin)) +
                         TextBytes(ALines.begin() + static_cast<std::ptrdiff_t>(end), ALines.end());
    const std::vector<TPart> parts = SplitEntries(ALines, begin, end, frame, ALimits);

    std::set<std::string> written;
    if (parts.size() == 1) {
        WriteFileAtomic(target, JoinLinesCrlf(ALines));
    } else {
        for (size_t n = 0; n < parts.size(); ++n) {
            std::vector<std::string> lines(ALines.begin(), ALines.begin() + static_cast<std::ptrdiff_t>(begin));
            lines.insert(lines.end(), ALines.begin() + static_cast<std::ptrdiff_t>(parts[n].First),
                         ALines.begin() + static_cast<std::ptrdiff_t>(parts[n].Last));
            lines.insert(lines.end(), ALines.begin() + static_cast<std::ptrdiff_t>(end), ALines.end());
            WriteFileAtomic(target.parent_path() / NumberedName(stem, n + 1), JoinLinesCrlf(lines));
            written.insert(NumberedName(stem, n + 1));
        }
        // The index last, so it never names a file that is not there yet.
        WriteFileAtomic(target, JoinLinesCrlf(IndexLines(ALines, parts, ABaseUrl, stem)));
    }
    for (const std::string& name : listedBefore) {
        std::error_code ignored;  // a leftover that cannot be removed does no harm: no index lists it
        if (!written.count(name)) fs::remove(target.parent_path() / name, ignored);
    }
}

} // namespace veldrin
