// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/HreflangCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrin {
namespace {

// Each row pairs an input with the normalized code, or with nullopt when it is rejected. Accepted
// shapes: a two- or three-letter language, then an optional four-letter script, then an optional
// two-letter or three-digit region, plus x-default. Case is normalized per part: the language goes
// lower, the script title case, the region upper, so "ZH-HANT-tw" gives "zh-Hant-TW". Rejected
// shapes include an underscore, a language that is too long or too short, empty parts, a variant,
// two regions, private use other than x-default, non-ASCII bytes and a two-digit region.
TEST(HreflangCode, ShapeOfALanguageCodeInItsUsualCase) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"de", "de"},
        {"DE-at", "de-AT"},
        {"zh-hant", "zh-Hant"},
        {"ZH-HANT-tw", "zh-Hant-TW"},
        {"es-419", "es-419"},
        {"gsw", "gsw"},
        {"X-Default", "x-default"},
        {"de_DE", std::nullopt},
        {"deutsch", std::nullopt},
        {"d", std::nullopt},
        {"", std::nullopt},
        {"de-", std::nullopt},
        {"-de", std::nullopt},
        {"de-AT-x", std::nullopt},
        {"de-1996", std::nullopt},     // a variant: more than a sitemap takes
        {"de-Latn-AT-x", std::nullopt},
        {"en-GB-US", std::nullopt},
        {"x-klingon", std::nullopt},
        {"d\xC3\xA4", std::nullopt},
        {"es-41", std::nullopt},
    };
    // The input is streamed so that a failing row names the text it came from.
    for (const auto& [text, code] : cases) EXPECT_EQ(HreflangCode(text), code) << text;
}

using TAlternates = std::vector<std::pair<std::string, std::string>>;

// A site of pages given by their versions; every URL in `listed` is listed under its key in upper case, so that
// the written and reported URLs show that the listed form is used.
struct TSite {
    // Keys are the page URLs as the versions name them; each value lists (hreflang, url) pairs in
    // head order, duplicates included.
    std::map<std::string, TAlternates> pages;  // page key -> versions
    std::vector<std::string> listed;
};

// Pages are added in std::map key order, so the index a finding or Written() takes is the page's
// position in that sorted order; APageOrder records it so indices can be turned back into keys.
// Every listed URL is registered with the listed form "L:" plus the key.
THreflangCheck Decided(const TSite& ASite, std::vector<std::string>& APageOrder) {
    THreflangCheck check;
    for (const auto& [page, alternates] : ASite.pages) {
        check.AddPage(page, alternates);
        APageOrder.push_back(page);
    }
    for (const std::string& url : ASite.listed) check.MarkListed(url, "L:" + url);
    // A listed URL that no page names is added to every site, to show that being listed without
    // being referenced yields no finding.
    check.MarkListed("nie/genannt", "L:nie/genannt");
    // In these tests Findings, Written and PageUrl are read only after Decide, once every page and
    // listed URL has been added.
    check.Decide();
    return check;
}

// "page: problem hreflang url" lines.
std::vector<std::string> FindingLines(const THreflangCheck& ACheck, const std::vector<std::string>& APages) {
    // Using at() makes an unmapped problem kind throw, so the test fails rather than printing an
    // empty name.
    static const std::map<THreflangProblem, std::string> names = {{THreflangProblem::OneWay, "one-way"},
                                                                  {THreflangProblem::Unlisted, "unlisted"},
                                                                  {THreflangProblem::Conflict, "conflict"},
                                                                  {THreflangProblem::Invalid, "invalid"}};
    std::vector<std::string> lines;
    for (const THreflangFinding& f : ACheck.Findings())
        lines.push_back(APages[f.Page] + ": " + names.at(f.Problem) + " " + f.Hreflang + " " + f.Url);
    return lines;
}

std::vector<std::string> WrittenLines(const THreflangCheck& ACheck, size_t APage) {
    std::vector<std::string> lines;
    for (const TWrittenAlternate& a : ACheck.Written(APage)) lines.push_back(a.Hreflang + " " + a.Url);
    return lines;
}

