// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The language versions in sitemap.xml: noted page by page while the run lists them, decided once every listed
// URL is known, and then put into the entries of the pages that name them.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/LineList.h"
#include "generation/page/HeadScanner.h"
#include "generation/HreflangCheck.h"
#include "project/LeftOutReason.h"

namespace veldrin {

inline constexpr const char* kXhtmlNamespace = "http://www.w3.org/1999/xhtml";

class THreflangSitemap {
public:
    // AIsIndexName: whether a file name is an index file name of the project (`…/a/index.html` is `…/a/`).
    explicit THreflangSitemap(std::function<bool(std::string_view AFileName)> AIsIndexName);

    // A page the run lists, in walk order: AKept its number among the kept files, AUrl its URL as listed.
    // AEntryEnd: where the closing line of its url element starts in the main sitemap text; nothing when the entry
    // went into another sitemap (whose URLs count as listed, but get no versions).
    void NoteListed(size_t AKept, const std::string& AUrl, const std::vector<THreflangLink>& AAlternates,
                    std::optional<size_t> AEntryEnd);

    // After the walk, before the closing line: takes the listed URLs from the loc lines of AXml, decides, and puts
    // each page's versions before its entry's closing line and the xhtml namespace into the urlset tag; a text
    // without versions stays as it is. Returns the findings as report rows, AFileOf giving a kept file's full path.
    std::vector<TLeftOutFile> Finish(TLineList& AXml, const std::function<std::string(size_t AKept)>& AFileOf);

private:
    struct TPage {
        size_t Kept = 0;
        std::optional<size_t> EntryEnd;
    };

    std::string KeyOf(const std::string& ABase, std::string_view AHref) const;
    void MarkListedIn(const TLineList& AXml);
    std::vector<std::pair<size_t, std::string>> Inserts(const TLineList& AXml) const;
    std::vector<TLeftOutFile> Rows(const std::function<std::string(size_t AKept)>& AFileOf) const;

    std::function<bool(std::string_view AFileName)> FIsIndexName;
    THreflangCheck FCheck;
    std::vector<TPage> FPages;  // as FCheck counts them
    std::vector<std::pair<std::string, std::string>> FElsewhere;  // listed in another sitemap: key, URL
};

} // namespace veldrin
