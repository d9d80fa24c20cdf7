// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ContentHash.h"
#include "base/Dates.h"
#include "base/Error.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "generation/MissingUrlReport.h"
#include "generation/SitemapParts.h"
#include "generation/SitemapRun.h"
#include "generation/UrlCheck.h"
#include "support/Platform.h"
#include "support/DeepFolders.h"
#include "support/RunFixture.h"
#include "support/SlowServer.h"
#include "support/SlowServerRun.h"
#include "support/StateHome.h"
#include "support/Watchdog.h"
#include "support/WebServer.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#endif
#include <tuple>
#include <unistd.h>

namespace veldrin {
namespace {

using test::HtmlPage;
using test::TProgressEvent;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// With no pages the run still writes a sitemap, reports zero URLs and replaces the stored count of
// the previous run with that zero.
TEST(SitemapRun, EmptyFolderWritesHeaderOnlyAndReportsZero) {
    test::TRunFixture f;
    // Seeding 7 lets the closing message show the previous run's count, and lets the test show
    // that the run overwrites it.
    f.Project.SetLastUrlCount(7);
    f.Run();
    std::string xml = f.ReadXml();
    // Four line breaks are the frame alone; each URL entry would add four more, as the
    // split-sitemap test counts.
    EXPECT_EQ(std::count(xml.begin(), xml.end(), '\n'), 4);
    // Events with -1 carry only text. The first empty event with 0 and 0 starts a bar of zero
    // files, and the last one clears it after the output.
    EXPECT_THAT(f.Progress, ElementsAre(TProgressEvent{"Erstelle Dateiliste...", -1, -1},
                                        TProgressEvent{"0 Dateien werden gefiltert...", -1, -1},
                                        TProgressEvent{"0 gefilterte Dateien (von 0 gesamt)", -1, -1},
                                        TProgressEvent{"", 0, 0},
                                        // a cancel is taken before the output and before its commit
                                        TProgressEvent{"", -1, -1}, TProgressEvent{"", -1, -1},
                                        TProgressEvent{"", 0, 0}));
    ASSERT_EQ(f.Ui.Messages.size(), 1u);
    // The message joins this run's count and the seeded previous count with CRLF.
    EXPECT_EQ(f.Ui.Messages[0].Text, "0 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 7 URL.");
    EXPECT_EQ(f.Ui.Messages[0].Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(f.Project.LastUrlCount(), 0);
}

// An index file stands for its folder. Non-ASCII letters are percent-encoded as UTF-8 bytes,
// spaces become %20, and '&' is escaped as &amp; inside the XML.
TEST(SitemapRun, MapsIndexPagesAndEncodesUrls) {
    test::TRunFixture f;
    f.Page("index.html", HtmlPage("Start"));
    f.Page("a/index.php", HtmlPage("A"));
    f.Page("a/liste.html", HtmlPage("Liste"));
    f.Page("über uns & mehr.html", HtmlPage("Ü"));
    // With "*.php" in the include masks, a/index.php is walked too, and like index.html it maps to
    // its folder.
    f.Project.FileInclude() = {"*.htm*", "*.php"};
    f.Run();
    // Root files come before the files of subfolders: the walk takes a folder's files before its
    // folders.
    EXPECT_THAT(f.Locs(), ElementsAre("https://www.example.org/", "https://www.example.org/%C3%BCber%20uns%20&amp;%20mehr.html",
                                      "https://www.example.org/a/", "https://www.example.org/a/liste.html"));
    EXPECT_EQ(f.Ui.Messages.back().Text, "4 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 0 URL.");
}

// An empty default filename leaves no index mask, so index.html keeps its own name in the URL.
TEST(SitemapRun, WithoutIndexMaskNoFileIsAFolderIndex) {
    test::TRunFixture f;
    f.Page("index.html", HtmlPage("Start"));
    f.Project.SetServerDefaultFilename("");
    f.Run();
    EXPECT_THAT(f.Locs(), ElementsAre("https://www.example.org/index.html"));
}

// xmllint checks the output against the sitemap schema from the fixtures; the file name with
// umlauts, '&' and angle brackets tests the escaping.
TEST(SitemapRun, ExampleOutputValidatesAgainstTheSitemapSchema) {
    VELDRIN_SKIP_ON_WINDOWS("'<' and '>' cannot stand in a Windows file name");
    test::TRunFixture f;
    f.Page("index.html", HtmlPage("Start"));
    f.Page("b/ä ö & <x>.html", HtmlPage("B"));
    f.Page("c/d.pdf", "%PDF-1.4");
    f.Project.SetDefaultPriority("0.5");
    f.Project.SetDefaultChangefreq("monthly");
    f.Run();
    // xmllint's own errors are dropped; on failure the XML is printed with the assertion, and
    // std::system returns 0 only when the document validates.
    std::string cmd = "xmllint --noout --schema '" VELDRIN_FIXTURES "/schemas/sitemap.xsd' '" + f.XmlFile() + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << f.ReadXml();
}

// A noindex page is left out of the sitemap, yet the progress bar still moves past it.
TEST(SitemapRun, NoindexPagesAreDroppedButAdvanceTheProgress) {
    test::TRunFixture f;
    f.Page("a.html", HtmlPage("A", R"(<meta name="robots" content="noindex,follow">)"));
    f.Page("b.html", HtmlPage("B"));
    f.Run();
    EXPECT_THAT(f.Locs(), ElementsAre("https://www.example.org/b.html"));
    // Positions 1 and 2 show that both files advanced the bar, the dropped one included.
    EXPECT_THAT(f.Progress, ::testing::Contains(TProgressEvent{"", 1, -1}));
    EXPECT_THAT(f.Progress, ::testing::Contains(TProgressEvent{"", 2, -1}));

    // A fresh fixture keeps the first run's outputs and settings out of the second case.
    test::TRunFixture g;
    g.Page("a.html", HtmlPage("A", R"(<meta name="robots" content="noindex,follow">)"));
    g.Project.SetExcludeNoIndexFiles(false);
    g.Run();
    EXPECT_THAT(g.Locs(), ElementsAre("https://www.example.org/a.html"));
}

TEST(SitemapRun, FileEntryReplacesDatesTitleAndAttributes) {
    test::TRunFixture f;
    f.Page("a.html", HtmlPage("A"));
    f.Project.SetDefaultPriority("0.5");
    f.Project.FileOptions().Add("A.HTML", "0.9", "", "2015-01-31", "");
    f.Run();
    // No changefreq line stands between lastmod and priority, so the entry's empty fields write
    // nothing.
    EXPECT_THAT(f.ReadXml(), HasSubstr("    <loc>https://www.example.org/a.html</loc>\r\n"
                                       "    <lastmod>2015-01-31</lastmod>\r\n"
                                       "    <priority>0.9</priority>\r\n  </url>"));
}

// The HTML sitemap that this run rewrites gets today as lastmod. The page list leaves out the
// sitemap itself but links a page of the same name in a subfolder.
TEST(SitemapRun, HtmlSitemapGetsTodayAndIsNotLinkedFromItself) {
    test::TRunFixture f;
    f.Page("sitemap.html", "<html><head><title>S</title></head>\r\n<!-- www.veldrin.example/sitemap/ begin -->\r\n"
                           "<!-- www.veldrin.example/sitemap/ end -->\r\n</html>\r\n");
    f.Page("sub/sitemap.html", HtmlPage("Unter"));
    f.Project.SetCreateHTML(true);
    f.Project.SetDateInHTML(true);
    f.Run();
    EXPECT_THAT(f.ReadXml(), HasSubstr("<loc>https://www.example.org/sitemap.html</loc>\r\n    <lastmod>" +
                                       TodayText() + "</lastmod>"));
    std::string html = test::ReadAll(f.HtmlFile());
    // The date in brackets comes from SetDateInHTML(true), which adds each listed page's date to
    // its link.
    EXPECT_THAT(html, HasSubstr("<a href=\"sub/sitemap.html\">Unter</a> (12.11.2016)<br />"));
    // No link leads to the page list's own file.
    EXPECT_THAT(html, ::testing::Not(HasSubstr("href=\"sitemap.html\"")));
}

// A template without the begin and end markers cannot take a page list: the run turns CreateHTML
// off, leaves the template untouched and still writes the XML.
TEST(SitemapRun, TemplateWithoutMarkersAnsweredOkWritesOnlyXml) {
    test::TRunFixture f;
    f.Page("sitemap.html", "<html>no markers</html>");
    f.Project.SetCreateHTML(true);
    f.Run();
    // The run itself switched the project's CreateHTML setting off.
    EXPECT_FALSE(f.Project.CreateHTML());
    EXPECT_EQ(test::ReadAll(f.HtmlFile()), "<html>no markers</html>");
    EXPECT_TRUE(std::filesystem::exists(f.XmlFile()));
}

// A cancel that arrives while the last file is handled ends the run by throwing; no sitemap is
// written and no closing message shown.
TEST(SitemapRun, CancelDuringTheLastFileWritesNothing) {
    test::TRunFixture f;
    f.Page("a.html", HtmlPage("A"));
    f.Page("b.html", HtmlPage("B"));
    // This handler replaces the fixture's own, so it records the events itself before it acts on
    // them.
    f.Project.SetOnProgress([&](TSitemapProject& p, const std::string& info, int pos, int max) {
        f.Progress.push_back({info, pos, max});
        // Position 2 is the advance past the second and last page.
        if (pos == 2) p.SetCancelProgress(true);
    });
    try {
        f.Run();
        FAIL() << "the run was not cancelled";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Abbruch durch Benutzer");
    }
    EXPECT_FALSE(std::filesystem::exists(f.XmlFile()));
    // Even a cancelled run sends the closing empty event that resets the progress bar.
    EXPECT_EQ(f.Progress.back(), (TProgressEvent{"", 0, 0}));
    EXPECT_TRUE(f.Ui.Messages.empty());
}

// A cancel flag set before the run starts does not stop it: the single page is still listed.
TEST(SitemapRun, CancelRequestBeforeTheRunHasNoEffect) {
    test::TRunFixture f;
    f.Page("a.html", HtmlPage("A"));
    f.Project.SetCancelProgress(true);
    f.Run();
    EXPECT_EQ(f.Locs().size(), 1u);
}

// "[a" opens a bracket expression that never closes; the run throws on it before any output
// exists.
TEST(SitemapRun, MalformedMaskEndsTheRunBeforeAnythingIsWritten) {
    test::TRunFixture f;
    f.Page("a.html", HtmlPage("A"));
    f.Project.FileExclude() = {"[a"};
    EXPECT_THROW(f.Run(), Error);
    EXPECT_FALSE(std::filesystem::exists(f.XmlFile()));
}

// The second run counts a.html, b.html and the first run's sitemap.xml, which makes 3, and reports
// the first run's 2 as the previous count.
TEST(SitemapRun, SecondRunReportsTheFirstRunsCount) {
    test::TRunFixture f;
    f.Page("a.html", HtmlPage("A"));
    f.Page("b.html", HtmlPage("B"));
    f.Run();
    f.Run();
    // The empty include list lets the first run's sitemap.xml into the second run.
    EXPECT_EQ(f.Ui.Messages.back().Text, "3 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 2 URL.");
}

TEST(SitemapRun, UnreadablePageEndsTheRun) {
    // A privileged user could read the page despite its permissions, so the test needs an
    // unprivileged one.
    VELDRIN_REQUIRE_UNPRIVILEGED();
    test::TRunFixture f;
    auto page = f.Page("a.html", HtmlPage("A"));
    // With no permissions at all the page cannot be read; the run must throw and write no sitemap.
    std::filesystem::permissions(page, std::filesystem::perms::none);
    EXPECT_THROW(f.Run(), Error);
    EXPECT_FALSE(std::filesystem::exists(f.XmlFile()));
}

// Each test runs against a local web server, and every listed page's URL is asked of it before it
// is listed.
class SitemapRunUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        VELDRIN_SKIP_ON_WINDOWS("the test web server is nginx as Debian installs it");
        ASSERT_TRUE(test::TWebServer::Available()) << "nginx or openssl missing (scripts/install-deps)";
        server = std::make_unique<test::TWebServer>();
        // Pointing the domain at the server's root makes every page URL a request to that server.
        f.Project.SetDomainURL(server->HttpUrl("/"));
        f.Project.SetCheckURL(true);
    }
    std::unique_ptr<test::TWebServer> server;
    test::TRunFixture f;
};

// A page that is missing on the server is left out of both sitemaps, written to error.log and
// counted in the closing message.
TEST_F(SitemapRunUrlTest, MissingPagesAreLeftOutAndListed) {
    f.Page("seite.html", HtmlPage("Da"));
    f.Page("nicht-hochgeladen.html", HtmlPage("Fehlt"));
    f.Page("sitemap.html", "<!-- www.veldrin.example/sitemap/ begin -->\r\n<!-- www.veldrin.example/sitemap/ end -->\r\n");
    f.Project.SetCreateHTML(true);
    f.Project.FileInclude() = {"*.html", "sitemap.xml"};
    // The include masks name sitemap.xml, so the old file is walked as a page; this run rewrites
    // it.
    f.Page("sitemap.xml", "old");
    test::TTempDir programFolder;
    // error.log is written into the program folder, which is pointed at a temporary folder here.
    SetProgramFolder(programFolder.Folder());
    f.Run();
    auto log = SplitLines(test::ReadAll(programFolder.Path() / "error.log"));
    // The log has five lines; only the last one, the missing URL, is checked here.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[4], server->HttpUrl("/nicht-hochgeladen.html"));
    // sitemap.html and sitemap.xml are rewritten by this run and count as found before they are uploaded.
    EXPECT_THAT(f.Locs(), ElementsAre(server->HttpUrl("/seite.html"), server->HttpUrl("/sitemap.html"),
                                      server->HttpUrl("/sitemap.xml")));
    ASSERT_EQ(f.Ui.Messages.size(), 2u);
    EXPECT_EQ(f.Ui.Messages[0].Text, "Ungültige URL(s), die Liste wird jetzt geöffnet");
    // The closing message adds a line that counts the page left out as missing.
    EXPECT_EQ(f.Ui.Messages[1].Text, "3 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 0 URL.\r\n"
                                      "Nicht aufgenommen: 1 nicht vorhanden");
    // Each check shows the URL it asks for as progress text.
    EXPECT_THAT(f.Progress, ::testing::Contains(TProgressEvent{"prüfe URL : " + server->HttpUrl("/seite.html"), -1, -1}));
    // The missing page's title never reaches the page list.
    EXPECT_THAT(test::ReadAll(f.HtmlFile()), ::testing::Not(HasSubstr("Fehlt")));
}

// The progress reports without the repeats a wait for a URL answer makes.
std::vector<TProgressEvent> WithoutRepeats(const std::vector<TProgressEvent>& events) {
    // A wait for an answer repeats the same text event. Equal events that follow each other are
    // kept once, except those with empty text, which all stay. Example: check A, check A, empty,
    // empty gives check A, empty, empty.
    std::vector<TProgressEvent> result;
    for (const auto& e : events)
        if (result.empty() || !(result.back() == e) || e.Info.empty()) result.push_back(e);
    return result;
}

using SitemapRunSlowServerTest = test::SlowServerRunTest;

// Four checks run at once, yet the sitemap keeps walk order. b and d are left out as missing; f
// gets no answer and stays listed, marked unchecked.
TEST_F(SitemapRunSlowServerTest, ParallelAnswersAreTakenInWalkOrder) {
    // Earlier pages answer later; one answers nothing at all.
    const char* names[] = {"a-600ms.html", "b-fehlt-400ms.html", "c-0ms.html", "d-fehlt-0ms.html",
                           "e-200ms.html", "f-stumm-0ms.html",   "g-0ms.html"};
    for (const char* name : names) f.Page(name, HtmlPage(name));
    // MostAtOnce of 4 shows that the requests really overlapped, up to the connection limit and no
    // further.
    f.Project.SetUrlCheckConnections(4);
    f.Run();
    EXPECT_THAT(f.Locs(), ElementsAre(server->Url("/a-600ms.html"), server->Url("/c-0ms.html"),
                                      server->Url("/e-200ms.html"), server->Url("/f-stumm-0ms.html"),
                                      server->Url("/g-0ms.html")));
    EXPECT_EQ(server->MostAtOnce(), 4);
    // The log lists the missing URLs apart from the unchecked one.
    EXPECT_EQ(ErrorLog(), MissingUrlLog({server->Url("/b-fehlt-400ms.html"), server->Url("/d-fehlt-0ms.html")},
                                          {server->Url("/f-stumm-0ms.html")}));
    ASSERT_EQ(f.Ui.Messages.size(), 2u);
    // The first message also reports the URL that stayed in the sitemaps unchecked.
    EXPECT_EQ(f.Ui.Messages[0].Text, "Ungültige URL(s), die Liste wird jetzt geöffnet\r\n"
                                     "nicht geprüft: Server nicht erreichbar: 1 URL bleiben in den Sitemaps.");
    EXPECT_EQ(f.Ui.Messages[1].Text, "5 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 0 URL.\r\n"
                                      "Nicht aufgenommen: 2 nicht vorhanden, 1 nicht geprüft (trotzdem aufgenommen)");
    // The reasons in walk order: the status of a missing page, why a listed one went unchecked.
    const std::vector<TLeftOutFile>& left = f.Project.LeftOutFiles();
    // One reason for each of the three pages, in walk order, whatever order the answers came in.
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].File, f.Site() + "b-fehlt-400ms.html");
    EXPECT_EQ(left[0].Url, server->Url("/b-fehlt-400ms.html"));
    EXPECT_EQ(left[0].Reason, TLeftOutReason::Missing);
    EXPECT_EQ(left[0].Detail, "404");
    EXPECT_EQ(left[1].Url, server->Url("/d-fehlt-0ms.html"));
    EXPECT_EQ(left[1].Reason, TLeftOutReason::Missing);
    EXPECT_EQ(left[2].Url, server->Url("/f-stumm-0ms.html"));
    EXPECT_EQ(left[2].Reason, TLeftOutReason::Unreachable);
    // An unreachable page keeps a non-empty detail that says why it went unchecked.
    EXPECT_FALSE(left[2].Detail.empty());

    // Progress as with one check after the other.
    std::vector<TProgressEvent> expected = {{"Erstelle Dateiliste...", -1, -1},
                                           {"7 Dateien werden gefiltert...", -1, -1},
                                           {"7 gefilterte Dateien (von 7 gesamt)", -1, -1},
                                           {"", 0, 7}};
    // Each file gets a check text and an empty event; only listed files then advance the bar.
    // Example: i = 0 adds position 1, while i = 1 and i = 3, the missing pages, add no advance,
    // and the unchecked f at i = 5 still adds 6.
    for (int i = 0; i < 7; ++i) {
        expected.push_back({"prüfe URL : " + server->Url("/") + names[i], -1, -1});
        expected.push_back({"", -1, -1});
        if (i != 1 && i != 3) expected.push_back({"", i + 1, -1});
    }
    // Before sitemap.xml and its commit, before error.log and its commit: a cancel is taken at each.
    expected.insert(expected.end(), 4, {"", -1, -1});
    expected.push_back({"", 0, 0});
    // The recorded progress is compared after collapsing the repeats that waiting for answers
    // adds.
    EXPECT_EQ(WithoutRepeats(f.Progress), expected);
}

