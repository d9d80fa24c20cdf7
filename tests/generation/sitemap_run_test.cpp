#include "base/Dates.h"
#include "base/Error.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "support/RunFixture.h"
#include "support/WebServer.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>

namespace veldrin {
namespace {

using test::HtmlPage;
using test::ProgressEvent;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(SitemapRun, EmptyFolderWritesHeaderOnlyAndReportsZero) {
    test::RunFixture f;
    f.Project.SetLastUrlCount(7);
    f.Run();
    std::string xml = f.ReadXml();
    EXPECT_EQ(std::count(xml.begin(), xml.end(), '\n'), 4);
    EXPECT_THAT(f.Progress, ElementsAre(ProgressEvent{"Erstelle Dateiliste...", -1, -1},
                                        ProgressEvent{"0 Dateien werden gefiltert...", -1, -1},
                                        ProgressEvent{"0 gefilterte Dateien (von 0 gesamt)", -1, -1},
                                        ProgressEvent{"", 0, 0}, ProgressEvent{"", 0, 0}));
    ASSERT_EQ(f.Ui.Messages.size(), 1u);
    EXPECT_EQ(f.Ui.Messages[0].Text, "0 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 7 URL.");
    EXPECT_EQ(f.Ui.Messages[0].Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(f.Project.LastUrlCount(), 0);
}

TEST(SitemapRun, MapsIndexPagesAndEncodesUrls) {
    test::RunFixture f;
    f.Page("index.html", HtmlPage("Start"));
    f.Page("a/index.php", HtmlPage("A"));
    f.Page("a/liste.html", HtmlPage("Liste"));
    f.Page("über uns & mehr.html", HtmlPage("Ü"));
    f.Project.FileInclude() = {"*.htm*", "*.php"};
    f.Run();
    EXPECT_THAT(f.Locs(), ElementsAre("https://www.example.org/", "https://www.example.org/%C3%BCber%20uns%20&amp;%20mehr.html",
                                      "https://www.example.org/a/", "https://www.example.org/a/liste.html"));
    EXPECT_EQ(f.Ui.Messages.back().Text, "4 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 0 URL.");
}

TEST(SitemapRun, WithoutIndexMaskNoFileIsAFolderIndex) {
    test::RunFixture f;
    f.Page("index.html", HtmlPage("Start"));
    f.Project.SetServerDefaultFilename("");
    f.Run();
    EXPECT_THAT(f.Locs(), ElementsAre("https://www.example.org/index.html"));
}

TEST(SitemapRun, ExampleOutputValidatesAgainstTheSitemapSchema) {
    test::RunFixture f;
    f.Page("index.html", HtmlPage("Start"));
    f.Page("b/ä ö & <x>.html", HtmlPage("B"));
    f.Page("c/d.pdf", "%PDF-1.4");
    f.Project.SetDefaultPriority("0.5");
    f.Project.SetDefaultChangefreq("monthly");
    f.Run();
    std::string cmd = "xmllint --noout --schema '" VELDRIN_FIXTURES "/schemas/sitemap.xsd' '" + f.XmlFile() + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << f.ReadXml();
}

TEST(SitemapRun, NoindexPagesAreDroppedButAdvanceTheProgress) {
    test::RunFixture f;
    f.Page("a.html", HtmlPage("A", R"(<meta name="robots" content="noindex,follow">)"));
    f.Page("b.html", HtmlPage("B"));
    f.Run();
    EXPECT_THAT(f.Locs(), ElementsAre("https://www.example.org/b.html"));
    EXPECT_THAT(f.Progress, ::testing::Contains(ProgressEvent{"", 1, -1}));
    EXPECT_THAT(f.Progress, ::testing::Contains(ProgressEvent{"", 2, -1}));

    test::RunFixture g;
    g.Page("a.html", HtmlPage("A", R"(<meta name="robots" content="noindex,follow">)"));
    g.Project.SetExcludeNoIndexFiles(false);
    g.Run();
    EXPECT_THAT(g.Locs(), ElementsAre("https://www.example.org/a.html"));
}

TEST(SitemapRun, FileEntryReplacesDatesTitleAndAttributes) {
    test::RunFixture f;
    f.Page("a.html", HtmlPage("A"));
    f.Project.SetDefaultPriority("0.5");
    f.Project.FileOptions().Add("A.HTML", "0.9", "", "2015-01-31", "");
    f.Run();
    EXPECT_THAT(f.ReadXml(), HasSubstr("    <loc>https://www.example.org/a.html</loc>\r\n"
                                       "    <lastmod>2015-01-31</lastmod>\r\n"
                                       "    <priority>0.9</priority>\r\n  </url>"));
}

TEST(SitemapRun, HtmlSitemapGetsTodayAndIsNotLinkedFromItself) {
    test::RunFixture f;
    f.Page("sitemap.html", "<html><head><title>S</title></head>\r\n<!-- www.veldrin.example/sitemap/ begin -->\r\n"
                           "<!-- www.veldrin.example/sitemap/ end -->\r\n</html>\r\n");
    f.Page("sub/sitemap.html", HtmlPage("Unter"));
    f.Project.SetCreateHTML(true);
    f.Project.SetDateInHTML(true);
    f.Run();
    EXPECT_THAT(f.ReadXml(), HasSubstr("<loc>https://www.example.org/sitemap.html</loc>\r\n    <lastmod>" +
                                       TodayText() + "</lastmod>"));
    std::string html = test::ReadAll(f.HtmlFile());
    EXPECT_THAT(html, HasSubstr("<a href=\"sub/sitemap.html\">Unter</a> (12.11.2016)<br />"));
    EXPECT_THAT(html, ::testing::Not(HasSubstr("href=\"sitemap.html\"")));
}

TEST(SitemapRun, TemplateWithoutMarkersAnsweredOkWritesOnlyXml) {
    test::RunFixture f;
    f.Page("sitemap.html", "<html>no markers</html>");
    f.Project.SetCreateHTML(true);
    f.Run();
    EXPECT_FALSE(f.Project.CreateHTML());
    EXPECT_EQ(test::ReadAll(f.HtmlFile()), "<html>no markers</html>");
    EXPECT_TRUE(std::filesystem::exists(f.XmlFile()));
}

TEST(SitemapRun, CancelDuringTheLastFileWritesNothing) {
    test::RunFixture f;
    f.Page("a.html", HtmlPage("A"));
    f.Page("b.html", HtmlPage("B"));
    f.Project.SetOnProgress([&](TSitemapProject& p, const std::string& info, int pos, int max) {
        f.Progress.push_back({info, pos, max});
        if (pos == 2) p.SetCancelProgress(true);
    });
    try {
        f.Run();
        FAIL() << "the run was not cancelled";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Abbruch durch Benutzer");
    }
    EXPECT_FALSE(std::filesystem::exists(f.XmlFile()));
    EXPECT_EQ(f.Progress.back(), (ProgressEvent{"", 0, 0}));
    EXPECT_TRUE(f.Ui.Messages.empty());
}

TEST(SitemapRun, CancelRequestBeforeTheRunHasNoEffect) {
    test::RunFixture f;
    f.Page("a.html", HtmlPage("A"));
    f.Project.SetCancelProgress(true);
    f.Run();
    EXPECT_EQ(f.Locs().size(), 1u);
}

TEST(SitemapRun, MalformedMaskEndsTheRunBeforeAnythingIsWritten) {
    test::RunFixture f;
    f.Page("a.html", HtmlPage("A"));
    f.Project.FileExclude() = {"[a"};
    EXPECT_THROW(f.Run(), Error);
    EXPECT_FALSE(std::filesystem::exists(f.XmlFile()));
}

TEST(SitemapRun, SecondRunReportsTheFirstRunsCount) {
    test::RunFixture f;
    f.Page("a.html", HtmlPage("A"));
    f.Page("b.html", HtmlPage("B"));
    f.Run();
    f.Run();
    // The empty include list lets the first run's sitemap.xml into the second run.
    EXPECT_EQ(f.Ui.Messages.back().Text, "3 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 2 URL.");
}

TEST(SitemapRun, UnreadablePageEndsTheRun) {
    VELDRIN_REQUIRE_UNPRIVILEGED();
    test::RunFixture f;
    auto page = f.Page("a.html", HtmlPage("A"));
    std::filesystem::permissions(page, std::filesystem::perms::none);
    EXPECT_THROW(f.Run(), Error);
    EXPECT_FALSE(std::filesystem::exists(f.XmlFile()));
}

class SitemapRunUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::WebServer::Available()) << "nginx or openssl missing (scripts/install-deps)";
        server = std::make_unique<test::WebServer>();
        f.Project.SetDomainURL(server->HttpUrl("/"));
        f.Project.SetCheckURL(true);
    }
    std::unique_ptr<test::WebServer> server;
    test::RunFixture f;
};

