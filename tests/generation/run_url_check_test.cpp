// SPDX-License-Identifier: GPL-3.0-or-later
// The URL check of a whole run against a loopback server that answers some pages and not the others: which URLs
// stay, what the user is told, and when the run fails as "server unreachable".
#include "base/Error.h"
#include "base/ProgramFolder.h"
#include "generation/MissingUrlReport.h"
#include "generation/UrlCheck.h"
#include "support/Platform.h"
#include "support/RunFixture.h"
#include "support/SlowServer.h"
#include "support/SlowServerRun.h"
#include "support/WebServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

namespace veldrin {
namespace {

using test::HtmlPage;
using ::testing::HasSubstr;

using RunUrlCheckTest = test::SlowServerRunTest;

// One HTTP answer, found or not, shows that the server is there: the run writes its sitemaps and keeps the URLs
// without answer as unchecked. Without any answer it fails and writes nothing.
TEST_F(RunUrlCheckTest, OneAnswerIsEnoughForTheRunToWrite) {
    struct TCase {
        const char* Answered;   // the page the server answers, or none
        std::vector<std::string> Locs, Missing;
        const char* Warning;
        const char* Closing;
    };
    const TCase cases[] = {
        {nullptr, {}, {}, nullptr, nullptr},
        {"a-0ms.html",
         {"a-0ms.html", "b-stumm.html", "c-stumm.html"},
         {},
         "Nicht geprüfte URL(s), die Liste wird jetzt geöffnet\r\n"
         "nicht geprüft: Server nicht erreichbar: 2 URL bleiben in den Sitemaps.",
         "3 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 4 URL.\r\n"
         "Nicht aufgenommen: 2 nicht geprüft (trotzdem aufgenommen)"},
        {"a-fehlt-0ms.html",
         {"b-stumm.html", "c-stumm.html"},
         {"a-fehlt-0ms.html"},
         "Ungültige URL(s), die Liste wird jetzt geöffnet\r\n"
         "nicht geprüft: Server nicht erreichbar: 2 URL bleiben in den Sitemaps.",
         "2 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 4 URL.\r\n"
         "Nicht aufgenommen: 1 nicht vorhanden, 2 nicht geprüft (trotzdem aufgenommen)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Answered ? c.Answered : "no answer");
        test::TRunFixture run;
        run.Project.SetDomainURL(server->Url("/"));
        run.Project.SetCheckURL(true);
        run.Project.SetLastUrlCount(4);
        run.Page(c.Answered ? c.Answered : "a-stumm.html", HtmlPage("A"));
        run.Page("b-stumm.html", HtmlPage("B"));
        run.Page("c-stumm.html", HtmlPage("C"));
        std::filesystem::remove(programFolder.Path() / "error.log");
        if (!c.Answered) {
            try {
                run.Run();
                ADD_FAILURE() << "the run did not fail";
            } catch (const Error& e) {
                EXPECT_THAT(e.what(), HasSubstr("ist nicht erreichbar (keine HTTP-Antwort): keine URL wurde beantwortet."));
            }
            EXPECT_FALSE(std::filesystem::exists(run.XmlFile()));
            EXPECT_EQ(run.Project.LastUrlCount(), 4);
            continue;
        }
        run.Run();
        std::vector<std::string> locs, missing;
        for (const std::string& name : c.Locs) locs.push_back(server->Url("/" + name));
        for (const std::string& name : c.Missing) missing.push_back(server->Url("/" + name));
        EXPECT_EQ(run.Locs(), locs);
        EXPECT_EQ(ErrorLog(), MissingUrlLog(missing, {server->Url("/b-stumm.html"), server->Url("/c-stumm.html")}));
        ASSERT_EQ(run.Ui.Messages.size(), 2u);
        EXPECT_EQ(run.Ui.Messages[0].Text, c.Warning);
        EXPECT_EQ(run.Ui.Messages[1].Text, c.Closing);
        EXPECT_EQ(run.Project.LastUrlCount(), static_cast<int>(c.Locs.size()));
    }
}

// The server answers the first pages and then stalls, while the window takes its time over every report: the run
// ends at the silence limit after the last answer and keeps the pages left as unchecked, none as missing.
TEST_F(RunUrlCheckTest, ServerThatStallsLeavesTheRestUncheckedAtTheSilenceLimit) {
    TUrlCheckSettings settings;
    settings.ConnectTimeoutSeconds = 1;
    settings.RequestTimeoutSeconds = 2;
    settings.SilenceLimitSeconds = 4;
    TUrlChecker checker(settings);
    f.Project.SetUrlChecker(&checker);
    constexpr int kAnswered = 5, kPages = 36;
    std::vector<std::string> urls, unchecked;
    for (int i = 0; i < kPages; ++i) {
        const std::string name = (i < kAnswered ? "a" : "h-haengt") + std::to_string(100 + i) + ".html";
        f.Page(name, HtmlPage(name));
        urls.push_back(server->Url("/" + name));
        if (i >= kAnswered) unchecked.push_back(urls.back());
    }
    // The report repeated while an answer is out is where the window does its work.
    std::string lastInfo;
    std::chrono::steady_clock::time_point lastAnswer;
    f.Project.SetOnProgress([&](TSitemapProject&, const std::string& info, int pos, int) {
        if (pos == kAnswered) lastAnswer = std::chrono::steady_clock::now();
        if (!info.empty() && info == std::exchange(lastInfo, info))
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    f.Run();
    // 4 s after the last answer; generous, and far below what a clock that stops during the reports gives (16 s).
    EXPECT_LT(std::chrono::steady_clock::now() - lastAnswer, std::chrono::seconds(10));
    EXPECT_EQ(f.Locs(), urls);
    EXPECT_EQ(ErrorLog(), MissingUrlLog({}, unchecked));
    ASSERT_EQ(f.Ui.Messages.size(), 2u);
    EXPECT_EQ(f.Ui.Messages[0].Text, "Nicht geprüfte URL(s), die Liste wird jetzt geöffnet\r\n"
                                     "nicht geprüft: Server nicht erreichbar: 31 URL bleiben in den Sitemaps.");
    EXPECT_EQ(f.Ui.Messages[1].Text, "36 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 0 URL.\r\n"
                                     "Nicht aufgenommen: 31 nicht geprüft (trotzdem aufgenommen)");
}

// Pages the server redirects, on http and https alike, are left out and listed with their targets; on https the
// final 200 of the target no longer hides the redirect.
TEST(RunUrlCheckRedirectTest, RedirectedPagesAreLeftOutAndListedWithTheirTargets) {
    VELDRIN_SKIP_ON_WINDOWS("the test web server is nginx as Debian installs it");
    ASSERT_TRUE(test::TWebServer::Available()) << "nginx or openssl missing (scripts/install-deps)";
    ::setenv("no_proxy", "*", 1);
    test::TWebServer server;
    TUrlCheckSettings settings;
    settings.ExtraCaFile = server.CaFile().string();
    TUrlChecker checker(settings);
    test::TTempDir programFolder;
    struct TRestore {
        std::string Saved = ProgramFolder();
        ~TRestore() { SetProgramFolder(Saved); }
    } restore;
    SetProgramFolder(programFolder.Folder());
    for (const std::string& origin : {server.HttpUrl(""), server.HttpsUrl("")}) {
        SCOPED_TRACE(origin);
        test::TRunFixture run;
        run.Project.SetUrlChecker(&checker);
        run.Project.SetDomainURL(origin + "/");
        run.Project.SetCheckURL(true);
        for (const char* name : {"fehlt.html", "seite.html", "weiter-307.html", "weiter-leer.html", "weiter.html"})
            run.Page(name, HtmlPage(name));
        run.Run();
        EXPECT_EQ(run.Locs(), std::vector<std::string>{origin + "/seite.html"});
        EXPECT_EQ(test::ReadAll(programFolder.Path() / "error.log"),
                  MissingUrlLog({origin + "/fehlt.html"}, {},
                                {{origin + "/weiter-307.html", origin + "/seite.html"},
                                 {origin + "/weiter-leer.html", origin + "/leer.html"},
                                 {origin + "/weiter.html", origin + "/seite.html"}}));
        ASSERT_EQ(run.Ui.Messages.size(), 2u);
        EXPECT_EQ(run.Ui.Messages[0].Text, MissingUrlWarning(1, 0, 3));
        EXPECT_EQ(run.Ui.Messages[1].Text, "1 URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: 0 URL.\r\n"
                                           "Nicht aufgenommen: 1 nicht vorhanden, 3 vom Server weitergeleitet");
    }
}

} // namespace
} // namespace veldrin
