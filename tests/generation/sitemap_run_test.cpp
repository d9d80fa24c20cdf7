#include "base/Dates.h"
#include "base/Error.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "generation/MissingUrlReport.h"
#include "generation/UrlCheck.h"
#include "support/RunFixture.h"
#include "support/SlowServer.h"
#include "support/WebServer.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <chrono>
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

// The progress reports without the repeats a wait for a URL answer makes.
std::vector<ProgressEvent> WithoutRepeats(const std::vector<ProgressEvent>& events) {
    std::vector<ProgressEvent> result;
    for (const auto& e : events)
        if (result.empty() || !(result.back() == e) || e.Info.empty()) result.push_back(e);
    return result;
}

class SitemapRunSlowServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("no_proxy", "*", 1);
        if (!test::SlowServer::Available()) GTEST_SKIP() << "python3 not installed (scripts/install-deps)";
        server = std::make_unique<test::SlowServer>(0.0);
        f.Project.SetDomainURL(server->Url("/"));
        f.Project.SetCheckURL(true);
        SetProgramFolder(programFolder.Folder());
    }
    void TearDown() override { SetProgramFolder(savedProgramFolder); }
    std::string ErrorLog() const { return test::ReadAll(programFolder.Path() / "error.log"); }

    std::unique_ptr<test::SlowServer> server;
    test::RunFixture f;
    test::TempDir programFolder;
    std::string savedProgramFolder = ProgramFolder();
};

TEST_F(SitemapRunSlowServerTest, ParallelAnswersAreTakenInWalkOrder) {
    // Earlier pages answer later; one answers nothing at all.
    const char* names[] = {"a-600ms.html", "b-fehlt-400ms.html", "c-0ms.html", "d-fehlt-0ms.html",
                           "e-200ms.html", "f-stumm-0ms.html",   "g-0ms.html"};
    for (const char* name : names) f.Page(name, HtmlPage(name));
    f.Project.SetUrlCheckConnections(4);
    f.Run();
    EXPECT_THAT(f.Locs(), ElementsAre(server->Url("/a-600ms.html"), server->Url("/c-0ms.html"),
                                      server->Url("/e-200ms.html"), server->Url("/f-stumm-0ms.html"),
                                      server->Url("/g-0ms.html")));
    EXPECT_EQ(server->MostAtOnce(), 4);
    EXPECT_EQ(ErrorLog(), MissingUrlLog({server->Url("/b-fehlt-400ms.html"), server->Url("/d-fehlt-0ms.html")},
                                          {server->Url("/f-stumm-0ms.html")}));
    ASSERT_EQ(f.Ui.Messages.size(), 2u);
    EXPECT_EQ(f.Ui.Messages[0].Text, "Ungültige URL(s), die Liste wird jetzt geöffnet\r\n"
                                     "nicht geprüft: Server nicht erreichbar: 1 URL bleiben in den Sitemaps.");
    EXPECT_EQ(f.Ui.Messages[1].Text, "5 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 0 URL.");

    // Progress as with one check after the other.
    std::vector<ProgressEvent> expected = {{"Erstelle Dateiliste...", -1, -1},
                                           {"7 Dateien werden gefiltert...", -1, -1},
                                           {"7 gefilterte Dateien (von 7 gesamt)", -1, -1},
                                           {"", 0, 7}};
    for (int i = 0; i < 7; ++i) {
        expected.push_back({"prüfe URL : " + server->Url("/") + names[i], -1, -1});
        expected.push_back({"", -1, -1});
        if (i != 1 && i != 3) expected.push_back({"", i + 1, -1});
    }
    expected.push_back({"", 0, 0});
    EXPECT_EQ(WithoutRepeats(f.Progress), expected);
}

TEST_F(SitemapRunSlowServerTest, UnreachableServerFailsTheRunAndLeavesEveryFileAsItWas) {
    const std::string refused = "127.0.0.1:" + std::to_string(test::RefusedPort());
    const std::pair<std::string, std::string> cases[] = {
        {"http://" + refused + "/", "Der Server \"" + refused + "\" ist nicht erreichbar (keine Verbindung möglich)"},
        {"https://nirgendwo.invalid/", "Der Server \"nirgendwo.invalid\" ist nicht erreichbar (Servername nicht auflösbar)"},
    };
    f.Page("a.html", HtmlPage("A"));
    f.Page("b.html", HtmlPage("B"));
    f.Page("sitemap.xml", "alt");
    test::TempDir::WriteFile(programFolder.Path() / "error.log", "alte Liste");
    f.Project.SetLastUrlCount(5);
    for (const auto& [url, message] : cases) {
        f.Project.SetDomainURL(url);
        try {
            f.Run();
            ADD_FAILURE() << url << ": the run did not fail";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      message + ": keine URL wurde beantwortet.\r\n"
                                "Es wurde keine Sitemap geschrieben, die vorhandenen Dateien bleiben unverändert.");
        }
        EXPECT_EQ(test::ReadAll(f.XmlFile()), "alt");
        EXPECT_EQ(ErrorLog(), "alte Liste");
        EXPECT_EQ(f.Project.LastUrlCount(), 5);
    }
}

TEST_F(SitemapRunSlowServerTest, ServerThatNeverAnswersEndsTheRunAtTheSilenceLimit) {
    test::SilentServer silent;
    TUrlCheckSettings settings;
    settings.SilenceLimitSeconds = 1;
    TUrlChecker checker(settings);
    f.Project.SetUrlChecker(&checker);
    f.Project.SetDomainURL("http://127.0.0.1:" + std::to_string(silent.Port()) + "/");
    for (int i = 0; i < 40; ++i) f.Page("p" + std::to_string(i) + ".html", HtmlPage("P"));
    try {
        f.Run();
        FAIL() << "the run did not fail";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("ist nicht erreichbar (keine Antwort des Servers seit 1 s)"));
    }
    EXPECT_FALSE(std::filesystem::exists(f.XmlFile()));
}

TEST_F(SitemapRunSlowServerTest, CancelTakesEffectWhileEveryRequestHangs) {
    test::SilentServer silent;
    f.Project.SetDomainURL("http://127.0.0.1:" + std::to_string(silent.Port()) + "/");
    for (int i = 0; i < 20; ++i) f.Page("p" + std::to_string(i) + ".html", HtmlPage("P"));
    int waits = 0;
    f.Project.SetOnProgress([&](TSitemapProject& p, const std::string& info, int pos, int max) {
        f.Progress.push_back({info, pos, max});
        if (info.starts_with("prüfe URL") && ++waits == 3) p.SetCancelProgress(true);
    });
    auto start = std::chrono::steady_clock::now();
    try {
        f.Run();
        FAIL() << "the run was not cancelled";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Abbruch durch Benutzer");
    }
    // Generous bound: far below the 60 s a single request may take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(std::filesystem::exists(f.XmlFile()));
    EXPECT_EQ(f.Progress.back(), (ProgressEvent{"", 0, 0}));
}

} // namespace
} // namespace veldrin
