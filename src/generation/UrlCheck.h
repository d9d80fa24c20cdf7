// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asks the web server whether URLs exist: several at once over a few kept-alive connections (HTTP/2 streams where
// the server offers them). Only an HTTP answer decides; a check that got none says so instead of "missing".
#include "base/Constants.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace veldrin {

struct TUrlCheckSettings {
    long ConnectTimeoutSeconds = UrlConnectTimeoutSeconds;
    long RequestTimeoutSeconds = UrlRequestTimeoutSeconds;
    // How long checks may stay open without a single HTTP answer before the server counts as unreachable.
    long SilenceLimitSeconds = UrlSilenceLimitSeconds;
    int Connections = DefaultUrlCheckConnections;   // at most this many at the same time
    std::string ExtraCaFile;    // an additional trusted CA bundle (PEM), added to the system's trusted CAs
    std::string UserAgent = ProductName;
};

enum class TUrlAnswer {
    Found,      // the server answered 200
    Missing,    // the server answered with another status, or the URL is no web URL
    NoAnswer,   // no HTTP answer at all: name not resolved, connection refused, TLS failure, time-out
    Redirect,   // the server answered with a redirect (301, 302, 303, 307, 308 with a Location)
};

// A URL the server redirects, and the target it names (resolved).
using TRedirectedUrl = std::pair<std::string, std::string>;

struct TUrlCheckResult {
    TUrlAnswer Answer = TUrlAnswer::NoAnswer;
    std::string Reason;     // why there was no answer, in German; empty otherwise
    long Status = 0;        // the HTTP status of the answer; 0 without one
    std::string Location;   // Redirect: the target, resolved against the URL asked
};

// How often a wait calls its idle call (and so looks at a cancel request).
inline constexpr std::chrono::milliseconds kUrlCheckIdleInterval{100};
// Called while a check is waited for, every kUrlCheckIdleInterval; what it raises leaves the wait.
using TUrlCheckIdle = std::function<void()>;

// Per URL: "https://" (any letter case) is asked with GET, other http URLs with HEAD, and a HEAD answered 405 or 501
// is asked once more with GET. Only 200 is found; a redirect (301, 302, 303, 307, 308 with a Location) is reported
// with its target and never followed. An answer counts as soon as its status and headers arrived, no body is
// read. A check that got no HTTP answer is
// tried once more. Every request has the time limits of the settings; on top, when no HTTP answer at all came for
// SilenceLimitSeconds while checks were open, every check still open ends without answer and later ones are not
// sent, until Reset. That time is wall time, whatever the caller does between its calls, except for pauses of more
// than a second (a question to the user). So a server that stops answering costs at most that long after its last
// answer, whatever the number of URLs, while a slow server that still answers is never cut off.
class TUrlChecker {
public:
    // Raises Error when ExtraCaFile is given but cannot be read.
    explicit TUrlChecker(TUrlCheckSettings settings = {});
    ~TUrlChecker();
    TUrlChecker(const TUrlChecker&) = delete;
    TUrlChecker& operator=(const TUrlChecker&) = delete;

    // Queues a check; it runs while Wait runs. Returns the ticket for Wait.
    size_t Enqueue(const std::string& AURL);
    // Runs the queued checks until the ticket's result is known; each ticket is waited for once.
    TUrlCheckResult Wait(size_t ATicket, const TUrlCheckIdle& AIdle = {});
    // Lets the checks run on without waiting; true when the ticket's result is known (Wait then returns at once).
    bool Ready(size_t ATicket);
    // Drops every queued and running check and starts the silence clock anew.
    void Reset();
    // Connections for the checks from now on.
    void SetConnections(int AConnections);

    // One check on its own.
    TUrlCheckResult Check(const std::string& AURL);
    // True only when the server answers 200; any failure is false. Never raises.
    bool UrlExists(const std::string& AURL);
    // Connections opened so far, for measurements.
    long ConnectionsOpened() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// The process-wide checker, created on first use and kept until the program ends.
TUrlChecker& DefaultUrlChecker();
bool UrlExists(const std::string& AURL);

// The connection count of a setting: missing or below 1 gives the default, more than the maximum the maximum.
int UrlCheckConnectionsOf(std::optional<int> ASetting);

// A redirect's Location resolved against the URL asked, as a client follows it (spaces and bytes beyond ASCII
// encoded; CanonicalUrl's ResolveUrl is the strict RFC 3986 form for comparing); AReference
// itself when either cannot be parsed.
std::string ResolveLocation(const std::string& ABase, const std::string& AReference);

// "host" or "host:port" of a URL, for messages; the URL itself when it cannot be parsed.
std::string ServerOfUrl(const std::string& AURL);

} // namespace veldrin
