// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/UrlCheck.h"

#include "base/Error.h"
#include "support/Platform.h"
#include "support/SlowServer.h"
#include "support/WebServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <utility>

namespace veldrin {
namespace {

using test::TLoggedRequest;
using test::TWebServer;

class UrlCheckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Requests to the local server never go through a proxy of the environment.
        ::setenv("no_proxy", "*", 1);
        ::setenv("NO_PROXY", "*", 1);
        VELDRIN_SKIP_ON_WINDOWS("the test web server is nginx as Debian installs it");
        if (TWebServer::Available()) Server = std::make_unique<TWebServer>();
    }
    static void TearDownTestSuite() { Server.reset(); }
    void SetUp() override {
        VELDRIN_SKIP_ON_WINDOWS("the test web server is nginx as Debian installs it");
        ASSERT_TRUE(Server != nullptr) << "nginx or openssl not installed (scripts/install-deps)";
    }

    static TUrlCheckSettings TrustingSettings() {
        TUrlCheckSettings s;
        s.ExtraCaFile = Server->CaFile().string();
        s.ConnectTimeoutSeconds = 5;
        s.RequestTimeoutSeconds = 10;
        return s;
    }

    // The requests the server logged while `action` ran.
    template <typename Action>
    static std::vector<TLoggedRequest> Logged(size_t expected, Action action) {
        size_t before = Server->RequestCount();
        action();
        return Server->Requests(before, expected);
    }

    static inline std::unique_ptr<TWebServer> Server;
};

struct TCase {
    const char* Path;
    bool Found;
};

TEST_F(UrlCheckTest, PlainHttpAcceptsOnly200ToHead) {
    const TCase cases[] = {
        {"/seite.html", true},
        {"/", true},
        {"/unterordner/", true},
        {"/leer.html", true},                   // 200 with an empty body
        {"/%C3%BCber%20uns.html", true},        // encoded name reaches the file
        {"/fehlt.html", false},                 // 404
        {"/weiter.html", false},                // 301 to an existing page
        {"/ohne-inhalt", false},                // 204
        {"/unveraendert", false},               // 304
    };
    TUrlChecker checker(TrustingSettings());
    for (const auto& c : cases) {
        auto log = Logged(1, [&] { EXPECT_EQ(checker.UrlExists(Server->HttpUrl(c.Path)), c.Found) << c.Path; });
        ASSERT_EQ(log.size(), 1u) << c.Path;
        EXPECT_EQ(log[0].Method, "HEAD") << c.Path;
        EXPECT_EQ(log[0].Scheme, "http");
        EXPECT_EQ(log[0].BodyBytes, 0) << c.Path;
    }
}

// A redirect is an answer of its own, on http and https alike: its status and its target resolved against the URL
// asked, and never followed, wherever it leads.
TEST_F(UrlCheckTest, RedirectsAreReportedWithTheirTargetAndNotFollowed) {
    struct TRedirectCase {
        const char* Path;
        long Status;
        std::string Target;   // absolute, or a path on the server asked
    };
    const TRedirectCase cases[] = {
        {"/weiter.html", 301, "/seite.html"},
        {"/weiter-leer.html", 302, "/leer.html"},
        {"/weiter-303.html", 303, "/seite.html"},
        {"/weiter-307.html", 307, "/seite.html"},
        {"/weiter-308.html", 308, "/seite.html"},
        {"/weiter-fehlt.html", 301, "/fehlt.html"},
        {"/unterordner/weiter-relativ.html", 301, "/unterordner/seite.html"},   // "seite.html"
        {"/unterordner/weiter-hoch.html", 302, "/seite.html?a=1"},              // "../seite.html?a=1"
        {"/schleife.html", 301, "/schleife.html"},
        {"/kette/xx", 301, "/kette/x"},
        {"/weiter-http.html", 301, Server->HttpUrl("/seite.html")},
        {"/weiter-https.html", 301, Server->HttpsUrl("/seite.html")},
        {"/weiter-datei.html", 301, "file:///etc/hostname"},
    };
    TUrlChecker checker(TrustingSettings());
    for (const std::string& origin : {Server->HttpUrl(""), Server->HttpsUrl(""), Server->Https1Url("")}) {
        auto log = Logged(std::size(cases), [&] {
            for (const auto& c : cases) {
                const TUrlCheckResult result = checker.Check(origin + c.Path);
                EXPECT_EQ(result.Answer, TUrlAnswer::Redirect) << origin << c.Path;
                EXPECT_EQ(result.Status, c.Status) << origin << c.Path;
                const std::string target = c.Target.starts_with("/") ? origin + c.Target : c.Target;
                EXPECT_EQ(result.Location, target) << origin << c.Path;
            }
        });
        // Only the redirects themselves were asked, once each.
        ASSERT_EQ(log.size(), std::size(cases)) << origin;
        for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].Uri, cases[i].Path) << origin;
    }
}

