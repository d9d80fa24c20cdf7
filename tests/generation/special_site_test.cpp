// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "generation/MissingUrlReport.h"
#include "support/Platform.h"
#include "support/RunFixture.h"
#include "support/SlowServer.h"
#include "support/TempDir.h"
#include "support/WebServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace veldrin {
namespace {

using test::HtmlPage;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Written as sitemap.html by the tests that turn on the HTML sitemap; it holds a begin and an end
// marker comment, and its lines end in CRLF like the expected output.
constexpr const char* kTemplate =
    "<html>\r\n<!-- www.veldrin.example/sitemap/ begin -->\r\n<!-- www.veldrin.example/sitemap/ end -->\r\n</html>\r\n";

// Every test starts with special-site mode on and only *.htm* and *.php included, so the .ini data
// files never appear as pages in the expected lists.
class SpecialSiteTest : public ::testing::Test {
protected:
    SpecialSiteTest() {
        f.Project.SetSpecialSite(true);
        f.Project.FileInclude() = {"*.htm*", "*.php"};
    }
    // Builds the menu page recherche.php with its data folder and glossar.php with one glossary
    // file; a.ini has a name and a [SITEMAP] section, while leer.ini has a [control] section with
    // no name.
    void MenuAndGlossary() {
        f.Page("recherche.php", HtmlPage("Suche"));
        f.Page("daten/recherche/a.ini", "[Control]\r\nName=Alpha Beta\r\n[SITEMAP]\r\nchangefreq=weekly\r\npriority=0.6\r\n");
        f.Page("daten/recherche/leer.ini", "[control]\r\n");
        // Each of these carries name=nein, so a test that finds "nein" in the menu sitemap shows
        // one of them was taken up: names starting with _ or del-, ending in -neu, an upper-case
        // .INI extension, and a .txt file.
        for (const char* skipped : {"_vorlage.ini", "del-alt.ini", "Baustelle-neu.ini", "x.INI", "y.txt"})
            f.Page(std::string("daten/recherche/") + skipped, "[control]\r\nname=nein\r\n");
        f.Page("glossar.php", HtmlPage("Glossar"));
        // Empty file: its sub page takes its bereich value from the file name in lower case,
        // giving bereich=fachbegriffe.
        f.Page("daten/glossar/Fachbegriffe.ini", "");
    }
    // The menu page and its data file da.ini, on disk and on the server; the URL check asks that server.
    void MenuOnTheServer(test::TWebServer& server) {
        f.Project.SetDomainURL(server.HttpUrl("/"));
        f.Project.SetCheckURL(true);
        // Both files are put under the server's root so the check finds them; a data file later
        // written only with f.Page exists locally but not on the server.
        for (const char* page : {"recherche.php", "daten/recherche/da.ini"}) {
            auto target = server.SiteRoot() / page;
            std::filesystem::create_directories(target.parent_path());
            test::TTempDir::WriteFile(target, "[control]\r\nname=x\r\n");
        }
        f.Page("recherche.php", HtmlPage("Suche"));
        f.Page("daten/recherche/da.ini", "[control]\r\nname=da\r\n");
    }
    // Example: Extra("sitemap-recherche") reads f.Site() + "sitemap-recherche.xml".
    std::string Extra(const char* name) const { return test::ReadAll(f.Site() + name + ".xml"); }