// Each page names the other and itself, so no link is one-way. The head's "EN" is written back as
// "en", and x-default takes the listed form of the page it names.
TEST(HreflangCheck, APairNamingEachOtherIsWrittenWholeAndReportsNothing) {
    std::vector<std::string> order;
    const TSite site{{{"de", {{"de", "de"}, {"EN", "en"}, {"x-default", "de"}}},
                      {"en", {{"de", "de"}, {"en", "en"}, {"x-default", "de"}}}},
                     {"de", "en"}};
    const THreflangCheck check = Decided(site, order);
    EXPECT_TRUE(check.Findings().empty());
    EXPECT_EQ(WrittenLines(check, 0), (std::vector<std::string>{"de L:de", "en L:en", "x-default L:de"}));
    EXPECT_EQ(WrittenLines(check, 1), (std::vector<std::string>{"de L:de", "en L:en", "x-default L:de"}));
    // PageUrl gives a page's own listed form, not its key.
    EXPECT_EQ(check.PageUrl(0), "L:de");
}

// Each case: one site, what the first page ("a") writes, and every finding in page and head order.
struct TCheckCase {
    const char* name;
    TSite site;
    std::vector<std::string> writtenByA;
    std::vector<std::string> findings;
};

// Findings carry the other URL in its listed form ("L:b") when it is listed and as the key when it
// is not ("pl/", "B"). Only listed versions with a valid, unique code are written. Keys are
// matched exactly: "B" does not find the listed "b". The first of two URLs for one language wins.
// Regions and x-default may share a URL, but two plain languages may not.
TEST(HreflangCheck, FaultsAreReportedWithTheOtherUrlAndOnlyListedSoundVersionsWritten) {
    const std::vector<TCheckCase> cases = {
        {"OneWayIsWrittenAndReported",
         {{{"a", {{"de", "a"}, {"en", "b"}}}}, {"a", "b"}},
         {"de L:a", "en L:b"},
         {"a: one-way en L:b"}},
        {"OneWayToAPageNamingOthers",
         {{{"a", {{"de", "a"}, {"en", "b"}}}, {"b", {{"en", "b"}, {"fr", "c"}}}, {"c", {{"fr", "c"}, {"en", "b"}}}},
          {"a", "b", "c"}},
         {"de L:a", "en L:b"},
         {"a: one-way en L:b"}},
        {"UnlistedIsLeftOutWithItsKey",
         {{{"a", {{"de", "a"}, {"pl", "pl/"}}}}, {"a"}},
         {"de L:a"},
         {"a: unlisted pl pl/"}},
        {"MalformedCodeLeftOutAsWritten",
         {{{"a", {{"de", "a"}, {"en_GB", "b"}}}, {"b", {{"en", "b"}, {"de", "a"}}}}, {"a", "b"}},
         {"de L:a"},
         // a's malformed link to b counts for nothing, so b's link to a has no way back.
         {"a: invalid en_GB L:b", "b: one-way de L:a"}},
        {"OneLanguageOnTwoUrlsKeepsTheFirst",
         {{{"a", {{"de", "a"}, {"DE", "b"}}}, {"b", {{"de", "a"}}}}, {"a", "b"}},
         {"de L:a"},
         {"a: conflict de L:b"}},
        {"TwoLanguagesOnOneUrl",
         {{{"a", {{"de", "a"}, {"en", "a"}}}}, {"a"}},
         {"de L:a"},
         {"a: conflict en L:a"}},
        {"RegionsAndXDefaultMayShareAUrl",
         {{{"a", {{"en-GB", "a"}, {"en-US", "a"}, {"x-default", "a"}, {"de", "b"}}}, {"b", {{"de", "b"}, {"en", "a"}}}},
          {"a", "b"}},
         {"en-GB L:a", "en-US L:a", "x-default L:a", "de L:b"},
         {}},
        {"ANameTwiceIsWrittenOnce",
         {{{"a", {{"de", "a"}, {"de", "a"}}}}, {"a"}},
         {"de L:a"},
         {}},
        {"ListedOnlyUnderItsKey",
         {{{"a", {{"de", "a"}, {"en", "B"}}}}, {"a", "b"}},
         {"de L:a"},
         {"a: unlisted en B"}},
    };
    for (const TCheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> order;
        const THreflangCheck check = Decided(c.site, order);
        // Every case has a page "a", and map order puts it first, so index 0 in Written is that
        // page.
        ASSERT_EQ(order[0], "a");
        EXPECT_EQ(WrittenLines(check, 0), c.writtenByA);
        EXPECT_EQ(FindingLines(check, order), c.findings);
    }
}

} // namespace
} // namespace veldrin
