// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/notice/IndexNow.h"

#include "base/Error.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A key of 32 lower-case hex digits, inside the 8 to 128 letters, digits and dashes that
// IsIndexNowKey accepts, so every notice test gets past key checking. It also names the key file
// "<key>.txt".
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
// A site root with its trailing slash: the expected key location is this address followed by the
// key and ".txt".
constexpr const char* kSite = "https://www.example.org/";

// One request as the recorder parsed it. Headers are stored under lower-case names, so a lookup
// such as "content-type" works however the client spelled the name. Body holds exactly
// Content-Length bytes after the blank line.
struct TRecorded {
    std::string Method;
    std::string Path;
    std::map<std::string, std::string> Headers;   // names in lower case
    std::string Body;
};

#ifndef _WIN32
// A bound TCP socket on 127.0.0.1 with a port of the system's choice.
int BoundSocket(int& APort) {
    // SOCK_CLOEXEC keeps the descriptor out of any process the test run starts.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed sin_port asks bind for a free port of the system's choice; getsockname then
    // writes the chosen port back into address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no socket on 127.0.0.1");
    // sin_port is in network byte order; ntohs turns it into the number used in URLs.
    APort = ntohs(address.sin_port);
    return fd;
}

// A web server on 127.0.0.1 that records every request and answers each with the status it is given (with a
// Location to itself for a redirect), then closes the connection.
class TRecorder {
public:
    // Binding and listening happen before the serving thread starts. Url() is therefore usable as
    // soon as the object exists, and a client that connects before the first accept4 waits in the
    // backlog of 16.
    explicit TRecorder(int AStatus) : FStatus(AStatus) {
        FListen = BoundSocket(FPort);
        if (::listen(FListen, 16) != 0) throw std::runtime_error("listen failed");
        FThread = std::thread([this] { Serve(); });
    }
    // FStopping is set first, and shutdown then makes the blocked accept4 fail so Serve sees the
    // flag and returns. The join comes before close so the thread never uses a closed descriptor.
    ~TRecorder() {
        FStopping = true;
        ::shutdown(FListen, SHUT_RDWR);
        FThread.join();
        ::close(FListen);
    }
    // The host and port that NotifyIndexNow shows in its message prefix "IndexNow (...)".
    std::string Server() const { return "127.0.0.1:" + std::to_string(FPort); }
    std::string Url() const { return "http://" + Server() + "/indexnow"; }
    // Complete before the client sees the answer: a request is recorded before it is answered.
    std::vector<TRecorded> Requests() {
        // Serve appends from its own thread; the lock and the returned copy let the test read
        // while the server is still running.
        std::lock_guard lock(FMutex);
        return FRequests;
    }

private:
    // Connections are served one after another, never in parallel. A failed accept4 just loops
    // back to check FStopping, which is how shutdown in the destructor ends the loop.
    void Serve() {
        while (!FStopping) {
            const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            const timeval bound{60, 0};   // a client that stalls cannot hang the test
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
            Answer(fd);
            ::close(fd);
        }
    }

    // Reads until the blank line that ends the head, parses it, then keeps reading until the body
    // is complete. Example: with "\r\n\r\n" at headEnd 116 and Content-Length 50, the body starts
    // at 120 and the loop waits for 170 bytes. A peer that closes or times out early is dropped
    // without a record or an answer.
    void Answer(int fd) {
        std::string data;
        size_t headEnd;
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
            if (!Receive(fd, data)) return;
        TRecorded request = Parse(data.substr(0, headEnd));
        const auto lengthHeader = request.Headers.find("content-length");
        // A request without Content-Length is taken to have an empty body.
        const size_t length = lengthHeader == request.Headers.end() ? 0 : std::stoul(lengthHeader->second);
        while (data.size() < headEnd + 4 + length)
            if (!Receive(fd, data)) return;
        request.Body = data.substr(headEnd + 4, length);
        {
            // Recording before sending is what makes Requests() complete once the client has its
            // answer.
            std::lock_guard lock(FMutex);
            FRequests.push_back(std::move(request));
        }
        // The reason phrase is always "Status"; only the number is meant to matter to the client.
        // The body is the two bytes "ok".
        std::string answer = "HTTP/1.1 " + std::to_string(FStatus) + " Status\r\nContent-Length: 2\r\n";
        // A 3xx answer points back at the same URL, so a client that followed redirects would post
        // again and the recorded count would grow. The 301 case expects exactly one request.
        if (FStatus / 100 == 3) answer += "Location: " + Url() + "\r\n";
        answer += "Connection: close\r\n\r\nok";
        (void)!::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    }

