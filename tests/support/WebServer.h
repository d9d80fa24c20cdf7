// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A real web server for tests: Debian's nginx on 127.0.0.1, plain http and https (with and without HTTP/2) with a
// certificate from a throw-away CA, serving tests/fixtures/web/site with the redirects and status codes of nginx.conf.in.
// Also: a port that refuses connections and a server that accepts but never answers.
#include "support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace veldrin::test {

// One request as the server logged it.
struct TLoggedRequest {
    std::string Scheme;     // "http" or "https"
    std::string Method;     // "HEAD", "GET", ...
    int Status = 0;
    long long BodyBytes = 0;  // response body bytes sent
    long long Connection = 0; // nginx's connection serial number
    std::string Protocol;   // "HTTP/1.1", "HTTP/2.0"
    std::string Uri;        // as requested, still percent-encoded
};

class TWebServer {
public:
    // Starts nginx; throws std::runtime_error (with nginx's own report) when it cannot be started.
    TWebServer();
    ~TWebServer();
    TWebServer(const TWebServer&) = delete;
    TWebServer& operator=(const TWebServer&) = delete;

    // True when nginx and openssl are installed, so a test can skip with a clear reason otherwise.
    static bool Available();

    int HttpPort() const { return FHttpPort; }
    int HttpsPort() const { return FHttpsPort; }
    // "http://127.0.0.1:<port>" + path; path starts with '/'.
    std::string HttpUrl(std::string_view path) const;
    // https with HTTP/2 offered, and https with HTTP/1.1 only.
    std::string HttpsUrl(std::string_view path) const;
    std::string Https1Url(std::string_view path) const;
    // The throw-away CA's certificate (PEM) that signed the server certificate.
    std::filesystem::path CaFile() const;
    // The served folder; tests may put more files there.
    std::filesystem::path SiteRoot() const;

    // Number of requests logged so far.
    size_t RequestCount() const;
    // The logged requests from index `from` on, waiting up to `timeout` until at least `count` of them are there
    // (nginx logs a request when it ends, which may be a moment after the client gave up on it).
    std::vector<TLoggedRequest> Requests(size_t from = 0, size_t count = 0,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    void MakeCertificates() const;
    void WriteConfig() const;
    bool Start();   // false when a port was taken meanwhile
    void Stop();

    TTempDir FDir;
    int FHttpPort = 0;
    int FHttpsPort = 0;
    int FHttps1Port = 0;
    pid_t FPid = -1;
};

// A port on 127.0.0.1 where nothing listens (bound once, then closed).
int RefusedPort();

// A listening socket that never accepts nor answers: a client's connection is taken into the backlog and then
// waits until the client gives up.
class TSilentServer {
public:
    TSilentServer();
    ~TSilentServer();
    TSilentServer(const TSilentServer&) = delete;
    TSilentServer& operator=(const TSilentServer&) = delete;
    int Port() const { return FPort; }

private:
    int FSocket = -1;
    int FPort = 0;
};

// Runs a program (no shell) and waits for it; throws std::runtime_error with its output when it fails.
void RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& outputFile);

} // namespace veldrin::test
