// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/CanonicalUrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldrin {
namespace {

// An input URL and the exact text expected from the call under test.
struct TUrlCase {
    std::string Input;
    std::string Expected;
};

// Resolves every input against one base; SCOPED_TRACE adds the input to any failure message, so a
// failing entry of a long list can be found.
void ExpectResolved(const std::string& ABase, const std::vector<TUrlCase>& ACases) {
    for (const TUrlCase& c : ACases) {
        SCOPED_TRACE(c.Input);
        EXPECT_EQ(ResolveUrl(ABase, c.Input), c.Expected);
    }
}

// The reference resolution examples of RFC 3986, 5.4.1 and 5.4.2.
TEST(ResolveUrlTest, NormalExamples) {
    // The base has a path, a parameter and a query. Merging "../g" with the base directory /b/c/
    // gives /b/c/../g, which removing dot segments turns into /b/g. The empty input gives the base
    // unchanged, and "#s" keeps the base's query.
    ExpectResolved("http://a/b/c/d;p?q", {
        {"g:h", "g:h"},          {"g", "http://a/b/c/g"},          {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"}, {"/g", "http://a/g"},            {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"}, {"g?y", "http://a/b/c/g?y"},   {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"}, {"g?y#s", "http://a/b/c/g?y#s"}, {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"}, {"g;x?y#s", "http://a/b/c/g;x?y#s"}, {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},  {"./", "http://a/b/c/"},          {"..", "http://a/b/"},
        {"../", "http://a/b/"},  {"../g", "http://a/b/g"},         {"../..", "http://a/"},
        {"../../", "http://a/"}, {"../../g", "http://a/g"},
    });
}

TEST(ResolveUrlTest, AbnormalExamples) {
    ExpectResolved("http://a/b/c/d;p?q", {
        {"../../../g", "http://a/g"},         {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},               {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},            {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},          {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},           {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"}, {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},  {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},  {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    });
}

// Against a base without a path, a relative name gets a '/' before it, while a query alone is
// attached without one. A scheme must begin with a letter and hold no space, so "1a:b" and "a b:c"
// are paths. Dot segments of an absolute reference are removed too, while ResolveUrl keeps the
// letter case of its scheme and host.
TEST(ResolveUrlTest, BaseWithoutPathAndNoSchemeSyntax) {
    ExpectResolved("https://www.example.de", {
        {"a.html", "https://www.example.de/a.html"},
        {"?q", "https://www.example.de?q"},
        // Neither begins a scheme: a digit first, a space inside.
        {"1a:b", "https://www.example.de/1a:b"},
        {"a b:c", "https://www.example.de/a b:c"},
        {"/x/../../y", "https://www.example.de/y"},
        {"HTTPS://Other.example/./a/../b", "HTTPS://Other.example/b"},
    });
}

// NormalizeUrl lowercases scheme and host and drops a port equal to the scheme's default (80 for
// http, 443 for https, also when written 0080 or left empty), keeping any other. It turns an empty
// path into '/' and decodes escapes of unreserved characters (%7e to ~, %41 to A), while other
// escapes such as %2F are written in capitals. It escapes raw bytes, spaces, brackets, quotes and
// a '%' without two hex digits, removes dot segments and the fragment, and keeps an empty query.
TEST(NormalizeUrlTest, SameResourceSameForm) {
    const std::vector<TUrlCase> cases = {
        {"HTTP://Example.COM/A.html", "http://example.com/A.html"},
        {"http://example.com:80/a", "http://example.com/a"},
        {"https://example.com:443/a", "https://example.com/a"},
        {"http://example.com:0080/a", "http://example.com/a"},
        {"http://example.com:/a", "http://example.com/a"},
        {"http://example.com:443/a", "http://example.com:443/a"},
        {"https://example.com:8443/a", "https://example.com:8443/a"},
        {"http://example.com", "http://example.com/"},
        {"http://example.com?q", "http://example.com/?q"},
        {"http://example.com/%7euser/%41%2fb%2F", "http://example.com/~user/A%2Fb%2F"},
        {"http://example.com/%c3%bcber", "http://example.com/%C3%BCber"},
        {"http://example.com/\xC3\xBC" "ber", "http://example.com/%C3%BCber"},
        {"http://example.com/a b[1]\"<>", "http://example.com/a%20b%5B1%5D%22%3C%3E"},
        {"http://example.com/100%", "http://example.com/100%25"},
        {"http://example.com/100%zz", "http://example.com/100%25zz"},
        {"http://example.com/(a);b=c,d*e!@:+$&'", "http://example.com/(a);b=c,d*e!@:+$&'"},
        {"http://example.com/a/%2E%2E/b/./c", "http://example.com/b/c"},
        {"http://example.com/a#frag", "http://example.com/a"},
        {"http://example.com/a#", "http://example.com/a"},
        {"http://example.com/a?", "http://example.com/a?"},
        {"http://example.com/a?x=%c3%bc&y=\xC3\xBC&z=%7E", "http://example.com/a?x=%C3%BC&y=%C3%BC&z=~"},
        {"http://User@Ex%41mple.com:80/", "http://User@example.com/"},
        {"http://[::1]:80/", "http://[::1]/"},
        {"http://[::1]:8080/", "http://[::1]:8080/"},
    };
    for (const TUrlCase& c : cases) {
        SCOPED_TRACE(c.Input);
        EXPECT_EQ(NormalizeUrl(c.Input), c.Expected);
    }
}

using EKind = TCanonicalVerdict::EKind;

// One call of JudgeCanonical: the page's URL, the URL of its index file when the page is a folder
// URL (empty otherwise), the canonical href, the expected kind and URL, and the project URL, which
// defaults to the https project.
struct TCanonicalCase {
    std::string PageUrl;
    std::string OwnFileUrl;
    std::string Href;
    EKind Kind;
    std::string Url;
    std::string ProjectUrl = "https://www.example.de/";
};

// Only these two exact lowercase names count as index files; JudgeCanonical uses the predicate to
// see a folder URL and its index file's URL as one page.
bool IsIndexName(std::string_view AFileName) { return AFileName == "index.html" || AFileName == "index.htm"; }

// Keep means the href names the page itself once resolved and normalized, or is no web address
// with a server. LeaveOut carries the resolved URL of another page, and ListAs carries the page's
// own index file URL when the href names that file. Small differences count: "?q=1" and an empty
// "?" add a query, "/A/b.html" differs in path case, and http or port 8443 differ from https on
// 443.
TEST(JudgeCanonicalTest, Verdicts) {
    const std::string page = "https://www.example.de/a/b.html";
    const std::string folder = "https://www.example.de/a/";
    const std::string own = "https://www.example.de/a/index.html";
    const std::vector<TCanonicalCase> cases = {
        // The page's own URL, however written.
        {page, "", "", EKind::Keep, ""},
        {page, "", " \n\t", EKind::Keep, ""},
        {page, "", page, EKind::Keep, ""},
        {page, "", "b.html", EKind::Keep, ""},
        {page, "", "../a/./b.html", EKind::Keep, ""},
        {page, "", "/a/b.html", EKind::Keep, ""},
        {page, "", "//www.example.de/a/b.html", EKind::Keep, ""},
        {page, "", "#top", EKind::Keep, ""},
        {page, "", "HTTPS://WWW.Example.DE:443/a/b.html#", EKind::Keep, ""},
        {page, "", "https://www.example.de/a/%62.html", EKind::Keep, ""},
        {page, "", "/a/x/%2E%2E/b.html", EKind::Keep, ""},
        {page, "", "\n  https://www.example.de/a/b.html\t ", EKind::Keep, ""},
        {"https://WWW.Example.de/a/b.html", "", page, EKind::Keep, ""},
        // Non-ASCII names: the page's URL is percent-encoded, the href may be raw UTF-8, encoded, or 8-bit.
        {"https://www.example.de/%C3%BCber.html", "", "/\xC3\xBC" "ber.html", EKind::Keep, ""},
        {"https://www.example.de/%C3%BCber.html", "", "/%c3%bcber.html", EKind::Keep, ""},
        {"https://www.example.de/%C3%BCber.html", "", "/\xFC" "ber.html", EKind::Keep, ""},
        {"https://www.example.de/a%20b.html", "", "a b.html", EKind::Keep, ""},
        // Another URL.
        {page, "", "/a/c.html", EKind::LeaveOut, "https://www.example.de/a/c.html"},
        {page, "", "  ../x.html\n", EKind::LeaveOut, "https://www.example.de/x.html"},
        {page, "", "?q=1", EKind::LeaveOut, "https://www.example.de/a/b.html?q=1"},
        {page, "", "/a/b.html?", EKind::LeaveOut, "https://www.example.de/a/b.html?"},
        {page, "", "/A/b.html", EKind::LeaveOut, "https://www.example.de/A/b.html"},
        {page, "", "https://example.org/a/b.html", EKind::LeaveOut, "https://example.org/a/b.html"},
        {page, "", "//example.de/a/b.html", EKind::LeaveOut, "https://example.de/a/b.html"},
        {page, "", "http://www.example.de/a/b.html", EKind::LeaveOut, "http://www.example.de/a/b.html"},
        {page, "", "https://www.example.de:8443/a/b.html", EKind::LeaveOut, "https://www.example.de:8443/a/b.html"},
        {page, "", "/a/", EKind::LeaveOut, "https://www.example.de/a/"},
        {folder, own, "/a/b.html", EKind::LeaveOut, "https://www.example.de/a/b.html"},
        {folder, own, "/a", EKind::LeaveOut, "https://www.example.de/a"},
        {folder, own, "https://example.org/a/index.html", EKind::LeaveOut, "https://example.org/a/index.html"},
        // Ignored: no address on the web, or no server named.
        {page, "", "file:///home/u/build/html/a/b.html", EKind::Keep, ""},
        {page, "", "FILE:///c.html", EKind::Keep, ""},
        {page, "", "javascript:void(0)", EKind::Keep, ""},
        {page, "", "mailto:post@example.de", EKind::Keep, ""},
        {page, "", "http:c.html", EKind::Keep, ""},
        {page, "", "https://", EKind::Keep, ""},
        // The project's own scheme counts as a web scheme.
        {"ftp://files.example.de/a.html", "", "ftp://files.example.de/b.html", EKind::LeaveOut,
         "ftp://files.example.de/b.html", "ftp://files.example.de/"},
        // The page's own index file is named: listed under that name, in the project's encoding.
        {folder, own, "index.html", EKind::ListAs, own},
        {folder, own, "/a/index.html#main", EKind::ListAs, own},
        {folder, own, "https://WWW.example.de:443/a/%69ndex.html", EKind::ListAs, own},
        {"https://www.example.de/%C3%BC/", "https://www.example.de/%C3%BC/index.html", "/\xC3\xBC/index.html",
         EKind::ListAs, "https://www.example.de/%C3%BC/index.html"},
        // A folder URL and its index file's URL name the same page.
        {folder, own, "./", EKind::Keep, ""},
        {folder, own, folder, EKind::Keep, ""},
        {folder, own, "/a/index.htm", EKind::Keep, ""},
        {folder, "", "/a/index.html", EKind::Keep, ""},
        {own, "", "/a/", EKind::Keep, ""},
        {own, "", "/a/index.htm", EKind::Keep, ""},
    };
    // Each trace joins page, own file and href, since the same href appears under several pages.
    for (const TCanonicalCase& c : cases) {
        SCOPED_TRACE(c.PageUrl + " | " + c.OwnFileUrl + " | " + c.Href);
        const TCanonicalVerdict verdict = JudgeCanonical(c.PageUrl, c.OwnFileUrl, c.Href, c.ProjectUrl, IsIndexName);
        EXPECT_EQ(verdict.Kind, c.Kind);
        EXPECT_EQ(verdict.Url, c.Url);
    }
}

// Without an index-name predicate, index.html below a folder URL is just another file, so the
// verdict is LeaveOut with its resolved URL, where the same call with IsIndexName gives Keep.
TEST(JudgeCanonicalTest, WithoutIndexNamesAFolderIsNotItsFile) {
    const TCanonicalVerdict verdict =
        JudgeCanonical("https://www.example.de/a/", "", "index.html", "https://www.example.de/", nullptr);
    EXPECT_EQ(verdict.Kind, EKind::LeaveOut);
    EXPECT_EQ(verdict.Url, "https://www.example.de/a/index.html");
}

} // namespace
} // namespace veldrin