// 300 pages go through two connections. The slow first page is answered only once every page was
// asked for, so the checks behind it must run on while it waits.
TEST_F(SitemapRunSlowServerTest, OneSlowPageDoesNotHoldUpTheChecksBehindIt) {
    // The first page is answered only after the server was asked for every page (else 404 after 10 s): while the
    // run waits for it, the checks of the pages behind it must go on, far beyond the connections' usual lead.
    constexpr int kPages = 300;
    // The slow page's name starts with "a-", so the walk takes it before every "p…" page, and it
    // carries the page count.
    const std::string slow = "a-wartet-" + std::to_string(kPages) + ".html";
    f.Page(slow, HtmlPage("A"));
    for (int i = 1; i < kPages; ++i) f.Page("p" + std::to_string(i) + ".html", HtmlPage("P"));
    f.Project.SetUrlCheckConnections(2);
    f.Run();
    const std::vector<std::string> locs = f.Locs();
    // Every page is listed, the slow one first, so waiting for it neither dropped it nor broke
    // walk order.
    ASSERT_EQ(locs.size(), static_cast<size_t>(kPages));
    EXPECT_EQ(locs.front(), server->Url("/" + slow));
    // No error.log means no page was left out as missing.
    EXPECT_FALSE(std::filesystem::exists(programFolder.Path() / "error.log"));
}