// Only a move with a target is a redirect; another 3xx answer is no page either.
TEST_F(UrlCheckTest, OtherRedirectionAnswersAreMissing) {
    TUrlChecker checker(TrustingSettings());
    for (const std::string& origin : {Server->HttpUrl(""), Server->HttpsUrl("")}) {
        for (const auto& [path, status] : {std::pair<const char*, long>{"/weiter-ohne-ziel.html", 301},
                                           {"/auswahl.html", 300},
                                           {"/unveraendert", 304}}) {
            const TUrlCheckResult result = checker.Check(origin + path);
            EXPECT_EQ(result.Answer, TUrlAnswer::Missing) << origin << path;
            EXPECT_EQ(result.Status, status) << origin << path;
            EXPECT_EQ(result.Location, "") << origin << path;
        }
    }
}

TEST_F(UrlCheckTest, HeadRefusedWith405Or501IsAskedAgainWithGet) {
    TUrlChecker checker(TrustingSettings());
    for (const char* path : {"/ohne-head.html", "/ohne-head-501.html"}) {
        auto log = Logged(2, [&] { EXPECT_TRUE(checker.UrlExists(Server->HttpUrl(path))) << path; });
        ASSERT_EQ(log.size(), 2u) << path;
        EXPECT_EQ(log[0].Method, "HEAD");
        EXPECT_EQ(log[1].Method, "GET");
        EXPECT_EQ(log[1].Status, 200);
    }
    // Only the answer to GET counts: a page missing there stays missing.
    auto log = Logged(1, [&] { EXPECT_FALSE(checker.UrlExists(Server->HttpUrl("/fehlt.html"))); });
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(UrlCheckTest, HttpsUsesGetAndAcceptsOnly200) {
    const TCase cases[] = {
        {"/seite.html", true},
        {"/leer.html", true},
        {"/ohne-head.html", true},
        {"/weiter.html", false},                // 301 to an existing page: no longer hidden by its final 200
        {"/kette/x", false},
        {"/fehlt.html", false},
        {"/ohne-inhalt", false},
        {"/unveraendert", false},
    };
    TUrlChecker checker(TrustingSettings());
    const size_t start = Server->RequestCount();
    for (const auto& c : cases) {
        EXPECT_EQ(checker.UrlExists(Server->HttpsUrl(c.Path)), c.Found) << c.Path;
        // A server without HTTP/2 ends the connection of every stopped transfer: same answers.
        EXPECT_EQ(checker.UrlExists(Server->Https1Url(c.Path)), c.Found) << c.Path << " (HTTP/1.1)";
    }
    // A stopped transfer is logged when its connection ends: wait for all of them, so none counts below.
    ASSERT_EQ(Server->Requests(start, 2 * std::size(cases), std::chrono::seconds(30)).size(), 2 * std::size(cases));
    auto log = Logged(2, [&] {
        checker.UrlExists(Server->HttpsUrl("/seite.html"));
        checker.UrlExists(Server->Https1Url("/seite.html"));
    });
    ASSERT_EQ(log.size(), 2u);
    for (const auto& r : log) {
        EXPECT_EQ(r.Method, "GET");
        EXPECT_EQ(r.Scheme, "https");
    }
}

TEST_F(UrlCheckTest, SchemeIsMatchedWithoutRegardToLetterCase) {
    TUrlChecker checker(TrustingSettings());
    std::string https = Server->HttpsUrl("/seite.html");
    std::string http = Server->HttpUrl("/seite.html");
    auto log = Logged(2, [&] {
        EXPECT_TRUE(checker.UrlExists("HTTPS" + https.substr(5)));
        EXPECT_TRUE(checker.UrlExists("Http" + http.substr(4)));
    });
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].Scheme, "https");
    EXPECT_EQ(log[0].Method, "GET");
    EXPECT_EQ(log[1].Scheme, "http");
    EXPECT_EQ(log[1].Method, "HEAD");
}

