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
#include <string_view>
#include <vector>

namespace veldrin {
namespace fs = std::filesystem;
namespace {

constexpr const char* kSitemapNamespace = "http://www.sitemaps.org/schemas/sitemap/0.9";
constexpr const char* kEntryStart = "  <url>";
constexpr const char* kLastmodStart = "    <lastmod>";

std::string CommentLine() {
    return std::string("<!--  Erstellt mit Veldrin ") + ExeVersion() + " " + ProductHomePage + "  -->";
}

using TLines = std::vector<std::string_view>;

// The lines of the text as views into it, without their CR LF.
TLines LineViewsOf(const std::string& AText) {
    TLines lines;
    for (size_t pos = 0; pos < AText.size();) {
        size_t end = AText.find("\r\n", pos);
        if (end == std::string::npos) end = AText.size();
        lines.emplace_back(AText.data() + pos, end - pos);
        pos = end + 2;
    }
    return lines;
}

// Bytes of lines [AFirst, ALast) with their CR LF: they lie side by side in the text.
size_t TextBytes(const TLines& ALines, size_t AFirst, size_t ALast) {
    if (AFirst >= ALast) return 0;
    return static_cast<size_t>(ALines[ALast - 1].data() + ALines[ALast - 1].size() - ALines[AFirst].data()) + 2;
}

std::string_view TextOf(const TLines& ALines, size_t AFirst, size_t ALast) {
    return {AFirst < ALast ? ALines[AFirst].data() : "", TextBytes(ALines, AFirst, ALast)};
}

// One sitemap file's share of the url elements: [First, Last) of the lines.
struct TPart {
    size_t First = 0, Last = 0, Urls = 0;
};

// Greedy split of the url elements between ABegin and AEnd into parts within the limits; one part
// when everything fits. An element larger than a whole file still gets a part of its own.
std::vector<TPart> SplitEntries(const TLines& ALines, size_t ABegin, size_t AEnd, size_t AFrame,
                                const TSitemapLimits& ALimits) {
    std::vector<TPart> parts(1, TPart{ABegin, ABegin, 0});
    size_t bytes = AFrame;
    for (size_t i = ABegin; i < AEnd;) {
        size_t next = i + 1;
        while (next < AEnd && ALines[next] != kEntryStart) ++next;
        size_t entryBytes = TextBytes(ALines, i, next);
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

bool IsDateText(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// The newest lastmod of a part's elements, empty when none carries a date.
std::string NewestLastmod(const TLines& ALines, const TPart& APart) {
    std::string_view newest;
    const size_t prefix = std::char_traits<char>::length(kLastmodStart);
    for (size_t i = APart.First; i < APart.Last; ++i) {
        const std::string_view line = ALines[i];
        if (line.compare(0, prefix, kLastmodStart) != 0 || line.size() < prefix + 10) continue;
        std::string_view date = line.substr(prefix, line.size() - prefix - std::char_traits<char>::length("</lastmod>"));
        if (IsDateText(date)) newest = std::max(newest, date);
    }
    return std::string(newest);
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

TLineList IndexLines(const TLines& ALines, const std::vector<TPart>& AParts, const std::string& ABaseUrl,
                     const std::string& AStem) {
    TLineList index{ALines.empty() ? std::string_view() : ALines[0],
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

// Whether everything fits one file, decided without splitting the text into lines where possible.
bool FitsOneFile(const TLineList& ALines, const TSitemapLimits& ALimits) {
    if (ALines.Text().size() > ALimits.MaxBytes) return false;
    if (ALines.size() <= ALimits.MaxUrls) return true;
    size_t urls = 0;
    const std::string needle = std::string("\n") + kEntryStart + "\r\n";
    for (size_t pos = ALines.Text().find(needle); pos != std::string::npos; pos = ALines.Text().find(needle, pos + 1))
        ++urls;
    return urls <= ALimits.MaxUrls;
}

// Writes the numbered files and the index; returns the names of the numbered files.
std::set<std::string> SaveSplit(const fs::path& ATarget, const TLineList& AList, const std::string& ABaseUrl,
                                const TSitemapLimits& ALimits) {
    const TLines lines = LineViewsOf(AList.Text());
    const std::string stem = ATarget.stem().string();
    // Header: everything before the first url element; closing: the last line after the elements.
    const size_t begin = static_cast<size_t>(std::find(lines.begin(), lines.end(), kEntryStart) - lines.begin());
    const size_t end = begin < lines.size() ? lines.size() - 1 : begin;
    const std::string_view header = TextOf(lines, 0, begin), closing = TextOf(lines, end, lines.size());
    const std::vector<TPart> parts = SplitEntries(lines, begin, end, header.size() + closing.size(), ALimits);
    std::set<std::string> written;
    for (size_t n = 0; n < parts.size(); ++n) {
        std::string text;
        text.reserve(header.size() + TextBytes(lines, parts[n].First, parts[n].Last) + closing.size());
        text.append(header).append(TextOf(lines, parts[n].First, parts[n].Last)).append(closing);
        WriteFileAtomic(ATarget.parent_path() / NumberedName(stem, n + 1), text);
        written.insert(NumberedName(stem, n + 1));
    }
    // The index last, so it never names a file that is not there yet.
    WriteFileAtomic(ATarget, IndexLines(lines, parts, ABaseUrl, stem).Text());
    return written;
}

} // namespace

TLineList SitemapXmlHeaderLines() {
    return {
        R"(<?xml version="1.0" encoding="UTF-8"?>)",
        std::string("<urlset xmlns=\"") + kSitemapNamespace + "\">",
        CommentLine(),
    };
}

void AddUrlEntry(const std::string& ALoc, const std::string& ALastmod, const std::string& AChangefreq,
                 const std::string& APriority, TLineList& AList) {
    AList.emplace_back(kEntryStart);
    AList.push_back("    <loc>" + XmlEscape(ALoc) + "</loc>");
    if (!ALastmod.empty()) AList.push_back(kLastmodStart + XmlEscape(ALastmod) + "</lastmod>");
    if (!AChangefreq.empty()) AList.push_back("    <changefreq>" + XmlEscape(AChangefreq) + "</changefreq>");
    if (!APriority.empty()) AList.push_back("    <priority>" + XmlEscape(APriority) + "</priority>");
    AList.emplace_back("  </url>");
}

void SaveSitemapXml(const std::string& AFileName, const TLineList& ALines, const std::string& ABaseUrl,
                    const TSitemapLimits& ALimits) {
    const fs::path target(AFileName);
    const std::set<std::string> listedBefore = ListedNumberedFiles(target);
    std::set<std::string> written;
    if (FitsOneFile(ALines, ALimits))
        WriteFileAtomic(target, ALines.Text());
    else
        written = SaveSplit(target, ALines, ABaseUrl, ALimits);
    for (const std::string& name : listedBefore) {
        std::error_code ignored;  // a leftover that cannot be removed does no harm: no index lists it
        if (!written.count(name)) fs::remove(target.parent_path() / name, ignored);
    }
}

} // namespace veldrin