// When no URL is answered at all, the run fails and sitemap.xml, error.log and the stored URL
// count stay as they were, for a refused port and for a name that does not resolve.
TEST_F(SitemapRunSlowServerTest, UnreachableServerFailsTheRunAndLeavesEveryFileAsItWas) {
    const std::string refused = "127.0.0.1:" + std::to_string(test::RefusedPort());
    const std::pair<std::string, std::string> cases[] = {
        {"http://" + refused + "/", "Der Server \"" + refused + "\" ist nicht erreichbar (keine Verbindung möglich)"},
        {"https://nirgendwo.invalid/", "Der Server \"nirgendwo.invalid\" ist nicht erreichbar (Servername nicht auflösbar)"},
    };
    f.Page("a.html", HtmlPage("A"));
    f.Page("b.html", HtmlPage("B"));
    f.Page("sitemap.xml", "alt");
    // An old error.log and an old sitemap are seeded so the test can show that both survive.
    test::TTempDir::WriteFile(programFolder.Path() / "error.log", "alte Liste");
    f.Project.SetLastUrlCount(5);
    // Both cases share one fixture, so the second also shows that the first failure left the files
    // unchanged.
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

// A server that accepts connections and never answers ends the run once nothing arrives within the
// silence limit, here one second.
TEST_F(SitemapRunSlowServerTest, ServerThatNeverAnswersEndsTheRunAtTheSilenceLimit) {
    test::TSilentServer silent;
    TUrlCheckSettings settings;
    settings.SilenceLimitSeconds = 1;
    // The checker is built from settings with a one-second silence limit and handed to the
    // project; it lives until the end of the test, after the run.
    TUrlChecker checker(settings);
    f.Project.SetUrlChecker(&checker);
    f.Project.SetDomainURL("http://127.0.0.1:" + std::to_string(silent.Port()) + "/");
    for (int i = 0; i < 40; ++i) f.Page("p" + std::to_string(i) + ".html", HtmlPage("P"));
    try {
        f.Run();
        FAIL() << "the run did not fail";
    } catch (const Error& e) {
        // The error names the limit of 1 s, so the run used the checker passed in.
        EXPECT_THAT(e.what(), HasSubstr("ist nicht erreichbar (keine Antwort des Servers seit 1 s)"));
    }
    EXPECT_FALSE(std::filesystem::exists(f.XmlFile()));
}

// Every request hangs, yet a cancel must end the run within seconds, without waiting for the
// requests to time out.
TEST_F(SitemapRunSlowServerTest, CancelTakesEffectWhileEveryRequestHangs) {
    test::TSilentServer silent;
    f.Project.SetDomainURL("http://127.0.0.1:" + std::to_string(silent.Port()) + "/");
    for (int i = 0; i < 20; ++i) f.Page("p" + std::to_string(i) + ".html", HtmlPage("P"));
    int waits = 0;
    f.Project.SetOnProgress([&](TSitemapProject& p, const std::string& info, int pos, int max) {
        f.Progress.push_back({info, pos, max});
        // Only check texts are counted; the third one sets the cancel flag.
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
    EXPECT_EQ(f.Progress.back(), (TProgressEvent{"", 0, 0}));
}

// index.htm and index.html both give the folder URL; it is asked once, logged once, and, being
// missing on the server, not listed.
TEST_F(SitemapRunUrlTest, AUrlOfTwoFilesIsCheckedAndListedOnce) {
    f.Page("neu/index.htm", HtmlPage("Neu"));
    f.Page("neu/index.html", HtmlPage("Neu auch"));
    test::TTempDir programFolder;
    SetProgramFolder(programFolder.Folder());
    f.Run();
    const std::string url = server->HttpUrl("/neu/");
    // Exactly one check text for the shared URL means a single request was made.
    EXPECT_EQ(std::count(f.Progress.begin(), f.Progress.end(), TProgressEvent{"prüfe URL : " + url, -1, -1}), 1);
    const std::string log = test::ReadAll(programFolder.Path() / "error.log");
    EXPECT_NE(log.find(url), std::string::npos);
    // The first and last places of the URL in the log match, so the log holds it once.
    EXPECT_EQ(log.find(url), log.rfind(url));
    EXPECT_TRUE(f.Locs().empty());
}


// --- what a site must never publish, and one URL per entry ---------------------------------------

const std::string kTemplate = "<html>\r\n<!-- www.veldrin.example/sitemap/ begin -->\r\n"
                              "<!-- www.veldrin.example/sitemap/ end -->\r\n</html>\r\n";

// The page list between the markers, one line per element.
std::vector<std::string> PageList(const test::TRunFixture& f) {
    std::string html = test::ReadAll(f.HtmlFile());
    // Skipping 11 characters passes "begin -->\r\n": 5 letters, a space, 3 characters of "-->" and
    // CRLF.
    size_t begin = html.find("begin -->\r\n") + 11, end = html.find("\r\n<!-- www.veldrin.example/sitemap/ end");
    return SplitLines(html.substr(begin, end - begin));
}

// File names used as link text are escaped as text, while a page's title is already HTML and is
// copied as it stands.
TEST(SitemapRun, FileNamesAsLinkTextAreTextTitlesStayMarkup) {
    VELDRIN_SKIP_ON_WINDOWS("'<' and '>' cannot stand in a Windows file name");
    test::TRunFixture f;
    f.Page("sitemap.html", kTemplate);
    f.Page("<img src=x onerror=alert(1)>.pdf", "%PDF");
    f.Page("r&d/a.html", HtmlPage("Preise &amp; Zahlen &lt;2016&gt;"));
    f.Page("r&d/ohne titel.html", "<html><head></head></html>");
    f.Project.SetCreateHTML(true);
    f.Run();
    // The name with angle brackets is percent-encoded in href and escaped as &lt; and &gt; in the
    // text. The folder heading capitalises its first letter. A page without a title is shown by
    // its file name.
    EXPECT_EQ(PageList(f), (std::vector<std::string>{
                               "<p>", "<a href=\"%3Cimg%20src=x%20onerror=alert(1)%3E.pdf\">&lt;img src=x onerror=alert(1)&gt;.pdf</a><br />",
                               "</p>", "<h2><br />R&amp;d</h2>", "<p>",
                               "<a href=\"r&amp;d/a.html\">Preise &amp; Zahlen &lt;2016&gt;</a><br />",
                               "<a href=\"r&amp;d/ohne%20titel.html\">ohne titel.html</a><br />", "</p>"}));
}

// Files that give the same URL are listed once, as the first of them in walk order; each later one
// counts as a duplicate.
TEST(SitemapRun, TwoFilesOfOneUrlGiveOneEntryTheFirstInWalkOrder) {
    test::TRunFixture f;
    f.Page("sitemap.html", kTemplate);
    f.Page("index.html", HtmlPage("Start"));
    // index.xml also gives the root URL; with a/Index.html it makes the two duplicates of the
    // closing message.
    f.Page("index.xml", "<rss/>");
    f.Page("a/Index.html", HtmlPage("Groß"));  // the index mask compares letters without case
    f.Page("a/index.htm", HtmlPage("Klein"));
    f.Page("a/seite.html", HtmlPage("Seite"));
    f.Project.SetCreateHTML(true);
    f.Run();
    EXPECT_THAT(f.Locs(), ElementsAre("https://www.example.org/", "https://www.example.org/sitemap.html",
                                      "https://www.example.org/a/", "https://www.example.org/a/seite.html"));
    // The entry for a/ shows "Klein", so index.htm came before Index.html in the walk.
    EXPECT_THAT(PageList(f), ElementsAre("<p>", "<a href=\"./\">Start</a><br />", "</p>", "<h2><br />A</h2>", "<p>",
                                         "<a href=\"a/\">Klein</a><br />", "<a href=\"a/seite.html\">Seite</a><br />",
                                         "</p>"));
    EXPECT_EQ(f.Ui.Messages.back().Text, "4 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 0 URL.\r\n"
                                           "Nicht aufgenommen: 2 doppelte URL");
}

#ifndef _WIN32
// Outside Windows, a backslash is an ordinary character of a file name; it is percent-encoded as
// %5C and never splits the path.
TEST(SitemapRun, ABackslashIsPartOfTheFileName) {
    test::TRunFixture f;
    f.Page("sitemap.html", kTemplate);
    f.Page("a\\b.html", HtmlPage("AB"));
    // The whole name d\index.html is no index file, so its URL keeps the name and does not become
    // the folder c/.
    f.Page("c/d\\index.html", HtmlPage("D"));
    f.Project.SetCreateHTML(true);
    f.Project.FileOptions().Add("a\\b.html", "0.9", "", "", "");  // stored paths keep '\' as separator
    f.Run();
    EXPECT_THAT(f.Locs(), ElementsAre("https://www.example.org/a%5Cb.html", "https://www.example.org/sitemap.html",
                                      "https://www.example.org/c/d%5Cindex.html"));
    // The priority 0.9 shows that the stored entry with a backslash matched the root file
    // a\b.html.
    EXPECT_THAT(f.ReadXml(), HasSubstr("a%5Cb.html</loc>\r\n    <lastmod>2016-11-12</lastmod>\r\n    <priority>0.9</priority>"));
    EXPECT_THAT(PageList(f), ElementsAre("<p>", "<a href=\"a%5Cb.html\">AB</a><br />", "</p>", "<h2><br />C</h2>", "<p>",
                                         "<a href=\"c/d%5Cindex.html\">D</a><br />", "</p>"));
}
#else
TEST(SitemapRun, ABackslashIsPartOfTheFileName) {
    GTEST_SKIP() << "not on Windows: a backslash separates folders there";
}
#endif

#ifndef _WIN32
// A file link and a folder link that lead out of the site are skipped, and nothing from behind
// them reaches either output.
TEST(SitemapRun, LinksLeadingOutOfTheSiteReachNoOutput) {
    test::TRunFixture f;
    test::TTempDir outside;
    outside.Write("geheim.html", HtmlPage("Geheim"));
    outside.Write("intern/daten.html", HtmlPage("Daten"));
    f.Page("sitemap.html", kTemplate);
    f.Page("a.html", HtmlPage("A"));
    std::filesystem::create_symlink(outside.Path() / "geheim.html", f.Site() + "geheim.html");
    std::filesystem::create_directory_symlink(outside.Path() / "intern", f.Site() + "intern");
    f.Project.SetCreateHTML(true);
    f.Run();
    EXPECT_THAT(f.Locs(), ElementsAre("https://www.example.org/a.html", "https://www.example.org/sitemap.html"));
    // "eheim" catches both the title and the file name, whichever way the first letter is written.
    EXPECT_THAT(test::ReadAll(f.HtmlFile()), ::testing::Not(HasSubstr("eheim")));
    // Both links count as skipped, while the closing message counts only the file link.
    EXPECT_EQ(f.Project.SkippedLinkCount(), 2);
    EXPECT_EQ(f.Ui.Messages.back().Text, "2 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 0 URL.\r\n"
                                           "Nicht aufgenommen: 1 Verknüpfung nach außen");
}
#else
TEST(SitemapRun, LinksLeadingOutOfTheSiteReachNoOutput) {
    GTEST_SKIP() << "not on Windows: symbolic links: wine cannot make them, and Windows only with a privilege";
}
#endif

// Whether a temporary file of the output `name` stands in the site folder: its write is just before the commit.
bool Committing(const test::TRunFixture& f, const std::string& name) {
    // rfind with position 0 checks for a prefix: a hidden temporary file named after the output
    // stands in the site.
    for (const auto& entry : std::filesystem::directory_iterator(f.Site()))
        if (entry.path().filename().string().rfind("." + name + ".veldrin-", 0) == 0) return true;
    return false;
}

// The names are sorted, so that two listings taken at different times compare equal when nothing
// changed.
std::vector<std::string> SiteNames(const test::TRunFixture& f) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(f.Site())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A cancel during an output's write drops that file whole. Outputs committed before it stay, and
// no temporary file is left behind.
TEST(SitemapRun, ACancelWhileTheOutputsAreWrittenCommitsNothingMore) {
    for (const std::string at : {"sitemap.xml", "sitemap.html"}) {
        SCOPED_TRACE(at);
        test::TRunFixture f;
        f.Page("a.html", HtmlPage("A"));
        f.Page("sitemap.xml", "voriger Stand");
        f.Page("sitemap.html", kTemplate);
        f.Project.SetCreateHTML(true);
        f.Project.SetOnProgress([&](TSitemapProject& p, const std::string&, int, int) {
            // The handler sees every progress event; the first one seen while the temporary file
            // exists requests the cancel.
            if (Committing(f, at)) p.SetCancelProgress(true);
        });
        try {
            f.Run();
            ADD_FAILURE() << "the run was not cancelled";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Abbruch durch Benutzer");
        }
        // The file being written is abandoned whole; what was committed before stays.
        if (at == "sitemap.xml")
            EXPECT_EQ(f.ReadXml(), "voriger Stand");
        else
            EXPECT_THAT(f.ReadXml(), HasSubstr("<loc>https://www.example.org/a.html</loc>"));
        // The HTML output is never committed in either case, so the template stays.
        EXPECT_EQ(test::ReadAll(f.HtmlFile()), kTemplate);
        // Only the three original names remain: no temporary file outlives the cancel.
        EXPECT_THAT(SiteNames(f), ElementsAre("a.html", "sitemap.html", "sitemap.xml"));
        EXPECT_TRUE(f.Ui.Messages.empty());   // no closing message
    }
}

#ifndef _WIN32
// sitemap.xml is written only when it is a regular file or a link to one inside the site. Every
// other kind of entry makes the run fail and leaves everything, inside the site and outside,
// untouched.
TEST(SitemapRun, TheSitemapIsWrittenOnlyToARegularFileInTheSite) {
    // The watchdog ends the test after 60 seconds, so a run stuck on opening a FIFO fails instead
    // of hanging.
    test::TWatchdog watchdog(60);   // a FIFO must never make the run wait
    const std::string leadsOut = "Sie ist eine symbolische Verknüpfung, die aus ihrem Verzeichnis hinausführt.";
    const std::pair<std::string, std::string> cases[] = {
        {"Verknüpfung nach innen", ""},
        {"Verknüpfung nach außen", leadsOut},
        {"Verknüpfung auf ein Gerät draußen", leadsOut},
        {"Verknüpfung ins Leere", "Sie ist eine symbolische Verknüpfung, deren Ziel nicht existiert."},
        {"FIFO", "Es ist keine reguläre Datei."},
        {"Socket", "Es ist keine reguläre Datei."},
        {"Ordner", "Es handelt sich um ein Verzeichnis."},
    };
    for (const auto& [kind, reason] : cases) {
        SCOPED_TRACE(kind);
        test::TRunFixture f;
        test::TTempDir outside;
        // A file outside the site whose content must stay as written.
        const std::string outsideFile = outside.Write("authorized_keys", "ssh-ed25519 AAAA").string();
        f.Page("a.html", HtmlPage("A"));
        f.Page("unten/karte.xml", "alt");
        const std::string xml = f.XmlFile();
        // The outside FIFO is made in every case, so the outside folder always holds two entries.
        ASSERT_EQ(::mkfifo((outside.Path() / "rohr").c_str(), 0600), 0);
        int socketFd = -1;
        // A link that stays inside the site is written through: the link remains and its target
        // gets the sitemap.
        if (kind == "Verknüpfung nach innen") std::filesystem::create_symlink("unten/karte.xml", xml);
        if (kind == "Verknüpfung nach außen") std::filesystem::create_symlink(outsideFile, xml);
        // A FIFO stands for a device such as /dev/null, which the test must not risk.
        if (kind == "Verknüpfung auf ein Gerät draußen") std::filesystem::create_symlink(outside.Path() / "rohr", xml);
        if (kind == "Verknüpfung ins Leere") std::filesystem::create_symlink("unten/fehlt.xml", xml);
        if (kind == "FIFO") {
            ASSERT_EQ(::mkfifo(xml.c_str(), 0600), 0);
        }
        if (kind == "Socket") {
            // Binding a Unix socket to the sitemap's path leaves a socket file there.
            socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // sun_path is of fixed size; a longer path would not fit, and the zeroed address keeps
            // the copied path NUL-terminated.
            ASSERT_LT(xml.size(), sizeof address.sun_path);
            xml.copy(address.sun_path, xml.size());
            ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        }
        if (kind == "Ordner") std::filesystem::create_directory(xml);
        // The site's names before the run, to show that the run adds, removes and replaces
        // nothing.
        const std::vector<std::string> before = SiteNames(f);
        try {
            f.Run();
            // Only the inside link has an empty reason, so reaching this line in any other case
            // fails the test.
            EXPECT_EQ(reason, "") << "written";
            EXPECT_TRUE(std::filesystem::is_symlink(xml));
            EXPECT_THAT(test::ReadAll(f.Site() + "unten/karte.xml"), HasSubstr("<loc>https://www.example.org/a.html</loc>"));
        } catch (const Error& e) {
            // The error names the path and says why it cannot be written.
            EXPECT_EQ(std::string(e.what()), "Datei \"" + xml + "\" kann nicht erstellt werden. " + reason);
            EXPECT_TRUE(f.Ui.Messages.empty());
        }
        // Only the descriptor is closed; the socket file was already in the listing taken before
        // the run.
        if (socketFd >= 0) ::close(socketFd);
        // A failed or a written run both leave the same names in the site.
        EXPECT_EQ(SiteNames(f), before);
        EXPECT_EQ(test::ReadAll(outsideFile), "ssh-ed25519 AAAA");
        // Two entries, the key file and the FIFO: nothing was created outside the site.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside.Path()), {}), 2);
        EXPECT_TRUE(std::filesystem::is_fifo(outside.Path() / "rohr"));
    }
}
#else
TEST(SitemapRun, TheSitemapIsWrittenOnlyToARegularFileInTheSite) {
    GTEST_SKIP() << "not on Windows: symbolic links, FIFOs and sockets";
}
#endif

// A page whose full path is longer than the system limit is still listed and linked.
TEST(SitemapRun, PagesBelowThePathLimitAreListed) {
    test::TRunFixture f;
    const std::string page = test::MakeDeepFile(f.Site(), test::kDeepLevels, "tief.html", HtmlPage("Tief"));
    // The precondition of the test: site path plus the page's path really exceed the limit.
    ASSERT_GT(f.Site().size() + page.size(), test::kSystemPathLimit);
    f.Page("sitemap.html", kTemplate);
    f.Project.SetCreateHTML(true);
    f.Run();
    EXPECT_THAT(f.Locs(), ElementsAre("https://www.example.org/sitemap.html", "https://www.example.org/" + page));
    EXPECT_THAT(test::ReadAll(f.HtmlFile()), HasSubstr("\">Tief</a><br />"));
    // The deep tree is removed by its own helper before the fixture cleans up.
    test::RemoveDeepFolders(f.Site());
}

// 50001 URLs are one more than a sitemap file may hold, so sitemap.xml becomes an index of two
// parts, each valid against its schema.
TEST(SitemapRun, AboveFiftyThousandUrlsTheSitemapIsAValidIndex) {
    VELDRIN_SKIP_ON_WINDOWS("fifty thousand files outlast the test's time limit under wine; the splitting itself is the same on every system");
    test::TStateHome state;
    test::TRunFixture f;
    const std::string folder = f.Site() + "viele/";
    std::filesystem::create_directory(folder);
    // Empty files would be left out, so the run is told to keep them.
    for (int i = 0; i < 50001; ++i) test::TTempDir::WriteFile(folder + std::to_string(i) + ".txt", "");
    f.Project.SetExcludeEmptyFiles(false);
    f.Run();
    std::string index = f.ReadXml();
    EXPECT_THAT(index, HasSubstr("<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\r\n"));
    EXPECT_THAT(index, HasSubstr("  <sitemap>\r\n    <loc>https://www.example.org/sitemap-1.xml</loc>\r\n    <lastmod>"));
    EXPECT_THAT(index, HasSubstr("<loc>https://www.example.org/sitemap-2.xml</loc>"));
    // 50001 URLs need exactly two parts; no third one exists.
    EXPECT_THAT(index, ::testing::Not(HasSubstr("sitemap-3.xml")));
    const std::string schemas = VELDRIN_FIXTURES "/schemas/";
    EXPECT_EQ(std::system(("xmllint --noout --schema '" + schemas + "siteindex.xsd' '" + f.XmlFile() + "' 2>/dev/null").c_str()), 0);
    for (const char* part : {"sitemap-1.xml", "sitemap-2.xml"})
        EXPECT_EQ(std::system(("xmllint --noout --schema '" + schemas + "sitemap.xsd' '" + f.Site() + part + "' 2>/dev/null").c_str()), 0)
            << part;
    const std::string second = test::ReadAll(f.Site() + "sitemap-2.xml");
    // The second part holds the one URL left over: four frame lines and four for that URL.
    EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 4 + 4);  // frame and the one URL left over
    EXPECT_EQ(f.Ui.Messages.back().Text, "50001 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 0 URL.");
}

// --- the parts of a split sitemap ---------------------------------------------------------------

// Runs the project of f with sitemap files of at most two URLs each.
void RunSplit(test::TRunFixture& f) {
    // The limits allow two URLs per file, so three pages already make a split sitemap.
    TSitemapRun run(f.Project, f.XmlFile(), f.HtmlFile(), {2, 1u << 20});
    run.Execute();
}

// The loc values of sitemap-1.xml, sitemap-2.xml, … in order.
std::vector<std::string> PartLocs(const test::TRunFixture& f) {
    std::vector<std::string> locs;
    static const std::regex loc("<loc>([^<]*)</loc>");
    // The parts are read from sitemap-1.xml on; the loop stops at the first number with no file.
    for (int n = 1; std::filesystem::exists(f.Site() + "sitemap-" + std::to_string(n) + ".xml"); ++n) {
        const std::string xml = test::ReadAll(f.Site() + "sitemap-" + std::to_string(n) + ".xml");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), loc); it != std::sregex_iterator(); ++it)
            locs.push_back((*it)[1]);
    }
    return locs;
}