TEST_F(UrlCheckTest, OnlyWebUrlsAreRequested) {
    TUrlChecker checker(TrustingSettings());
    std::string hostPort = "127.0.0.1:" + std::to_string(Server->HttpPort());
    size_t before = Server->RequestCount();
    for (const std::string& url : {std::string("file:///etc/hostname"), "ftp://" + hostPort + "/seite.html",
                                   hostPort + "/seite.html", std::string(""), "gopher://" + hostPort + "/"}) {
        EXPECT_FALSE(checker.UrlExists(url)) << url;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Server->RequestCount(), before);
}

TEST_F(UrlCheckTest, FailuresWithoutHttpAnswerAreNoAnswerNotMissing) {
    TUrlCheckSettings settings = TrustingSettings();
    settings.RequestTimeoutSeconds = 1;
    TUrlChecker checker(settings);
    std::string refused = "127.0.0.1:" + std::to_string(test::RefusedPort());
    test::TSilentServer silent;
    std::string mute = "127.0.0.1:" + std::to_string(silent.Port());
    struct TNoAnswerCase {
        std::string HostPort;
        const char* Reason;
    };
    const TNoAnswerCase cases[] = {{"nirgendwo.invalid", "Servername nicht auflösbar"},
                                   {refused, "keine Verbindung möglich"},
                                   {mute, "Zeitüberschreitung"}};
    for (const char* scheme : {"http://", "https://"}) {
        for (const auto& c : cases) {
            const std::string url = scheme + c.HostPort + "/seite.html";
            auto start = std::chrono::steady_clock::now();
            TUrlCheckResult result = checker.Check(url);
            EXPECT_EQ(result.Answer, TUrlAnswer::NoAnswer) << url;
            EXPECT_EQ(result.Reason, c.Reason) << url;
            EXPECT_FALSE(checker.UrlExists(url)) << url;
            // The time limit ends the wait (generous bound: this checks the limit is applied, not speed).
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << url;
        }
    }
    // A certificate nobody vouches for is no answer either.
    TUrlChecker untrusting;
    TUrlCheckResult tls = untrusting.Check(Server->HttpsUrl("/seite.html"));
    EXPECT_EQ(tls.Answer, TUrlAnswer::NoAnswer);
    EXPECT_EQ(tls.Reason, "sichere Verbindung (TLS) gescheitert");
    // Answers of the server are answers, also when they are no 200; a non-web URL is simply missing.
    EXPECT_EQ(checker.Check(Server->HttpUrl("/fehlt.html")).Answer, TUrlAnswer::Missing);
    EXPECT_EQ(checker.Check(Server->HttpsUrl("/schleife.html")).Answer, TUrlAnswer::Redirect);
    EXPECT_EQ(checker.Check("ftp://127.0.0.1/seite.html").Answer, TUrlAnswer::Missing);
    // The checker still works after its failures.
    EXPECT_TRUE(checker.UrlExists(Server->HttpsUrl("/seite.html")));
    EXPECT_TRUE(checker.UrlExists(Server->HttpUrl("/seite.html")));
}

TEST_F(UrlCheckTest, UnreadableExtraCaFileRaises) {
    TUrlCheckSettings settings;
    settings.ExtraCaFile = (Server->SiteRoot() / "gibt-es-nicht.pem").string();
    EXPECT_THROW(TUrlChecker{settings}, Error);
}

// The temporary files holding the system's CAs together with an extra one.
std::set<std::string> CombinedCaFiles() {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        if (e.path().filename().string().starts_with("veldrin-ca-")) names.insert(e.path().string());
    return names;
}

TEST_F(UrlCheckTest, CombinedCaFileLivesAsLongAsTheChecker) {
    std::set<std::string> before = CombinedCaFiles(), own;
    {
        TUrlChecker checker(TrustingSettings());
        for (const auto& name : CombinedCaFiles())
            if (!before.count(name)) own.insert(name);
        ASSERT_EQ(own.size(), 1u);
        std::string bundle = test::ReadAll(*own.begin());
        // The extra CA comes after the system's own.
        EXPECT_TRUE(bundle.ends_with(test::ReadAll(Server->CaFile())));
        EXPECT_TRUE(checker.UrlExists(Server->HttpsUrl("/seite.html")));
    }
    for (const auto& name : own) EXPECT_FALSE(std::filesystem::exists(name)) << name;
}

