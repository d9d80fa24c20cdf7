// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The language versions (hreflang) of the listed pages: which of them a sitemap entry names, and what is wrong
// with them. Pages and URLs are compared by a key that names one page once (SamePageUrl).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veldrin {

// The code in its usual letter case ("de", "de-AT", "zh-Hant", "es-419", "x-default") when it has the shape a
// sitemap accepts: a language of two or three letters, then optionally a script of four letters, then optionally
// a region of two letters or three digits; or x-default. Nothing for any other text ("de_DE", "deutsch").
std::optional<std::string> HreflangCode(std::string_view AText);

enum class THreflangProblem {
    OneWay,    // the other version does not name this page back
    Unlisted,  // the other version is not listed in this run
    Conflict,  // one language on two URLs, or two languages on one URL
    Invalid,   // the code has no language code's shape
};

struct THreflangFinding {
    size_t Page = 0;  // the page's number, counted by AddPage from 0
    THreflangProblem Problem = THreflangProblem::OneWay;
    std::string Hreflang;  // in its usual case; Invalid: as written
    std::string Url;       // the other URL: as listed where it is listed, else its key
};

// One version an entry names: the code in its usual case and the URL as listed.
struct TWrittenAlternate {
    std::string Hreflang;
    std::string Url;
    bool operator==(const TWrittenAlternate&) const = default;
};

// Fed with the listed pages that name versions (AddPage) and with the listed URLs (MarkListed), in any order;
// then Decide. Memory: each URL that a page is or names once, and a few bytes per version.
class THreflangCheck {
public:
    // A listed page with its key and its versions in head order: (hreflang as written, key of the URL).
    void AddPage(const std::string& AKey, const std::vector<std::pair<std::string, std::string>>& AAlternates);
    // A URL listed in this run, under its key and as listed; a key no page is or names is passed over.
    void MarkListed(const std::string& AKey, const std::string& AListedUrl);
    // Judges every version: a malformed code, a URL not listed, and a later version that conflicts with an earlier
    // one of its page are not written; a version whose page is not named back by it is written and reported.
    // Two languages on one URL conflict only when their languages differ (en-GB and en-US may share a page, and
    // x-default shares one with any).
    void Decide();

    size_t PageCount() const { return FPages.size(); }
    // The page's URL as listed (its key until MarkListed named it).
    const std::string& PageUrl(size_t APage) const { return UrlText(FPages[APage].Url); }
    // After Decide: the page's versions to write, in head order.
    std::vector<TWrittenAlternate> Written(size_t APage) const;
    // After Decide: by page, then in head order.
    const std::vector<THreflangFinding>& Findings() const { return FFindings; }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    struct TAlternate {
        uint32_t Lang = kNone;     // kNone: malformed, see Invalid
        uint32_t Url = kNone;
        uint32_t Invalid = kNone;  // the code as written, in FInvalidCodes
        bool Written = false;
    };
    struct TPage {
        uint32_t Url = kNone;
        std::vector<TAlternate> Alternates;
    };

    uint32_t UrlId(const std::string& AKey);
    uint32_t LangId(const std::string& ACode);
    bool Listed(uint32_t AUrl) const { return !FListedAs[AUrl].empty(); }
    const std::string& UrlText(uint32_t AUrl) const;
    bool Conflicts(const TPage& APage, const TAlternate& AAlternate, bool& ASame) const;
    bool NamesBack(uint32_t AOther, uint32_t APageUrl) const;
    void Report(size_t APage, THreflangProblem AProblem, const TAlternate& AAlternate);

    std::unordered_map<std::string, uint32_t> FUrlIds;
    std::vector<const std::string*> FUrlKeys;  // into FUrlIds, whose keys stay where they are
    std::vector<std::string> FListedAs;        // by URL id; empty: not listed
    std::unordered_map<std::string, uint32_t> FLangIds;
    std::vector<std::string> FLangs;
    std::vector<std::string> FInvalidCodes;
    std::vector<TPage> FPages;
    std::vector<uint32_t> FPageOf;  // by URL id: the page with that URL; kNone for none
    std::vector<THreflangFinding> FFindings;
};

} // namespace veldrin