// The parts a run writes are never listed as pages, yet a numbered file of the user's is; it is
// listed and left untouched.
TEST(SitemapRun, PartsOfASplitSitemapAreNoPagesTheUsersNumberedFilesAre) {
    test::TStateHome state;
    test::TRunFixture f;
    for (const char* name : {"a.html", "b.html", "c.html"}) f.Page(name, HtmlPage(name));
    f.Page("sitemap-7.xml", "<urlset/>");
    f.Project.FileInclude() = {"*.htm*", "*.xml"};
    RunSplit(f);
    // The second run walks the first run's parts and index; only the index, sitemap.xml, is
    // listed.
    RunSplit(f);
    // Five URLs in parts of two make three part files, and none of them is a page.
    EXPECT_THAT(PartLocs(f), ElementsAre("https://www.example.org/a.html", "https://www.example.org/b.html",
                                         "https://www.example.org/c.html", "https://www.example.org/sitemap-7.xml",
                                         "https://www.example.org/sitemap.xml"));
    EXPECT_EQ(test::ReadAll(f.Site() + "sitemap-7.xml"), "<urlset/>");
    // No question was asked, so the run's own parts were replaced without asking.
    EXPECT_TRUE(f.Ui.Questions.empty());
}

TEST(SitemapRun, APartLeftByAKilledRunIsRemovedByTheNextRun) {
    test::TStateHome state;
    test::TRunFixture f;
    for (const char* name : {"a.html", "b.html", "c.html"}) f.Page(name, HtmlPage(name));
    RunSplit(f);
    // A run killed after it wrote its third part and before the index: recorded, there, named by no index.
    const std::string orphan = test::ReadAll(f.Site() + "sitemap-1.xml");
    // The record holds the part's name with the size and FNV-1a hash of its content, and the file
    // is written with exactly that content.
    TPartRecord(f.XmlFile()).Begin({{"sitemap-3.xml", orphan.size(), Fnv1a64(orphan)}});
    f.Page("sitemap-3.xml", orphan);
    // The mask lets the parts into the walk, so an orphan that was not removed would show up as a
    // page.
    f.Project.FileInclude() = {"*.htm*", "sitemap-*.xml"};
    RunSplit(f);
    // The orphan is deleted and does not reach the page list.
    EXPECT_FALSE(std::filesystem::exists(f.Site() + "sitemap-3.xml"));
    EXPECT_THAT(PartLocs(f), ElementsAre("https://www.example.org/a.html", "https://www.example.org/b.html",
                                         "https://www.example.org/c.html"));
    EXPECT_TRUE(f.Ui.Questions.empty());
}

