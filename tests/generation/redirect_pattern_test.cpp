// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/RedirectPattern.h"

#include "base/Text.h"

#include <gtest/gtest.h>

namespace veldrin {
namespace {

constexpr const char* kHttps =
    "Die meisten URL leiten auf https weiter: Tragen Sie die Adresse der Seite mit https:// ein.";
constexpr const char* kNoHtml =
    "Die meisten URL leiten auf die Adresse ohne .html weiter: Schalten Sie „URLs ohne .html“ ein.";
constexpr const char* kSlash =
    "Die meisten URL leiten auf die Adresse mit abschließendem / weiter: Schalten Sie „URLs ohne .html“ aus, oder "
    "legen Sie jede Seite als index.html in einen eigenen Ordner.";

std::string OtherHost(const std::string& AOrigin) {
    return "Die meisten URL leiten auf einen anderen Host weiter (" + AOrigin +
           "): Tragen Sie die Adresse der Seite mit diesem Host ein.";
}

// Three checked URLs redirected by the same rule, out of four checked: the hint of that rule.
TEST(RedirectPatternHint, EachPatternNamesItsSetting) {
    struct TCase {
        const char* From;   // "%" stands for a, b and c in turn
        const char* To;
        std::string Hint;
    };
    const TCase cases[] = {
        {"http://example.org/%.html", "https://example.org/%.html", kHttps},
        {"HTTP://Example.org/%.html", "https://example.org/%.html", kHttps},
        {"http://127.0.0.1:8080/%/", "https://127.0.0.1:8443/%/", kHttps},
        {"http://example.org/%?q=1", "https://example.org/%?q=1", kHttps},
        {"http://example.org/%.html", "http://www.example.org/%.html", OtherHost("http://www.example.org")},
        {"https://example.org/%.html", "https://www.example.org/%.html", OtherHost("https://www.example.org")},
        {"http://example.org/%.html", "https://www.example.org:8443/%.html", OtherHost("https://www.example.org:8443")},
        {"https://example.org/a/%.html", "https://example.org/a/%", kNoHtml},
        {"http://example.org/%.html", "http://example.org/%", kNoHtml},
        {"https://example.org/a/%", "https://example.org/a/%/", kSlash},
        // No rule: a new place, a way back to http, another path on another host, another port, two steps at once.
        {"https://example.org/%.html", "https://example.org/neu/", ""},
        {"https://example.org/%.html", "http://example.org/%.html", ""},
        {"http://example.org/%.html", "http://www.example.org/", ""},
        {"http://example.org/%.html", "http://example.org:8080/%", ""},
        {"http://example.org/%.html", "https://example.org/%", ""},
        {"http://example.org/%.htm", "http://example.org/%", ""},
        {"not a url %", "https://example.org/%", ""},
    };
    for (const TCase& c : cases) {
        std::vector<TRedirectedUrl> redirects;
        for (const char* name : {"a", "b", "c"})
            redirects.emplace_back(ReplaceAll(c.From, "%", name), ReplaceAll(c.To, "%", name));
        EXPECT_EQ(RedirectPatternHint(4, redirects), c.Hint) << c.From << " -> " << c.To;
    }
}

// More than half of the checked URLs must follow one rule: half is not enough, nor are two rules that together
// make most.
TEST(RedirectPatternHint, OnlyARuleOfMoreThanHalfTheCheckedUrlsCounts) {
    const std::vector<TRedirectedUrl> toHttps = {{"http://e.org/a", "https://e.org/a"},
                                                 {"http://e.org/b", "https://e.org/b"},
                                                 {"http://e.org/c", "https://e.org/c"}};
    EXPECT_EQ(RedirectPatternHint(5, toHttps), kHttps);
    EXPECT_EQ(RedirectPatternHint(6, toHttps), "");
    EXPECT_EQ(RedirectPatternHint(0, {}), "");

    std::vector<TRedirectedUrl> mixed = toHttps;
    mixed.insert(mixed.end(), {{"http://e.org/d.html", "http://e.org/d"}, {"http://e.org/e.html", "http://e.org/e"}});
    EXPECT_EQ(RedirectPatternHint(7, mixed), "");
    mixed.push_back({"http://e.org/f.html", "http://e.org/f"});
    mixed.push_back({"http://e.org/g.html", "http://e.org/g"});
    EXPECT_EQ(RedirectPatternHint(7, mixed), kNoHtml);
}

} // namespace
} // namespace veldrin