TEST_F(SitemapRunUrlTest, MissingPagesAreLeftOutAndListed) {
    f.Page("seite.html", HtmlPage("Da"));
    f.Page("nicht-hochgeladen.html", HtmlPage("Fehlt"));
    f.Page("sitemap.html", "<!-- www.veldrin.example/sitemap/ begin -->\r\n<!-- www.veldrin.example/sitemap/ end -->\r\n");
    f.Project.SetCreateHTML(true);
    f.Project.FileInclude() = {"*.html", "sitemap.xml"};
    f.Page("sitemap.xml", "old");
    test::TempDir programFolder;
    SetProgramFolder(programFolder.Folder());
    f.Run();
    auto log = SplitLines(test::ReadAll(programFolder.Path() / "error.log"));
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[4], server->HttpUrl("/nicht-hochgeladen.html"));
    // sitemap.html and sitemap.xml are rewritten by this run and count as found before they are uploaded.
    EXPECT_THAT(f.Locs(), ElementsAre(server->HttpUrl("/seite.html"), server->HttpUrl("/sitemap.html"),
                                      server->HttpUrl("/sitemap.xml")));
    ASSERT_EQ(f.Ui.Messages.size(), 2u);
    EXPECT_EQ(f.Ui.Messages[0].Text, "Ungültige URL(s), die Liste wird jetzt geöffnet");
    EXPECT_EQ(f.Ui.Messages[1].Text, "3 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 0 URL.");
    EXPECT_THAT(f.Progress, ::testing::Contains(ProgressEvent{"prüfe URL : " + server->HttpUrl("/seite.html"), -1, -1}));
    EXPECT_THAT(test::ReadAll(f.HtmlFile()), ::testing::Not(HasSubstr("Fehlt")));
}

} // namespace
} // namespace veldrin