// A numbered file that is not one of the run's parts must not be replaced unasked; declining
// leaves every file as it was.
TEST(SitemapRun, DeclinedReplacingOfTheUsersNumberedFileWritesNothing) {
    test::TStateHome state;
    test::TRunFixture f;
    for (const char* name : {"a.html", "b.html", "c.html"}) f.Page(name, HtmlPage(name));
    f.Page("sitemap-2.xml", "eigene");
    f.Page("sitemap.html", kTemplate);
    f.Project.FileInclude() = {"*.htm*"};
    f.Project.SetCreateHTML(true);
    // The queued No answers the overwrite question.
    f.Ui.Answer(mrNo);
    try {
        RunSplit(f);
        FAIL() << "declined, yet written";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), kUserAbortText);
    }
    ASSERT_EQ(f.Ui.Questions.size(), 1u);
    // The question names the user's file in the platform's path notation.
    EXPECT_EQ(f.Ui.Questions[0].Text, "Überschreiben?\r\n" + test::NativePath(f.Site() + "sitemap-2.xml"));
    EXPECT_EQ(test::ReadAll(f.Site() + "sitemap-2.xml"), "eigene");
    EXPECT_EQ(test::ReadAll(f.HtmlFile()), kTemplate);
    EXPECT_FALSE(std::filesystem::exists(f.XmlFile()));
    // Neither the index nor a first part was written before the question was declined.
    EXPECT_FALSE(std::filesystem::exists(f.Site() + "sitemap-1.xml"));
}