    // Makes one recv into a 64 KiB buffer. It returns false on orderly close (0), on an error, and
    // when the 60-second SO_RCVTIMEO set in Serve runs out (-1).
    static bool Receive(int fd, std::string& AData) {
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        AData.append(buffer, static_cast<size_t>(n));
        return true;
    }

    // Parses the request line and headers. Example: "POST /indexnow HTTP/1.1" gives Method "POST"
    // (up to the first space) and Path "/indexnow" (between the first and the last space). Each
    // following line is split at its first colon, and the value starts after any spaces.
    static TRecorded Parse(const std::string& AHead) {
        TRecorded request;
        size_t lineEnd = AHead.find("\r\n");
        const std::string first = AHead.substr(0, lineEnd);
        request.Method = first.substr(0, first.find(' '));
        request.Path = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
        // AHead ends before the blank line because Answer passes only substr(0, headEnd), so the
        // last header line is found when find returns npos.
        while (lineEnd != std::string::npos) {
            const size_t start = lineEnd + 2;
            lineEnd = AHead.find("\r\n", start);
            const std::string line =
                AHead.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            std::string name = line.substr(0, colon);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            request.Headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
        }
        return request;
    }

    // The status code sent in answer to every request this recorder receives.
    int FStatus;
    int FListen = -1;
    int FPort = 0;
    // Atomic because the destructor writes it on the test thread while Serve reads it on the
    // server thread.
    std::atomic<bool> FStopping{false};
    std::mutex FMutex;
    // Guarded by FMutex, in arrival order, which with one connection at a time is also sending
    // order.
    std::vector<TRecorded> FRequests;
    std::thread FThread;
};

class IndexNowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Requests to the local server never go through a proxy of the environment.
        ::setenv("no_proxy", "*", 1);
        ::setenv("NO_PROXY", "*", 1);
    }
};

// Builds the exact JSON the client is expected to send: fixed key order host, key, keyLocation,
// urlList, with no spaces. AUrlList must already be quoted and comma-separated.
std::string BodyOf(const std::string& AKeyLocation, const std::string& AUrlList) {
    return "{\"host\":\"www.example.org\",\"key\":\"" + std::string(kKey) + "\",\"keyLocation\":\"" + AKeyLocation +
           "\",\"urlList\":[" + AUrlList + "]}";
}