    test::TRunFixture f;
};

// With one ordinary page, both extra sitemaps still have exactly four lines ending in the closing
// urlset tag, so they hold no url entry, and the message counts 0 URLs for recherche.php.
TEST_F(SpecialSiteTest, ExtraSitemapsAreWrittenEvenWhenEmpty) {
    f.Page("a.html", HtmlPage("A"));
    f.Run();
    for (const char* name : {"sitemap-handbuch", "sitemap-recherche"}) {
        auto lines = SplitLines(Extra(name));
        ASSERT_EQ(lines.size(), 4u) << name;
        EXPECT_EQ(lines[3], "</urlset>");
    }
    EXPECT_EQ(f.Ui.Messages.back().Text,
              "1 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 0 URL.\r\nDavon 0 für recherche.php");
}

TEST_F(SpecialSiteTest, HandbookPagesGoToTheirOwnSitemap) {
    VELDRIN_SKIP_ON_WINDOWS("names that differ only in letter case are one file there");
    // The folder is matched whatever its letter case: both handbuch and Handbuch go to the
    // handbook sitemap, and only a.html stays in the main one.
    f.Page("handbuch/kapitel.html", HtmlPage("K"));
    f.Page("Handbuch/Gross.html", HtmlPage("G"));
    f.Page("a.html", HtmlPage("A"));
    f.Run();
    EXPECT_THAT(f.Locs(), ElementsAre("https://www.example.org/a.html"));
    EXPECT_THAT(Extra("sitemap-handbuch"), HasSubstr("<loc>https://www.example.org/handbuch/kapitel.html</loc>"));
    EXPECT_THAT(Extra("sitemap-handbuch"), HasSubstr("<loc>https://www.example.org/Handbuch/Gross.html</loc>"));
}

TEST_F(SpecialSiteTest, MenuAndGlossarySubPages) {
    VELDRIN_SKIP_ON_WINDOWS("names that differ only in letter case are one file there");
    MenuAndGlossary();
    // Differs from recherche.php only in case; it stays in the main sitemap while recherche.php
    // goes to the menu sitemap, so the menu page is matched by its exact name.
    f.Page("Recherche.php", HtmlPage("Anders geschrieben"));
    f.Run();
    EXPECT_THAT(f.Locs(), ElementsAre("https://www.example.org/glossar.php",
                                      "https://www.example.org/glossar.php?bereich=fachbegriffe",
                                      "https://www.example.org/Recherche.php"));
    std::string menu = Extra("sitemap-recherche");
    EXPECT_THAT(menu, HasSubstr("<loc>https://www.example.org/recherche.php</loc>"));
    // The Sitemap sub page has only lastmod, while a.ini's [SITEMAP] section adds changefreq and
    // priority; the name "Alpha Beta" is percent-encoded to Alpha%20Beta.
    EXPECT_THAT(menu, HasSubstr("    <loc>https://www.example.org/recherche.php?seite=Sitemap</loc>\r\n"
                                "    <lastmod>2016-11-12</lastmod>\r\n  </url>"));
    EXPECT_THAT(menu, HasSubstr("    <loc>https://www.example.org/recherche.php?seite=Alpha%20Beta</loc>\r\n"
                                "    <lastmod>2016-11-12</lastmod>\r\n    <changefreq>weekly</changefreq>\r\n"
                                "    <priority>0.6</priority>"));
    // leer.ini has no name value, so its sub page is named after the file, and the first message
    // warns about the empty name.
    EXPECT_THAT(menu, HasSubstr("<loc>https://www.example.org/recherche.php?seite=leer</loc>"));
    EXPECT_THAT(menu, Not(HasSubstr("nein")));
    EXPECT_THAT(f.ReadXml(), HasSubstr("<priority>0.7</priority>"));
    ASSERT_GE(f.Ui.Messages.size(), 2u);
    EXPECT_EQ(f.Ui.Messages[0].Text, f.Site() + "daten/recherche/leer.ini\r\n[control]-name ist leer.");
    EXPECT_EQ(f.Ui.Messages[0].Type, TMsgDlgType::mtWarning);
    // 3 pages + 2 menu sub-pages + 1 glossary sub-page.
    EXPECT_EQ(f.Ui.Messages.back().Text,
              "6 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 0 URL.\r\nDavon 2 für recherche.php");
}

// In the HTML page recherche.php is linked as "Recherche", not by its title "Suche", followed by
// an indented "Siehe auch" link to the Sitemap sub page.
TEST_F(SpecialSiteTest, HtmlLinesOfMenuAndGlossary) {
    MenuAndGlossary();
    f.Page("sitemap.html", kTemplate);
    f.Project.SetCreateHTML(true);
    // An entry keyed by the sub page's URL gives its link text "Fachbegriffe A-Z" in the HTML
    // list.
    f.Project.FileOptions().Add("glossar.php?bereich=fachbegriffe", "", "", "", "Fachbegriffe A-Z");
    f.Run();
    std::string html = test::ReadAll(f.HtmlFile());
    EXPECT_THAT(html, HasSubstr("<a href=\"glossar.php\">Glossar</a><br />\r\n"
                                "<a href=\"glossar.php?bereich=fachbegriffe\">Fachbegriffe A-Z</a><br />\r\n"));
    EXPECT_THAT(html, HasSubstr("<a href=\"recherche.php\">Recherche</a><br />\r\n"
                                "&nbsp; &nbsp; Siehe auch <a href=\"recherche.php?seite=Sitemap\">Sitemap der "
                                "Rechercheseite</a><br />\r\n"));
    EXPECT_THAT(html, Not(HasSubstr("Suche")));
    // glossar.php, recherche.php, sitemap.html, two menu sub-pages and the glossary sub-page counted once.
    EXPECT_THAT(f.Ui.Messages.back().Text, HasSubstr("6 URL in Sitemaps erfasst."));
}

// With XML off, the glossary sub page is still listed and counted in the HTML sitemap; its link
// text is the lower-case file name, and the date follows in day.month.year form.
TEST_F(SpecialSiteTest, GlossaryCountedWithOnlyTheHtmlSitemap) {
    f.Page("glossar.php", HtmlPage("Glossar"));
    f.Page("daten/glossar/Begriff.ini", "");
    f.Page("sitemap.html", kTemplate);
    f.Project.SetCreateXML(false);
    f.Project.SetCreateHTML(true);
    f.Project.SetDateInHTML(true);
    f.Run();
    EXPECT_THAT(test::ReadAll(f.HtmlFile()),
                HasSubstr("<a href=\"glossar.php?bereich=begriff\">begriff</a> (12.11.2016)<br />"));
    // glossar.php, sitemap.html and the glossary sub-page.
    EXPECT_THAT(f.Ui.Messages.back().Text, HasSubstr("3 URL in Sitemaps erfasst."));
    // No extra XML sitemap is written when XML output is off.
    EXPECT_FALSE(std::filesystem::exists(f.Site() + "sitemap-handbuch.xml"));
}

// The file name "R&D <neu>" is lowered and percent-encoded in the href (%26, %20, %3C, %3E) but
// HTML-escaped in the link text.
TEST_F(SpecialSiteTest, GlossaryFileNameIsTextNotMarkupInThePageList) {
    VELDRIN_SKIP_ON_WINDOWS("'<' and '>' cannot stand in a file name there");
    f.Page("glossar.php", HtmlPage("Glossar"));
    f.Page("daten/glossar/R&D <neu>.ini", "");
    f.Page("sitemap.html", kTemplate);
    f.Project.SetCreateHTML(true);
    f.Run();
    EXPECT_THAT(test::ReadAll(f.HtmlFile()),
                HasSubstr("<a href=\"glossar.php?bereich=r%26d%20%3Cneu%3E\">r&amp;d &lt;neu&gt;</a><br />\r\n"));
}

// With the mode off, both pages go to the main sitemap, no sub pages appear, and no menu sitemap
// is written.
TEST_F(SpecialSiteTest, ModeOffAddsNothing) {
    MenuAndGlossary();
    f.Project.SetSpecialSite(false);
    f.Run();
    EXPECT_THAT(f.Locs(), ElementsAre("https://www.example.org/glossar.php", "https://www.example.org/recherche.php"));
    EXPECT_FALSE(std::filesystem::exists(f.Site() + "sitemap-recherche.xml"));
}

// weg.ini exists only locally, so the server check fails and its sub page is dropped, while
// da.ini, present on the server, stays.
TEST_F(SpecialSiteTest, MissingMenuIniOnTheServerDropsItsSubPage) {
    VELDRIN_SKIP_ON_WINDOWS("the test web server is nginx as Debian installs it");
    ASSERT_TRUE(test::TWebServer::Available()) << "nginx or openssl missing (scripts/install-deps)";
    test::TWebServer server;
    MenuOnTheServer(server);
    f.Page("daten/recherche/weg.ini", "[control]\r\nname=weg\r\n");
    // error.log is written to the program folder, so that folder is pointed at a temporary one to
    // read the log afterwards.
    test::TTempDir programFolder;
    SetProgramFolder(programFolder.Folder());
    f.Run();
    std::string menu = Extra("sitemap-recherche");
    EXPECT_THAT(menu, HasSubstr("?seite=da</loc>"));
    EXPECT_THAT(menu, Not(HasSubstr("?seite=weg")));
    auto log = SplitLines(test::ReadAll(programFolder.Path() / "error.log"));
    // The log has five lines, the last being the menu page's URL on the server.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[4], server.HttpUrl("/recherche.php"));
}

// A data file the server redirects is not there as asked: its sub page goes, and the redirect is listed as such.
TEST_F(SpecialSiteTest, RedirectedMenuIniDropsItsSubPageAndIsListedAsRedirect) {
    VELDRIN_SKIP_ON_WINDOWS("the test web server is nginx as Debian installs it");
    ASSERT_TRUE(test::TWebServer::Available()) << "nginx or openssl missing (scripts/install-deps)";
    test::TWebServer server;
    MenuOnTheServer(server);
    f.Page("daten/recherche/umgezogen.ini", "[control]\r\nname=umgezogen\r\n");
    test::TTempDir programFolder;
    // The program folder is saved and restored around the run, so later tests write their log
    // where they did before.
    const std::string saved = ProgramFolder();
    SetProgramFolder(programFolder.Folder());
    f.Run();
    SetProgramFolder(saved);
    std::string menu = Extra("sitemap-recherche");
    EXPECT_THAT(menu, HasSubstr("?seite=da</loc>"));
    EXPECT_THAT(menu, Not(HasSubstr("?seite=umgezogen")));
    const TRedirectedUrl redirect{server.HttpUrl("/daten/recherche/umgezogen.ini"),
                                  server.HttpUrl("/daten/recherche/da.ini")};
    // The expected log holds this redirect alone, in its own part, with both other lists empty.
    EXPECT_EQ(test::ReadAll(programFolder.Path() / "error.log"), MissingUrlLog({}, {}, {redirect}));
}

TEST_F(SpecialSiteTest, MenuIniWithoutAnswerKeepsItsSubPageAndIsListedApart) {
    // As the slow-server URL checks expect, a stumm path gets no answer; here the data file
    // without answer keeps its sub page and is logged apart, while fehlt.ini loses its sub page.
    if (!test::TSlowServer::Available()) GTEST_SKIP() << test::TSlowServer::Missing();
    ::setenv("no_proxy", "*", 1);
    test::TSlowServer server(0.0);
    f.Project.SetDomainURL(server.Url("/"));
    f.Project.SetCheckURL(true);
    f.Page("recherche.php", HtmlPage("Suche"));
    f.Page("daten/recherche/fehlt.ini", "[control]\r\nname=fehlt\r\n");
    f.Page("daten/recherche/stumm.ini", "[control]\r\nname=stumm\r\n");
    test::TTempDir programFolder;
    const std::string saved = ProgramFolder();
    SetProgramFolder(programFolder.Folder());
    f.Run();
    SetProgramFolder(saved);
    std::string menu = Extra("sitemap-recherche");
    EXPECT_THAT(menu, HasSubstr("?seite=stumm</loc>"));
    EXPECT_THAT(menu, Not(HasSubstr("?seite=fehlt")));
    EXPECT_EQ(test::ReadAll(programFolder.Path() / "error.log"),
              MissingUrlLog({server.Url("/recherche.php")}, {server.Url("/daten/recherche/stumm.ini")}));
}

// A data file replaced by a link out of the site after its folder was listed: nothing of the outside file, neither
// its name value nor its date, reaches the sitemaps.
TEST_F(SpecialSiteTest, ADataFileThatLeadsOutWhenItIsReadIsSkipped) {
    VELDRIN_SKIP_ON_WINDOWS("symbolic links: wine cannot make them, and Windows only with a privilege");
    MenuAndGlossary();
    test::TTempDir outside;
    // The outside name GEHEIM must never reach the menu sitemap.
    outside.Write("a.ini", "[control]\r\nname=GEHEIM\r\n");
    outside.Write("Fachbegriffe.ini", "");
    // Each folder's file is replaced once that folder is listed (listing it later would skip the link).
    std::string listed;
    // Remembers the last file-list message; when INI filtering starts, the file in the folder just
    // listed is swapped for a symbolic link to its outside copy.
    f.Project.SetOnProgress([&](TSitemapProject&, const std::string& info, int, int) {
        if (info.find("Erstelle Dateiliste für") != std::string::npos) listed = info;
        if (info.find("INI-Dateien werden gefiltert") == std::string::npos) return;
        // A listing that mentions glossar means the glossary folder was listed last; otherwise the
        // menu folder's a.ini is replaced.
        const std::string name = listed.find("glossar") != std::string::npos ? "daten/glossar/Fachbegriffe.ini"
                                                                              : "daten/recherche/a.ini";
        std::filesystem::remove(f.Site() + name);
        std::filesystem::create_symlink(outside.Folder() + std::filesystem::path(name).filename().string(),
                                        f.Site() + name);
    });
    f.Run();
    const std::string menu = Extra("sitemap-recherche");
    EXPECT_THAT(menu, Not(HasSubstr("GEHEIM"))) << menu;
    EXPECT_THAT(menu, Not(HasSubstr("Alpha")));
    // leer.ini was not replaced, so its sub page stays: only the linked file is skipped.
    EXPECT_THAT(menu, HasSubstr("<loc>https://www.example.org/recherche.php?seite=leer</loc>"));
    // The glossary sub page goes too, since its file now leads outside the site.
    EXPECT_THAT(f.Locs(), Not(::testing::Contains(HasSubstr("bereich=fachbegriffe"))));
}

} // namespace
} // namespace veldrin