// --- URLs without ".html" --------------------------------------------------------------------------------

TEST(SitemapRun, CleanUrlsDropAFinalHtmlInTheSitemapAndThePageList) {
    test::TRunFixture f;
    f.Page("sitemap.html", kTemplate);
    struct TCase {
        const char* file;
        const char* url;   // after https://www.example.org/
    };
    // Each case pairs a file with its expected URL after the site root.
    const TCase cases[] = {
        {"index.html", ""},                  // an index file still gives its folder
        {"a/.html", "a/.html"},              // no name would be left
        {"a/b.html", "a/b"},
        {"a/c.htm", "a/c.htm"},              // only ".html"
        {"a/D.HTML", "a/D.HTML"},            // the server adds ".html" as written
        {"a/e.html.html", "a/e.html"},       // one extension only
        {"a/f.php", "a/f.php"},
        {"a/index.html", "a/"},
        {"a/über uns.html", "a/%C3%BCber%20uns"},
        {"x.html/index.html", "x.html/"},    // a folder's name keeps its dot
        {"x.html/y.html", "x.html/y"},
    };
    for (const TCase& c : cases) f.Page(c.file, HtmlPage(c.file));
    f.Project.SetCreateHTML(true);
    f.Project.SetCleanUrls(true);
    f.Run();
    std::vector<std::string> expected;
    for (const TCase& c : cases) expected.push_back(std::string("https://www.example.org/") + c.url);
    // sitemap.html is a root file and so comes right after index.html, before the folders.
    expected.insert(expected.begin() + 1, "https://www.example.org/sitemap");   // walk order: files, then folders
    EXPECT_EQ(f.Locs(), expected);
    // The page list links the same paths.
    EXPECT_THAT(PageList(f), ElementsAre("<p>", "<a href=\"./\">index.html</a><br />", "</p>", "<h2><br />A</h2>",
                                         "<p>", "<a href=\"a/.html\">a/.html</a><br />",
                                         "<a href=\"a/b\">a/b.html</a><br />", "<a href=\"a/c.htm\">a/c.htm</a><br />",
                                         "<a href=\"a/D.HTML\">a/D.HTML</a><br />",
                                         "<a href=\"a/e.html\">a/e.html.html</a><br />",
                                         "<a href=\"a/f.php\">a/f.php</a><br />", "<a href=\"a/\">a/index.html</a><br />",
                                         "<a href=\"a/%C3%BCber%20uns\">a/&#252;ber uns.html</a><br />", "</p>",
                                         "<h2><br />X.html</h2>", "<p>", "<a href=\"x.html/\">x.html/index.html</a><br />",
                                         "<a href=\"x.html/y\">x.html/y.html</a><br />", "</p>"));
}

