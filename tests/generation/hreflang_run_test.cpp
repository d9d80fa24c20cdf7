// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Constants.h"
#include "base/Text.h"
#include "generation/LeftOutReport.h"
#include "generation/SitemapRun.h"
#include "generation/SitemapXml.h"
#include "support/RunFixture.h"
#include "support/StateHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kSchemas = VELDRIN_FIXTURES "/schemas/";

bool ValidAlternates(const std::string& AFile) {
#ifdef _WIN32
    // The schema check runs where xmllint is installed, in the Linux build; the other checks run everywhere.
    static_cast<void>(AFile);
    return true;
#endif
    return std::system(("xmllint --noout --schema '" + kSchemas + "sitemap-alternates.xsd' '" + AFile + "' 2>/dev/null")
                           .c_str()) == 0;
}

// The bilingual fixture site, each page written with the fixture's date.
void WriteBilingualSite(test::TRunFixture& f) {
    const fs::path root = VELDRIN_FIXTURES "/hreflang-site";
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            f.Page(fs::relative(entry.path(), root).string(), test::ReadAll(entry.path()));
}

std::string Link(const std::string& hreflang, const std::string& path) {
    return "    <xhtml:link rel=\"alternate\" hreflang=\"" + hreflang + "\" href=\"https://www.example.org/" + path +
           "\"/>";
}

TEST(HreflangRun, BilingualSiteNamesItsListedVersionsAndReportsTheFaultyOnes) {
    test::TRunFixture f;
    WriteBilingualSite(f);
    f.Run();
    const std::vector<std::string> header = SitemapXmlHeaderLines().ToVector();
    const std::vector<std::string> expected = {
        header[0],
        "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\" xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">",
        header[2],
        "  <url>", "    <loc>https://www.example.org/</loc>", "    <lastmod>2016-11-12</lastmod>",
        Link("de", "de/"), Link("en", "en/"), Link("x-default", ""), "  </url>",
        // A page without versions keeps its entry as it was.
        "  <url>", "    <loc>https://www.example.org/de/impressum.html</loc>", "    <lastmod>2016-11-12</lastmod>",
        "  </url>",
        "  <url>", "    <loc>https://www.example.org/de/</loc>", "    <lastmod>2016-11-12</lastmod>",
        Link("de", "de/"), Link("en", "en/"), Link("x-default", ""), "  </url>",
        "  <url>", "    <loc>https://www.example.org/de/kontakt.html</loc>", "    <lastmod>2016-11-12</lastmod>",
        Link("de", "de/kontakt.html"), Link("en", "en/contact.html"), "  </url>",
        "  <url>", "    <loc>https://www.example.org/en/contact.html</loc>", "    <lastmod>2016-11-12</lastmod>",
        Link("en", "en/contact.html"), "  </url>",
        "  <url>", "    <loc>https://www.example.org/en/</loc>", "    <lastmod>2016-11-12</lastmod>",
        Link("de", "de/"), Link("en", "en/"), Link("x-default", ""), "  </url>",
        "</urlset>"};
    EXPECT_EQ(f.ReadXml(), JoinLinesCrlf(expected));
    EXPECT_TRUE(ValidAlternates(f.XmlFile())) << f.ReadXml();
    EXPECT_EQ(LeftOutCsv(f.Project.LeftOutFiles(), f.Site()),
              "file,url,reason,detail\r\n"
              "de/kontakt.html,https://www.example.org/de/kontakt.html,hreflang-one-way,"
              "en https://www.example.org/en/contact.html\r\n"
              "de/kontakt.html,https://www.example.org/de/kontakt.html,hreflang-unlisted,"
              "pl https://www.example.org/pl/kontakt.html\r\n"
              "de/kontakt.html,https://www.example.org/de/kontakt.html,hreflang-invalid,"
              "de_CH https://www.example.org/ch/kontakt.html\r\n"
              "en/contact.html,https://www.example.org/en/contact.html,hreflang-conflict,"
              "en https://www.example.org/en/\r\n");
    EXPECT_EQ(f.Ui.Messages.back().Text,
              "6 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 0 URL.\r\n"
              "Sprachversionen (hreflang): 1 Verweis ohne Rückverweis, 1 Verweis auf eine nicht aufgenommene URL, "
              "1 Widerspruch, 1 ungültiger Sprachcode");
}

// Without versions left to write, sitemap.xml is byte for byte what a site without them gives.
TEST(HreflangRun, VersionsThatAreNotWrittenLeaveTheSitemapAsItWas) {
    test::TRunFixture plain, unlisted;
    plain.Page("a.html", test::HtmlPage("A"));
    unlisted.Page("a.html", test::HtmlPage("A", "<link rel=alternate hreflang=en href=/en/a.html>"
                                                "<link rel=alternate hreflang=english href=a.html>"));
    plain.Run();
    unlisted.Run();
    EXPECT_EQ(unlisted.ReadXml(), plain.ReadXml());
    EXPECT_EQ(unlisted.Project.LeftOutFiles().size(), 2u);
}

