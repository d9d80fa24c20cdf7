// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/SitemapXml.h"

#include "base/Constants.h"
#include "base/ContentHash.h"
#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "generation/SitemapParts.h"
#include "generation/UrlEncoding.h"

#include <algorithm>
#include <filesystem>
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

TLineList IndexLines(const TLines& ALines, const std::vector<TPart>& AParts, const std::string& ABaseUrl,
                     const std::string& AStem) {
    TLineList index{ALines.empty() ? std::string_view() : ALines[0],
                    std::string("<sitemapindex xmlns=\"") + kSitemapNamespace + "\">", CommentLine()};
    for (size_t n = 0; n < AParts.size(); ++n) {
        index.emplace_back("  <sitemap>");
        index.push_back("    <loc>" + XmlEscape(ABaseUrl + EncodeUrlPath(PartFileName(AStem, n + 1))) + "</loc>");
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

// One part file: the shared header and closing lines around its share of the url elements.
struct TPartText {
    std::string_view Header, Body, Closing;
    std::uint64_t Size() const { return Header.size() + Body.size() + Closing.size(); }
    std::uint64_t Hash() const { return Fnv1a64(Closing, Fnv1a64(Body, Fnv1a64(Header))); }
    std::string Joined() const {
        std::string text;
        text.reserve(Size());
        return text.append(Header).append(Body).append(Closing);
    }
};

// Writes the numbered files and the index once the user's own files among them may be replaced;
// returns the numbered files as written.
std::vector<TPartFile> SaveSplit(const fs::path& ATarget, const TLineList& AList, const std::string& ABaseUrl,
                                 const TSitemapLimits& ALimits, TPartRecord& ARecord, TUserInterface* AUi) {
    const TLines lines = LineViewsOf(AList.Text());
    const std::string stem = PathText(ATarget.stem());
    // Header: everything before the first url element; closing: the last line after the elements.
    const size_t begin = static_cast<size_t>(std::find(lines.begin(), lines.end(), kEntryStart) - lines.begin());
    const size_t end = begin < lines.size() ? lines.size() - 1 : begin;
    const std::string_view header = TextOf(lines, 0, begin), closing = TextOf(lines, end, lines.size());
    const std::vector<TPart> parts = SplitEntries(lines, begin, end, header.size() + closing.size(), ALimits);
    std::vector<TPartText> texts;
    std::vector<TPartFile> files;
    for (size_t n = 0; n < parts.size(); ++n) {
        texts.push_back({header, TextOf(lines, parts[n].First, parts[n].Last), closing});
        files.push_back({PartFileName(stem, n + 1), texts.back().Size(), texts.back().Hash()});
    }
    ARecord.ConfirmOverwrite(files, AUi);
    ARecord.Begin(files);
    for (size_t n = 0; n < parts.size(); ++n) WriteFileAtomic(ATarget.parent_path() / files[n].Name, texts[n].Joined());
    // The index last, so it never names a file that is not there yet.
    WriteFileAtomic(ATarget, IndexLines(lines, parts, ABaseUrl, stem).Text());
    return files;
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
                    const TSitemapLimits& ALimits, TUserInterface* AUi) {
    const fs::path target(AFileName);
    TPartRecord record(AFileName);
    std::vector<TPartFile> written;
    if (FitsOneFile(ALines, ALimits))
        WriteFileAtomic(target, ALines.Text());
    else
        written = SaveSplit(target, ALines, ABaseUrl, ALimits, record, AUi);
    record.Finish(written);
}

} // namespace veldrin