// With clean URLs, a file named "preise" and preise.html both give the URL preise; the first in
// walk order is listed and the other counts as a duplicate.
TEST(SitemapRun, CleanUrlsMakeAPageAndAFileOfItsNameOneUrlTheFirstInWalkOrder) {
    test::TRunFixture f;
    f.Page("preise", "Preisliste");
    f.Page("preise.html", HtmlPage("Preise"));
    // "*" lets in the file without an extension.
    f.Project.FileInclude() = {"*"};
    f.Project.SetCleanUrls(true);
    f.Run();
    EXPECT_THAT(f.Locs(), ElementsAre("https://www.example.org/preise"));
    EXPECT_EQ(f.Ui.Messages.back().Text,
              "1 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 0 URL.\r\nNicht aufgenommen: 1 doppelte URL");
}

// With clean URLs, the URLs without ".html" are the ones asked of the server.
TEST_F(SitemapRunUrlTest, CleanUrlsAreTheUrlsThatAreChecked) {
    test::TTempDir::WriteFile(server->SiteRoot() / "seite", HtmlPage("Da"));
    f.Page("seite.html", HtmlPage("Da"));
    f.Page("fehlt.html", HtmlPage("Fehlt"));
    f.Project.SetCleanUrls(true);
    test::TTempDir programFolder;
    SetProgramFolder(programFolder.Folder());
    // The count before the run lets only this run's two requests be read.
    const size_t before = server->RequestCount();
    f.Run();
    EXPECT_THAT(f.Locs(), ElementsAre(server->HttpUrl("/seite")));
    EXPECT_EQ(SplitLines(test::ReadAll(programFolder.Path() / "error.log")).back(), server->HttpUrl("/fehlt"));
    std::vector<std::string> asked;
    for (const test::TLoggedRequest& r : server->Requests(before, 2)) asked.push_back(r.Uri);
    // The checks may be made in any order, so the URIs are sorted before the comparison.
    std::sort(asked.begin(), asked.end());
    EXPECT_THAT(asked, ElementsAre("/fehlt", "/seite"));
}