TEST_F(UrlCheckTest, ConnectionsAreReusedWithinEachScheme) {
    TUrlChecker checker(TrustingSettings());
    const char* paths[] = {"/seite.html", "/fehlt.html", "/", "/weiter.html", "/leer.html", "/ohne-inhalt"};
    auto httpLog = Logged(6, [&] {
        for (const char* p : paths) checker.UrlExists(Server->HttpUrl(p));
    });
    EXPECT_EQ(checker.ConnectionsOpened(), 1);
    auto httpsLog = Logged(7, [&] {
        for (const char* p : paths) checker.UrlExists(Server->HttpsUrl(p));
    });
    EXPECT_EQ(checker.ConnectionsOpened(), 2);
    for (const auto* log : {&httpLog, &httpsLog}) {
        std::set<long long> connections;
        for (const auto& r : *log) connections.insert(r.Connection);
        EXPECT_EQ(connections.size(), 1u);
    }
}

TEST_F(UrlCheckTest, HttpsGetDoesNotReadTheBody) {
    constexpr long long kSize = 50LL * 1024 * 1024;
    std::filesystem::path big = Server->SiteRoot() / "gross.bin";
    {
        std::ofstream out(big, std::ios::binary);
        out.seekp(kSize - 1);
        out.put('x');
    }
    // nginx logs an HTTP/2 stream once the client resets it, which curl does when the connection is next used or
    // closed: hence the checker's end inside the logged action.
    for (const auto& url : {Server->HttpsUrl("/gross.bin"), Server->Https1Url("/gross.bin")}) {
        auto log = Logged(1, [&] {
            TUrlChecker checker(TrustingSettings());
            EXPECT_TRUE(checker.UrlExists(url));
        });
        ASSERT_EQ(log.size(), 1u) << url;
        EXPECT_EQ(log[0].Status, 200);
        // What was sent at all is what the socket buffers took before the stop (a few MB on loopback).
        EXPECT_LT(log[0].BodyBytes, kSize / 4) << url << ": body bytes sent " << log[0].BodyBytes;
    }
    TUrlChecker checker(TrustingSettings());
    auto log = Logged(1, [&] { EXPECT_TRUE(checker.UrlExists(Server->HttpUrl("/gross.bin"))); });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].BodyBytes, 0);
    std::filesystem::remove(big);
}

TEST_F(UrlCheckTest, DefaultCheckerLivesForTheWholeProgram) {
    EXPECT_EQ(&DefaultUrlChecker(), &DefaultUrlChecker());
    long before = DefaultUrlChecker().ConnectionsOpened();
    EXPECT_TRUE(UrlExists(Server->HttpUrl("/seite.html")));
    EXPECT_FALSE(UrlExists(Server->HttpUrl("/fehlt.html")));
    EXPECT_EQ(DefaultUrlChecker().ConnectionsOpened(), before + 1);
}

TEST_F(UrlCheckTest, ChecksRunAtOnceOverAtMostTheGivenConnections) {
    // Plain http: one kept-alive connection per check running at the same time, never more than allowed.
    TUrlCheckSettings settings = TrustingSettings();
    settings.Connections = 3;
    TUrlChecker checker(settings);
    const char* paths[] = {"/seite.html", "/fehlt.html", "/", "/leer.html", "/weiter.html", "/unterordner/"};
    std::vector<size_t> tickets;
    auto log = Logged(18, [&] {
        for (int round = 0; round < 3; ++round)
            for (const char* p : paths) tickets.push_back(checker.Enqueue(Server->HttpUrl(p)));
        const TUrlAnswer answers[] = {TUrlAnswer::Found, TUrlAnswer::Missing, TUrlAnswer::Found,
                                      TUrlAnswer::Found, TUrlAnswer::Redirect, TUrlAnswer::Found};
        for (size_t i = 0; i < tickets.size(); ++i) EXPECT_EQ(checker.Wait(tickets[i]).Answer, answers[i % 6]) << i;
    });
    EXPECT_EQ(checker.ConnectionsOpened(), 3);
    std::set<long long> connections;
    for (const auto& r : log) connections.insert(r.Connection);
    EXPECT_EQ(connections.size(), 3u);

    // https with HTTP/2: the checks share one connection as streams.
    TUrlChecker multiplexing(settings);
    tickets.clear();
    auto streams = Logged(12, [&] {
        for (int round = 0; round < 2; ++round)
            for (const char* p : paths) tickets.push_back(multiplexing.Enqueue(Server->HttpsUrl(p)));
        for (size_t t : tickets) multiplexing.Wait(t);
    });
    EXPECT_EQ(multiplexing.ConnectionsOpened(), 1);
    for (const auto& r : streams) EXPECT_EQ(r.Protocol, "HTTP/2.0");
}

class SlowServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("no_proxy", "*", 1);
        if (!test::TSlowServer::Available()) GTEST_SKIP() << test::TSlowServer::Missing();
        Server = std::make_unique<test::TSlowServer>(0.3);
    }
    std::unique_ptr<test::TSlowServer> Server;
};

TEST_F(SlowServerTest, AnswersBelongToTheirTicketsWhateverOrderTheyArriveIn) {
    TUrlCheckSettings settings;
    settings.Connections = 4;
    TUrlChecker checker(settings);
    // The first answers come last.
    const std::pair<const char*, TUrlAnswer> cases[] = {
        {"/a-900ms.html", TUrlAnswer::Found},  {"/fehlt-600ms.html", TUrlAnswer::Missing},
        {"/c-300ms.html", TUrlAnswer::Found},  {"/fehlt-0ms.html", TUrlAnswer::Missing},
        {"/e-0ms.html", TUrlAnswer::Found},    {"/stumm-0ms.html", TUrlAnswer::NoAnswer},
        {"/g-100ms.html", TUrlAnswer::Found},  {"/h-0ms.html", TUrlAnswer::Found},
    };
    std::vector<size_t> tickets;
    for (const auto& c : cases) tickets.push_back(checker.Enqueue(Server->Url(c.first)));
    for (size_t i = 0; i < tickets.size(); ++i) EXPECT_EQ(checker.Wait(tickets[i]).Answer, cases[i].second) << i;
    EXPECT_EQ(Server->MostAtOnce(), 4);
}

TEST_F(SlowServerTest, NoAnswerIsTriedOnceMore) {
    TUrlChecker checker;
    EXPECT_EQ(checker.Check(Server->Url("/einmal-stumm-0ms.html")).Answer, TUrlAnswer::Found);
    TUrlCheckResult silent = checker.Check(Server->Url("/stumm-0ms.html"));
    EXPECT_EQ(silent.Answer, TUrlAnswer::NoAnswer);
    EXPECT_EQ(silent.Reason, "keine HTTP-Antwort");
}

TEST_F(SlowServerTest, StatusCountsAsSoonAsItArrivesHoweverSlowTheBody) {
    // HEAD is refused, and the answer to GET never sends its body: the status alone decides.
    TUrlCheckSettings settings;
    settings.RequestTimeoutSeconds = 3;
    TUrlChecker checker(settings);
    EXPECT_EQ(checker.Check(Server->Url("/stockt-0ms.html")).Answer, TUrlAnswer::Found);
    EXPECT_EQ(checker.Check(Server->Url("/fehlt-stockt-0ms.html")).Answer, TUrlAnswer::Missing);
}

TEST(UrlCheckDeadline, ServerSilentForTheSilenceLimitEndsEveryOpenCheck) {
    test::TSilentServer silent;
    TUrlCheckSettings settings;
    settings.SilenceLimitSeconds = 1;
    settings.Connections = 2;
    TUrlChecker checker(settings);
    const std::string url = "http://127.0.0.1:" + std::to_string(silent.Port()) + "/seite.html";
    std::vector<size_t> tickets;
    for (int i = 0; i < 6; ++i) tickets.push_back(checker.Enqueue(url));
    for (size_t t : tickets) {
        TUrlCheckResult result = checker.Wait(t);
        EXPECT_EQ(result.Answer, TUrlAnswer::NoAnswer);
        EXPECT_EQ(result.Reason, "keine Antwort des Servers seit 1 s");
    }
    // Nothing more is sent to that server until the next start.
    EXPECT_EQ(checker.Wait(checker.Enqueue(url)).Reason, "keine Antwort des Servers seit 1 s");
}