TEST_F(IndexNowTest, EachBatchIsPostedAsJsonWithTheKeyAndItsLocation) {
    TRecorder server(200);
    const std::vector<std::string> urls = {"https://www.example.org/a.html", "https://www.example.org/\"quote\"",
                                           "https://www.example.org/back\\slash", "https://www.example.org/straße",
                                           "https://www.example.org/tab\there"};
    const TIndexNowResult result = NotifyIndexNow(server.Url(), kSite, kKey, urls, 2);
    EXPECT_TRUE(result.Ok);
    const std::string prefix = "IndexNow (" + server.Server() + "): ";
    EXPECT_EQ(result.Message,
              prefix + "2 URL übermittelt\r\n" + prefix + "2 URL übermittelt\r\n" + prefix + "1 URL übermittelt");
    const std::vector<TRecorded> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    const std::string keyLocation = "https://www.example.org/" + std::string(kKey) + ".txt";
    EXPECT_EQ(requests[0].Body,
              BodyOf(keyLocation, R"("https://www.example.org/a.html","https://www.example.org/\"quote\"")"));
    EXPECT_EQ(requests[1].Body,
              BodyOf(keyLocation, R"("https://www.example.org/back\\slash","https://www.example.org/straße")"));
    EXPECT_EQ(requests[2].Body, BodyOf(keyLocation, R"("https://www.example.org/tab\u0009here")"));
    for (const TRecorded& r : requests) {
        EXPECT_EQ(r.Method, "POST");
        EXPECT_EQ(r.Path, "/indexnow");
        EXPECT_EQ(r.Headers.at("content-type"), "application/json; charset=utf-8");
        // The recorder never sends an interim 100 answer, so a client waiting on "Expect:
        // 100-continue" would stall; the header must be absent.
        EXPECT_EQ(r.Headers.count("expect"), 0u);
    }
}

// The key location is the site's folder plus the key file name. A bare host gets "/", a last path
// segment without a slash is treated as a folder, and a port is kept while query and fragment are
// dropped.
TEST_F(IndexNowTest, TheKeyLocationIsInTheFolderTheSiteIsPublishedAt) {
    const std::string key = kKey;
    const std::pair<const char*, std::string> cases[] = {
        {"https://www.example.org", "https://www.example.org/" + key + ".txt"},
        {"https://www.example.org/verein/", "https://www.example.org/verein/" + key + ".txt"},
        {"https://www.example.org/verein", "https://www.example.org/verein/" + key + ".txt"},
        {"https://www.example.org:8443/?a=1#b", "https://www.example.org:8443/" + key + ".txt"},
    };
    for (const auto& [site, keyLocation] : cases) {
        // A fresh server for each case, so the request count checks only this site's notice.
        TRecorder server(200);
        EXPECT_TRUE(NotifyIndexNow(server.Url(), site, kKey, {"https://www.example.org/x"}).Ok) << site;
        const std::vector<TRecorded> requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u) << site;
        EXPECT_EQ(requests[0].Body, BodyOf(keyLocation, R"("https://www.example.org/x")")) << site;
    }
}

// No batch size is passed, so the default applies. Here 10001 URLs arrive as one post of 10000 and
// one of 1, and the 202 answer is worded as accepted with the key still being checked.
TEST_F(IndexNowTest, TenThousandAndOneUrlsGoInTwoNotices) {
    TRecorder server(202);
    std::vector<std::string> urls;
    std::string first;
    for (int i = 0; i < 10001; ++i) {
        urls.push_back("https://www.example.org/seite-" + std::to_string(i) + ".html");
        // Builds the quoted, comma-joined list of the first 10000 URLs exactly as the first body's
        // urlList must read.
        if (i < 10000) first += (i > 0 ? ",\"" : "\"") + urls.back() + "\"";
    }
    const TIndexNowResult result = NotifyIndexNow(server.Url(), kSite, kKey, urls);
    EXPECT_TRUE(result.Ok);
    EXPECT_THAT(result.Message, HasSubstr("10000 URL angenommen, der Schlüssel wird noch geprüft\r\n"));
    EXPECT_THAT(result.Message, HasSubstr("): 1 URL angenommen, der Schlüssel wird noch geprüft"));
    const std::vector<TRecorded> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string keyLocation = "https://www.example.org/" + std::string(kKey) + ".txt";
    EXPECT_EQ(requests[0].Body, BodyOf(keyLocation, first));
    EXPECT_EQ(requests[1].Body, BodyOf(keyLocation, "\"https://www.example.org/seite-10000.html\""));
}

// One answer status, whether the result should be Ok, how many posts the server should see, and a
// piece of the expected message.
struct TStatusCase {
    int Status;
    bool Ok;
    size_t Requests;
    const char* Words;
};

// Three URLs in batches of 2. A 2xx answer lets both posts go out (2 requests); any other answer,
// a redirect included, stops after the first post, and the one URL left is reported as not sent.
TEST_F(IndexNowTest, EachAnswerIsWordedAndARefusedNoticeEndsTheSending) {
    const TStatusCase cases[] = {
        {200, true, 2, "): 2 URL übermittelt\r\n"},
        {202, true, 2, "): 2 URL angenommen, der Schlüssel wird noch geprüft\r\n"},
        {400, false, 1, "): 2 URL nicht übermittelt: HTTP 400, ungültige Anfrage\r\n"},
        {403, false, 1,
         "): 2 URL nicht übermittelt: HTTP 403, Schlüssel ungültig (Schlüsseldatei nicht gefunden oder anderer "
         "Inhalt)\r\n"},
        {422, false, 1, "): 2 URL nicht übermittelt: HTTP 422, URLs gehören nicht zum Host oder der Schlüssel passt "
                        "nicht\r\n"},
        {429, false, 1,
         "): 2 URL nicht übermittelt: HTTP 429, zu viele Anfragen (Verdacht auf Spam), später erneut versuchen\r\n"},
        {500, false, 1, "): 2 URL nicht übermittelt: HTTP 500\r\n"},
        {301, false, 1, "): 2 URL nicht übermittelt: HTTP 301\r\n"},   // a redirect is not followed
    };
    const std::vector<std::string> urls = {"https://www.example.org/a", "https://www.example.org/b",
                                           "https://www.example.org/c"};
    for (const TStatusCase& c : cases) {
        TRecorder server(c.Status);
        const TIndexNowResult result = NotifyIndexNow(server.Url(), kSite, kKey, urls, 2);
        EXPECT_EQ(result.Ok, c.Ok) << c.Status;
        EXPECT_THAT(result.Message, HasSubstr(c.Words)) << c.Status;
        EXPECT_EQ(server.Requests().size(), c.Requests) << c.Status;
        if (!c.Ok) {
            EXPECT_THAT(result.Message, HasSubstr("): 1 weitere URL nicht gesendet")) << c.Status;
        }
    }
}

// A refused connection makes the result not Ok with a message naming host and port, and the test
// expects no exception.
TEST_F(IndexNowTest, NoConnectionIsReportedAndNeverRaised) {
    int port = 0;
    const int fd = BoundSocket(port);   // bound, not listening: a connection is refused
    const std::string endpoint = "http://127.0.0.1:" + std::to_string(port) + "/indexnow";
    const TIndexNowResult result = NotifyIndexNow(endpoint, kSite, kKey, {"https://www.example.org/a"});
    ::close(fd);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Message,
              "IndexNow (127.0.0.1:" + std::to_string(port) + "): 1 URL nicht übermittelt: keine Verbindung möglich");
}

// An empty URL list gives Ok with an empty message. A 4-character key and a site that is no
// address give not Ok, with the bad value quoted in the message. The server must see no request in
// any of the three cases.
TEST_F(IndexNowTest, NothingIsSentWithoutUrlsOrWithAnUnusableKeyOrSite) {
    TRecorder server(200);
    const TIndexNowResult none = NotifyIndexNow(server.Url(), kSite, kKey, {});
    EXPECT_TRUE(none.Ok);
    EXPECT_EQ(none.Message, "");
    const TIndexNowResult badKey = NotifyIndexNow(server.Url(), kSite, "kurz", {"https://www.example.org/a"});
    EXPECT_FALSE(badKey.Ok);
    EXPECT_THAT(badKey.Message, HasSubstr("\"kurz\""));
    const TIndexNowResult badSite = NotifyIndexNow(server.Url(), "keine Adresse", kKey, {"https://www.example.org/a"});
    EXPECT_FALSE(badSite.Ok);
    EXPECT_THAT(badSite.Message, HasSubstr("\"keine Adresse\""));
    EXPECT_TRUE(server.Requests().empty());
}

#else
TEST(IndexNowTest, NoticesReachTheTestServer) {
    GTEST_SKIP() << "not on Windows: the receiving test server is written with POSIX sockets";
}
#endif

// Twenty new keys, each 32 lower-case hex digits and accepted by IsIndexNowKey; the set size of 20
// proves no two are equal.
TEST(IndexNowKey, NewKeysAreThirtyTwoLowerCaseHexDigitsAndDiffer) {
    std::set<std::string> keys;
    for (int i = 0; i < 20; ++i) {
        const std::string key = MakeIndexNowKey();
        EXPECT_EQ(key.size(), 32u);
        EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
        EXPECT_TRUE(IsIndexNowKey(key));
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 20u);
}

// Covers the length bounds (8 and 128 accepted, 7 and 129 refused) and the character set: dashes
// and upper case are allowed, while underscore, space, slash and dots, a newline and non-ASCII
// letters are refused.
TEST(IndexNowKey, KeysOfEightToOneHundredTwentyEightLettersDigitsAndDashes) {
    const std::pair<std::string, bool> cases[] = {
        {"abcdefgh", true},           {"AB-cd-12", true},         {std::string(128, 'a'), true},
        {"abcdefg", false},           {std::string(129, 'a'), false}, {"", false},
        {"abcd_efgh", false},         {"abcd efgh", false},       {"../abcdefgh", false},
        {"abcdefgh\n", false},        {"straße-1234", false},
    };
    for (const auto& [key, valid] : cases) EXPECT_EQ(IsIndexNowKey(key), valid) << key;
}

// The first write creates the file holding only the key and returns true. A second write with the
// same content returns false and leaves the file alone, while a file that differs, even by a
// trailing newline, is rewritten. A key that is a path throws Error.
TEST(IndexNowKey, TheKeyFileHoldsExactlyTheKeyAndIsWrittenOnlyWhenNeeded) {
    test::TTempDir site;
    const fs::path file = site.Path() / (std::string(kKey) + ".txt");
    EXPECT_TRUE(WriteIndexNowKeyFile(site.Folder(), kKey));
    EXPECT_EQ(test::ReadAll(file), kKey);
#ifdef _WIN32
    EXPECT_FALSE(WriteIndexNowKeyFile(site.Folder(), kKey));
#else
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    EXPECT_FALSE(WriteIndexNowKeyFile(site.Folder(), kKey));
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // An unchanged inode shows the file was not replaced by a new one; the unchanged nanosecond
    // part of the modification time shows it was not rewritten in place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
#endif

    site.Write(file.filename().string(), std::string(kKey) + "\n");
    EXPECT_TRUE(WriteIndexNowKeyFile(site.Folder(), kKey));
    EXPECT_EQ(test::ReadAll(file), kKey);

    EXPECT_THROW(WriteIndexNowKeyFile(site.Folder(), "../../etc/x"), Error);
}

#ifndef _WIN32
// A link with the key file's name that points outside the site folder makes the write throw Error
// naming the link. The target keeps its content and the link stays a link.
TEST(IndexNowKey, AKeyFileLinkedOutOfTheFolderIsRefused) {
    test::TTempDir outside;
    test::TTempDir site;
    const fs::path target = outside.Write("fremd.txt", "fremd");
    const fs::path link = site.Path() / (std::string(kKey) + ".txt");
    fs::create_symlink(target, link);
    try {
        WriteIndexNowKeyFile(site.Folder(), kKey);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr(link.string()));
    }
    EXPECT_EQ(test::ReadAll(target), "fremd");
    EXPECT_TRUE(fs::is_symlink(link));
}
#else
TEST(IndexNowKey, AKeyFileLinkedOutOfTheFolderIsRefused) {
    GTEST_SKIP() << "not on Windows: symbolic links: wine cannot make them, and Windows only with a privilege";
}
#endif

} // namespace
} // namespace veldrin