// Every file that passed the masks but is not listed gets its reason, in walk order, whether the walk, the
// filter or the page decided it; files the masks left out get none.
TEST(SitemapRun, EveryFileLeftOutKeepsOneReasonInWalkOrder) {
    VELDRIN_SKIP_ON_WINDOWS("symbolic links: wine cannot make them, and Windows only with a privilege");
    test::TRunFixture f;
    test::TTempDir outside;
    outside.Write("draussen.html", HtmlPage("Draußen"));
    f.Page("a.html", HtmlPage("A"));
    // b.txt is empty, yet the masks exclude it first, so it gets no reason.
    f.Page("b.txt", "");                                  // empty, but the masks leave it out first
    f.Page("leer.html", "");
    f.Page("noindex.html", HtmlPage("N", R"(<meta name="robots" content="noindex">)"));
    std::filesystem::create_symlink(outside.Path() / "draussen.html", f.Site() + "raus.html");
    // A folder link that leads out is counted but gets no entry in the list.
    std::filesystem::create_directory_symlink(outside.Path(), f.Site() + "raus-ordner");  // a folder: counted only
    std::filesystem::create_symlink(outside.Path() / "draussen.html", f.Site() + "raus.txt");  // masked out
    f.Page("x/index.htm", HtmlPage("Erste"));
    f.Page("x/index.html", HtmlPage("Zweite"));
    f.Page("z/leer.html", "");
    f.Project.FileExclude() = {"*.txt"};
    f.Run();
    // Only a.html and x/ are listed; every other file that passed the masks has a reason below.
    EXPECT_THAT(f.Locs(), ElementsAre("https://www.example.org/a.html", "https://www.example.org/x/"));
    std::vector<std::tuple<std::string, std::string, std::string, std::string>> left;
    for (const TLeftOutFile& file : f.Project.LeftOutFiles())
        left.emplace_back(file.File.substr(f.Site().size()), file.Url, ReasonKey(file.Reason), file.Detail);
    const std::string site = "https://www.example.org/";
    EXPECT_THAT(left, ElementsAre(std::tuple("leer.html", site + "leer.html", "empty", ""),
                                  std::tuple("noindex.html", site + "noindex.html", "noindex", ""),
                                  std::tuple("raus.html", site + "raus.html", "symlink-outside", ""),
                                  std::tuple("x/index.html", site + "x/", "duplicate-url", "x/index.htm"),
                                  std::tuple("z/leer.html", site + "z/leer.html", "empty", "")));
    // Three outside links were met: the file, the folder and the masked-out raus.txt, while the
    // message counts one.
    EXPECT_EQ(f.Project.SkippedLinkCount(), 3);
    EXPECT_EQ(f.Ui.Messages.back().Text, "2 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 0 URL.\r\n"
                                         "Nicht aufgenommen: 2 leere Dateien, 1 noindex-Seite, 1 doppelte URL, "
                                         "1 Verknüpfung nach außen");

    // Noindex pages that the project keeps are listed; a run that fails keeps no list.
    f.Project.SetExcludeNoIndexFiles(false);
    // "[" is a malformed mask: the run throws and keeps no list of files left out.
    f.Project.FileInclude() = {"["};
    EXPECT_THROW(f.Run(), Error);
    EXPECT_TRUE(f.Project.LeftOutFiles().empty());
    f.Project.FileInclude().clear();
    // With the include list cleared and noindex pages kept, the reasons left are the two empty
    // files, the outside link and the duplicate.
    f.Run();
    EXPECT_EQ(f.Project.LeftOutFiles().size(), 4u);
}

// Pages that are no pages of their own: feeds under a page's name, redirect pages, pages whose canonical link
// names another URL, and URLs the site's robots.txt disallows. A page naming its own index file is listed under it.
TEST(SitemapRun, PagesThatSearchEnginesRejectAreLeftOutWithTheirReason) {
    test::TRunFixture f;
    const std::string site = "https://www.example.org/";
    // Whatever precedes the rss element does not stop the file being taken as a feed.
    const char* feed = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- Kommentar -->\n<rss version=\"2.0\"><channel>"
                       "<title>Von: honki</title></channel></rss>";
    f.Page("a.html", HtmlPage("A"));
    // A refresh with a target URL is a redirect page; the refresh without a URL in neu-laden.html
    // is not.
    f.Page("alt.html", HtmlPage("Alt", R"(<META content='0; URL="/neu/"' HTTP-EQUIV=Refresh>)"));
    // The canonical link names the page's own index file, so the page stays, listed under its own
    // name.
    f.Page("doku/index.html", HtmlPage("Doku", R"(<link href="index.html" rel="canonical">)"));
    f.Page("feed/index.html", feed);
    f.Page("kopie.html", HtmlPage("Kopie", R"(<link rel="alternate canonical" href="/a.html">)"));
    f.Page("neu-laden.html", HtmlPage("Neu laden", R"(<meta http-equiv="refresh" content="30">)"));
    f.Page("privat/geheim.html", HtmlPage("Geheim"));
    f.Page("robots.txt", "User-agent: *\nDisallow: /privat/\n");
    f.Page("rss.xml", feed);
    // A host written in other case with an explicit default port still names this same page.
    f.Page("selbst.html", HtmlPage("Selbst", R"(<link rel=canonical href="https://WWW.example.org:443/selbst.html">)"));
    // robots.txt is masked out of the sitemap, yet its rules still decide which URLs are left out.
    f.Project.FileExclude() = {"robots.txt"};   // as the masks of a new project do
    f.Run();
    // rss.xml holds the same feed as feed/index.html but is listed: only a feed under a page's
    // name is left out.
    EXPECT_THAT(f.Locs(), ElementsAre(site + "a.html", site + "neu-laden.html", site + "rss.xml", site + "selbst.html",
                                      site + "doku/index.html"));
    std::vector<std::tuple<std::string, std::string, std::string>> left;
    for (const TLeftOutFile& file : f.Project.LeftOutFiles())
        left.emplace_back(file.File.substr(f.Site().size()), ReasonKey(file.Reason), file.Detail);
    // A canonical entry keeps the URL it names as its detail, and a robots entry keeps the file,
    // line number and rule that disallowed it.
    EXPECT_THAT(left, ElementsAre(std::tuple("alt.html", "redirect-page", ""),
                                  std::tuple("kopie.html", "canonical", site + "a.html"),
                                  std::tuple("feed/index.html", "feed", ""),
                                  std::tuple("privat/geheim.html", "robots-txt", "robots.txt:2: Disallow: /privat/")));
}

} // namespace
} // namespace veldrin