// A server that answered the first pages and then stalled: the checks left end at the silence limit after its last
// answer, without an answer, also when the caller spends most of the wait elsewhere (a busy window).
TEST_F(SlowServerTest, ServerThatStallsIsGivenUpAtTheSilenceLimitAfterItsLastAnswer) {
    TUrlCheckSettings settings;
    settings.ConnectTimeoutSeconds = 1;
    settings.RequestTimeoutSeconds = 2;
    settings.SilenceLimitSeconds = 4;
    TUrlChecker checker(settings);
    constexpr int kAnswered = 5, kPages = 36;
    std::vector<size_t> tickets;
    for (int i = 0; i < kPages; ++i)
        tickets.push_back(checker.Enqueue(Server->Url((i < kAnswered ? "/seite-" : "/haengt-") + std::to_string(i) +
                                                      "-0ms.html")));
    std::map<TUrlAnswer, int> answers;
    std::chrono::steady_clock::time_point lastAnswer;
    for (size_t t : tickets) {
        const TUrlAnswer answer =
            checker.Wait(t, [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }).Answer;
        ++answers[answer];
        if (answer == TUrlAnswer::Found) lastAnswer = std::chrono::steady_clock::now();
    }
    EXPECT_EQ(answers[TUrlAnswer::Found], kAnswered);
    EXPECT_EQ(answers[TUrlAnswer::NoAnswer], kPages - kAnswered);
    EXPECT_EQ(answers[TUrlAnswer::Missing], 0);
    // 4 s after the last answer; generous, and far below what counting only the checker's own time gives (16 s).
    EXPECT_LT(std::chrono::steady_clock::now() - lastAnswer, std::chrono::seconds(10));
}

// A question to the user during the wait (seconds of nobody listening) is no silence of the server: the checks
// open then are tried once more and get their answer.
TEST_F(SlowServerTest, AQuestionToTheUserIsNoSilenceOfTheServer) {
    TUrlCheckSettings settings;
    settings.ConnectTimeoutSeconds = 1;
    settings.RequestTimeoutSeconds = 2;
    settings.SilenceLimitSeconds = 3;
    TUrlChecker checker(settings);
    bool asked = false;
    const TUrlCheckResult result = checker.Wait(checker.Enqueue(Server->Url("/seite-500ms.html")), [&] {
        if (!std::exchange(asked, true)) std::this_thread::sleep_for(std::chrono::seconds(4));
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(result.Answer, TUrlAnswer::Found) << result.Reason;
}

TEST(UrlCheckDeadline, IdleCallMayEndAWaitOnAServerThatHangs) {
    test::TSilentServer silent;
    TUrlChecker checker;
    const std::string url = "http://127.0.0.1:" + std::to_string(silent.Port()) + "/seite.html";
    std::vector<size_t> tickets;
    for (int i = 0; i < 10; ++i) tickets.push_back(checker.Enqueue(url));
    int calls = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(checker.Wait(tickets[0], [&] {
        if (++calls == 3) throw Error("Abbruch durch Benutzer");
    }),
                 Error);
    // Generous bound: far below the 60 s a request may take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    checker.Reset();
    EXPECT_THROW(checker.Wait(tickets[1]), std::logic_error);
}

TEST(UrlCheckSetting, ConnectionCountOfASetting) {
    EXPECT_EQ(UrlCheckConnectionsOf(std::nullopt), 8);
    EXPECT_EQ(UrlCheckConnectionsOf(0), 8);
    EXPECT_EQ(UrlCheckConnectionsOf(-3), 8);
    EXPECT_EQ(UrlCheckConnectionsOf(1), 1);
    EXPECT_EQ(UrlCheckConnectionsOf(20), 20);
    EXPECT_EQ(UrlCheckConnectionsOf(1000), 64);
    EXPECT_EQ(ServerOfUrl("https://www.example.org/a/b.html"), "www.example.org");
    EXPECT_EQ(ServerOfUrl("http://127.0.0.1:8080/"), "127.0.0.1:8080");
}

// A redirect's target as a browser follows it.
TEST(ResolveLocation, ResolvesAgainstTheUrlAsked) {
    const std::pair<const char*, const char*> cases[] = {
        {"seite.html", "http://e.org/a/seite.html"},
        {"../seite.html?x=1#oben", "http://e.org/seite.html?x=1#oben"},
        {"/neu/", "http://e.org/neu/"},
        {"//www.e.org/b/", "http://www.e.org/b/"},
        {"https://e.org/a/b.html", "https://e.org/a/b.html"},
        {"?seite=2", "http://e.org/a/b.html?seite=2"},
        {"neue seite.html", "http://e.org/a/neue%20seite.html"},
        {"file:///etc/hostname", "file:///etc/hostname"},
    };
    for (const auto& [reference, resolved] : cases)
        EXPECT_EQ(ResolveLocation("http://e.org/a/b.html", reference), resolved);
    EXPECT_EQ(ResolveLocation("keine URL", "seite.html"), "seite.html");
}

} // namespace
} // namespace veldrin