// A version is found under its listed URL however the page writes it: references decoded, letters outside ASCII
// and spaces as the sitemap encodes them; the listed URL is written back escaped for XML.
TEST(HreflangRun, VersionsNamedWithReferencesAndUmlautsFindTheirListedUrl) {
    test::TRunFixture f;
    const std::string versions = "<link rel=alternate hreflang=de href='/\xC3\xBC" "ber &amp; mehr.html'>"
                                 "<link rel=alternate hreflang=en href='about%20&amp; more.html'>";
    f.Page("\xC3\xBC" "ber & mehr.html", test::HtmlPage("De", versions));
    f.Page("about & more.html", test::HtmlPage("En", versions));
    f.Run();
    EXPECT_THAT(f.ReadXml(), HasSubstr(Link("de", "%C3%BCber%20&amp;%20mehr.html") + "\r\n" +
                                       Link("en", "about%20&amp;%20more.html") + "\r\n  </url>"));
    EXPECT_EQ(LeftOutCsv(f.Project.LeftOutFiles(), f.Site()), "file,url,reason,detail\r\n");
}

// The versions count towards a sitemap file's size: entries that fit one file without them are split with them,
// and every part declares the namespace and stays valid.
TEST(HreflangRun, VersionsCountTowardsTheSizeLimit) {
    test::TStateHome state;
    test::TRunFixture f;
    f.Page("de.html", test::HtmlPage("De", "<link rel=alternate hreflang=de href=de.html>"
                                           "<link rel=alternate hreflang=en href=en.html>"));
    f.Page("en.html", test::HtmlPage("En", "<link rel=alternate hreflang=en href=en.html>"
                                           "<link rel=alternate hreflang=de href=de.html>"));
    // Header (and some room for the namespace) and "</urlset>"; then room for one entry with its two versions
    // (about 280 bytes), where two without them (about 100 bytes each) would fit.
    const size_t frame = SitemapXmlHeaderLines().Text().size() + 64 + 11;
    TSitemapRun run(f.Project, f.XmlFile(), f.HtmlFile(), {50000, frame + 300});
    run.Execute();
    ASSERT_TRUE(fs::exists(f.Site() + "sitemap-2.xml")) << f.ReadXml();
    for (const char* part : {"sitemap-1.xml", "sitemap-2.xml"}) {
        const std::string text = test::ReadAll(f.Site() + part);
        EXPECT_THAT(text, HasSubstr("xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">")) << part;
        EXPECT_THAT(text, HasSubstr(Link("de", "de.html"))) << part;
        EXPECT_TRUE(ValidAlternates(f.Site() + part)) << text;
    }
    EXPECT_TRUE(run.Result().LeftOut.empty());
}

// In the special-site mode a page's versions go into its own entry, before the sub-page entries behind it, and the
// handbook's pages, listed in a sitemap of their own, count as listed without getting versions there.
TEST(HreflangRun, SpecialSiteVersionsGoIntoThePagesOwnEntry) {
    test::TRunFixture f;
    f.Project.SetSpecialSite(true);
    f.Project.FileInclude() = {"*.htm*", "*.php"};
    const std::string versions = "<link rel=alternate hreflang=de href=/glossar.php>"
                                 "<link rel=alternate hreflang=en href=/handbuch/en.html>";
    f.Page("glossar.php", test::HtmlPage("Glossar", versions));
    f.Page("daten/glossar/Fachbegriffe.ini", "");
    f.Page("handbuch/en.html", test::HtmlPage("Glossary", versions));
    f.Run();
    EXPECT_THAT(f.ReadXml(), HasSubstr("<loc>https://www.example.org/glossar.php</loc>\r\n"
                                       "    <lastmod>2016-11-12</lastmod>\r\n" +
                                       Link("de", "glossar.php") + "\r\n" + Link("en", "handbuch/en.html") +
                                       "\r\n  </url>\r\n  <url>\r\n"
                                       "    <loc>https://www.example.org/glossar.php?bereich=fachbegriffe</loc>"));
    EXPECT_TRUE(ValidAlternates(f.XmlFile())) << f.ReadXml();
    EXPECT_THAT(test::ReadAll(f.Site() + "sitemap-handbuch.xml"), Not(HasSubstr("xhtml")));
    EXPECT_TRUE(f.Project.LeftOutFiles().empty());
}

// Versions are a matter of sitemap.xml: a run that writes only the page list checks none, and pages of one
// language folder stand under their folder's heading as any others.
TEST(HreflangRun, PageListAloneKeepsFolderHeadingsAndChecksNoVersions) {
    test::TRunFixture f;
    WriteBilingualSite(f);
    f.Page("sitemap.html", "<html><body>\r\n" + std::string(SitemapBeginMarker) + "\r\n" +
                               std::string(SitemapEndMarker) + "\r\n</body></html>\r\n");
    f.Project.SetCreateXML(false);
    f.Project.SetCreateHTML(true);
    f.Run();
    EXPECT_TRUE(f.Project.LeftOutFiles().empty());
    const std::string html = test::ReadAll(f.HtmlFile());
    EXPECT_THAT(html, HasSubstr("<h2><br />De</h2>\r\n<p>\r\n<a href=\"de/impressum.html\">Impressum</a>"));
    EXPECT_THAT(html, HasSubstr("<h2><br />En</h2>\r\n<p>\r\n<a href=\"en/contact.html\">Contact</a>"));
    EXPECT_FALSE(fs::exists(f.XmlFile()));
}

} // namespace
} // namespace veldrin
