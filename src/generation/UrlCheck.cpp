// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/UrlCheck.h"

#include "base/Text.h"
#include "generation/CurlFailure.h"
#include "generation/CurlHandles.h"
#include "generation/TrustedCas.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#if LIBCURL_VERSION_NUM < 0x075700
#error "libcurl 7.87 or newer is needed (CURLOPT_QUICK_EXIT)"
#endif

namespace veldrin {
namespace {

using TClock = std::chrono::steady_clock;

// Time between two steps of a wait up to this long counts as silence of the server; a longer pause of the caller
// does not.
constexpr std::chrono::seconds kLongestCountedPause{1};

enum class TMethod { Head, Get };

// One check on its way: the first request, the GET after a refused HEAD, the second try.
struct TTransfer {
    size_t Ticket = 0;
    std::string Url;
    bool Https = false;
    TMethod Method = TMethod::Head;
    bool Retried = false;
    TCurlHandle Easy;
    long Status = 0;        // status of the last complete response head
    std::string Location;   // its Location header as sent
    bool Stopped = false;   // stopped on purpose once the final status was known
};

constexpr std::string_view kLocationHeader = "location:";

// The value of a header line, without the white space around it.
std::string HeaderValue(std::string_view line, size_t nameLength) {
    line.remove_prefix(nameLength);
    const size_t first = line.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return "";
    return std::string(line.substr(first, line.find_last_not_of(" \t\r\n") + 1 - first));
}

// The transfer ends as soon as the head of its response is complete: a slow or endless body cannot turn a known
// status into a time-out. A HEAD ends there anyway, and stopping it would cost its kept-alive connection. An
// interim head (1xx) is no answer: its headers are forgotten.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    const size_t length = size * count;
    auto* t = static_cast<TTransfer*>(user);
    const std::string_view line(data, length);
    if (StartsWithIgnoreCase(line, kLocationHeader)) t->Location = HeaderValue(line, kLocationHeader.size());
    const bool headEnds = line == "\r\n" || line == "\n";
    if (!headEnds) return length;
    long code = 0;
    if (curl_easy_getinfo(t->Easy.get(), CURLINFO_RESPONSE_CODE, &code) != CURLE_OK || code < 200) {
        t->Location.clear();
        return length;
    }
    t->Status = code;
    if (t->Method == TMethod::Get) {
        t->Stopped = true;
        return 0;
    }
    return length;
}

// Any body byte that still arrives ends the transfer.
size_t OnBody(char*, size_t, size_t, void* user) {
    static_cast<TTransfer*>(user)->Stopped = true;
    return 0;
}

bool IsRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A redirect names its target; an answer that moves without saying where to is no page either.
TUrlCheckResult Answered(const TTransfer& t, long status) {
    if (status == 200) return {TUrlAnswer::Found, "", status, ""};
    if (IsRedirectStatus(status) && !t.Location.empty())
        return {TUrlAnswer::Redirect, "", status, ResolveLocation(t.Url, t.Location)};
    return {TUrlAnswer::Missing, "", status, ""};
}

TUrlCheckResult Classify(const TTransfer& t, CURLcode rc) {
    if (t.Stopped && rc == CURLE_WRITE_ERROR) return Answered(t, t.Status);
    if (std::optional<std::string> reason = NoAnswerReason(rc)) return {TUrlAnswer::NoAnswer, std::move(*reason), 0, ""};
    long code = 0;
    if (curl_easy_getinfo(t.Easy.get(), CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code > 0)
        return Answered(t, code);
    return {TUrlAnswer::NoAnswer, kNoHttpAnswer, 0, ""};
}

bool StartsWithScheme(const std::string& url, std::string_view scheme) {
    return LowerAscii(std::string_view(url).substr(0, scheme.size())) == scheme;
}

} // namespace

struct TUrlChecker::TImpl {
    explicit TImpl(TUrlCheckSettings settings) : Settings(std::move(settings)), TrustedCas(Settings.ExtraCaFile) {
        Share.reset(curl_share_init());
        Multi.reset(curl_multi_init());
        if (!Share || !Multi) throw std::bad_alloc();
        // TLS sessions and name lookups are shared by the transfers; the multi handle keeps their connections.
        curl_share_setopt(Share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(Share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_multi_setopt(Multi.get(), CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
        SetConnections(Settings.Connections);
    }
    ~TImpl() { Reset(); }

    TUrlCheckSettings Settings;
    TTrustedCas TrustedCas;
    TCurlShareHandle Share;
    TCurlMultiHandle Multi;
    std::deque<std::unique_ptr<TTransfer>> Waiting;
    std::vector<std::unique_ptr<TTransfer>> Running;
    std::unordered_map<size_t, TUrlCheckResult> Results;
    size_t NextTicket = 0;
    long Connections = 0;
    TClock::duration Silence{};   // checks open since the last HTTP answer
    TClock::time_point LastVisit{};   // the end of the last step, or when checks were opened after a rest
    bool AnswerCame = false;      // an HTTP answer came during the current step
    bool GivenUp = false;         // the silence limit passed: nothing more is sent until Reset

    void SetConnections(int n) {
        Settings.Connections = UrlCheckConnectionsOf(n);
        const long limit = Settings.Connections;
        curl_multi_setopt(Multi.get(), CURLMOPT_MAX_TOTAL_CONNECTIONS, limit);
        curl_multi_setopt(Multi.get(), CURLMOPT_MAX_HOST_CONNECTIONS, limit);
        curl_multi_setopt(Multi.get(), CURLMOPT_MAXCONNECTS, limit);
    }

    void Reset() {
        for (auto& t : Running) curl_multi_remove_handle(Multi.get(), t->Easy.get());
        Running.clear();
        Waiting.clear();
        Results.clear();
        Silence = {};
        GivenUp = false;
    }

    bool Idle() const { return Running.empty() && Waiting.empty(); }

    // A check of its own, after an earlier one gave up on the server, asks the server again.
    void FreshStartWhenIdle() {
        if (!Idle()) return;
        Silence = {};
        GivenUp = false;
    }

    size_t Enqueue(const std::string& url, bool https) {
        const size_t ticket = NextTicket++;
        if (GivenUp) {
            Results[ticket] = SilenceResult();
            return ticket;
        }
        // The silence clock runs only while checks are open.
        if (Idle()) LastVisit = TClock::now();
        auto t = std::make_unique<TTransfer>();
        t->Ticket = ticket;
        t->Url = url;
        t->Https = https;
        t->Method = https ? TMethod::Get : TMethod::Head;
        Waiting.push_back(std::move(t));
        return ticket;
    }

    TUrlCheckResult SilenceResult() const {
        return {TUrlAnswer::NoAnswer, fmt::format("keine Antwort des Servers seit {} s", Settings.SilenceLimitSeconds), 0,
                ""};
    }

    bool Prepare(TTransfer& t) const {
        t.Easy.reset(curl_easy_init());
        CURL* h = t.Easy.get();
        if (!h) return false;
        t.Status = 0;
        t.Location.clear();
        t.Stopped = false;
        // CURLOPT_NOSIGNAL stays off: with it curl would no longer shield the program from SIGPIPE when a server
        // drops a TLS connection (name lookups run in a thread, so no alarm signal is involved; Windows has neither
        // signal, and the option changes nothing there). QUICK_EXIT lets a
        // cancelled transfer go without waiting for a name lookup that hangs.
        return curl_easy_setopt(h, CURLOPT_URL, t.Url.c_str()) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, t.Https ? "https" : "http") == CURLE_OK &&
               // A redirect is an answer of its own, reported with its target: never followed.
               curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_NOBODY, t.Method == TMethod::Head ? 1L : 0L) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, Settings.ConnectTimeoutSeconds) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_TIMEOUT, Settings.RequestTimeoutSeconds) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_USERAGENT, Settings.UserAgent.c_str()) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_HEADERDATA, &t) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_WRITEDATA, &t) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_PRIVATE, &t) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_SHARE, Share.get()) == CURLE_OK &&
               // An https server may offer HTTP/2: wait for its answer and share that connection.
               curl_easy_setopt(h, CURLOPT_PIPEWAIT, t.Https ? 1L : 0L) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK && TrustedCas.Apply(h);
    }

    // Starts waiting checks while connections are free. Only started transfers enter curl, so a request's time
    // limit never runs while it waits for a connection.
    void StartTransfers() {
        while (!Waiting.empty() && Running.size() < static_cast<size_t>(Settings.Connections)) {
            std::unique_ptr<TTransfer> t = std::move(Waiting.front());
            Waiting.pop_front();
            if (!Prepare(*t) || curl_multi_add_handle(Multi.get(), t->Easy.get()) != CURLM_OK) {
                Results[t->Ticket] = {TUrlAnswer::NoAnswer, "interner Fehler", 0, ""};
                continue;
            }
            Running.push_back(std::move(t));
        }
    }

    std::unique_ptr<TTransfer> TakeRunning(TTransfer* t) {
        auto it = std::find_if(Running.begin(), Running.end(), [t](const auto& r) { return r.get() == t; });
        std::unique_ptr<TTransfer> owned = std::move(*it);
        Running.erase(it);
        curl_multi_remove_handle(Multi.get(), owned->Easy.get());
        return owned;
    }

    void Finished(std::unique_ptr<TTransfer> t, CURLcode rc) {
        long connects = 0;
        if (curl_easy_getinfo(t->Easy.get(), CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK) Connections += connects;
        TUrlCheckResult result = Classify(*t, rc);
        if (result.Answer != TUrlAnswer::NoAnswer) AnswerCame = true;
        // Many servers refuse HEAD but serve the page: their answer to GET is the one that counts.
        if (t->Method == TMethod::Head && (t->Status == 405 || t->Status == 501)) {
            t->Method = TMethod::Get;
            Waiting.push_front(std::move(t));
            return;
        }
        // Tried once more, behind the checks already waiting, so that a page that hangs does not hold up the rest.
        if (result.Answer == TUrlAnswer::NoAnswer && !t->Retried && !GivenUp) {
            t->Retried = true;
            Waiting.push_back(std::move(t));
            return;
        }
        Results[t->Ticket] = std::move(result);
    }

    void CollectFinished() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(Multi.get(), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            TTransfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            const CURLcode rc = msg->data.result;
            Finished(TakeRunning(t), rc);
        }
    }

    // Ends every open check without answer; later ones are not sent until Reset.
    void GiveUp() {
        GivenUp = true;
        for (auto& t : Running) {
            curl_multi_remove_handle(Multi.get(), t->Easy.get());
            Results[t->Ticket] = SilenceResult();
        }
        for (auto& t : Waiting) Results[t->Ticket] = SilenceResult();
        Running.clear();
        Waiting.clear();
    }

    // One round: start, let curl work, collect; then, unless the ticket is done or mayWait is false, wait up to
    // kUrlCheckIdleInterval for news.
    void Step(size_t ticket, bool mayWait = true) {
        AnswerCame = false;
        StartTransfers();
        int running = 0;
        curl_multi_perform(Multi.get(), &running);
        CollectFinished();
        StartTransfers();
        if (mayWait && !Running.empty() && !Results.count(ticket))
            curl_multi_poll(Multi.get(), nullptr, 0, static_cast<int>(kUrlCheckIdleInterval.count()), nullptr);
        CountSilence();
    }

    // The silence is all the time since the last HTTP answer while checks were open, however the caller spent it
    // between two steps (its reports, the files it prepares), so that it ends on time beside a busy caller. Only a
    // longer pause (a question to the user) is left out: nobody listened to the server then.
    void CountSilence() {
        const TClock::time_point now = TClock::now();
        const TClock::duration passed = now - LastVisit;
        LastVisit = now;
        if (AnswerCame)
            Silence = {};
        else if (passed <= kLongestCountedPause)
            Silence += passed;
        if (Silence >= std::chrono::seconds(Settings.SilenceLimitSeconds)) GiveUp();
    }

    TUrlCheckResult Wait(size_t ticket, const TUrlCheckIdle& idle) {
        TClock::time_point lastIdle = TClock::now();
        for (;;) {
            if (auto it = Results.find(ticket); it != Results.end()) {
                TUrlCheckResult result = std::move(it->second);
                Results.erase(it);
                return result;
            }
            // Nothing runs that could give this ticket a result: waited for twice, or dropped by Reset.
            if (Idle()) throw std::logic_error("URL check: unknown ticket");
            Step(ticket);
            if (idle && TClock::now() - lastIdle >= kUrlCheckIdleInterval) {
                idle();
                lastIdle = TClock::now();
            }
        }
    }
};

TUrlChecker::TUrlChecker(TUrlCheckSettings settings) {
    EnsureCurlGlobal();
    FImpl = std::make_unique<TImpl>(std::move(settings));
}

TUrlChecker::~TUrlChecker() = default;

size_t TUrlChecker::Enqueue(const std::string& AURL) {
    if (StartsWithScheme(AURL, "https://")) return FImpl->Enqueue(AURL, true);
    // Only web URLs are asked for: another scheme, or none, is not a page of the site.
    if (!StartsWithScheme(AURL, "http://")) {
        const size_t ticket = FImpl->NextTicket++;
        FImpl->Results[ticket] = {TUrlAnswer::Missing, "", 0, ""};
        return ticket;
    }
    return FImpl->Enqueue(AURL, false);
}

TUrlCheckResult TUrlChecker::Wait(size_t ATicket, const TUrlCheckIdle& AIdle) { return FImpl->Wait(ATicket, AIdle); }

bool TUrlChecker::Ready(size_t ATicket) {
    if (!FImpl->Results.count(ATicket) && !FImpl->Idle()) FImpl->Step(ATicket, false);
    return FImpl->Results.count(ATicket) > 0;
}

void TUrlChecker::Reset() { FImpl->Reset(); }

void TUrlChecker::SetConnections(int AConnections) { FImpl->SetConnections(AConnections); }

TUrlCheckResult TUrlChecker::Check(const std::string& AURL) {
    FImpl->FreshStartWhenIdle();
    return Wait(Enqueue(AURL));
}

bool TUrlChecker::UrlExists(const std::string& AURL) {
    try {
        return Check(AURL).Answer == TUrlAnswer::Found;
    } catch (...) {
        return false;
    }
}

long TUrlChecker::ConnectionsOpened() const { return FImpl->Connections; }

TUrlChecker& DefaultUrlChecker() {
    static TUrlChecker checker;
    return checker;
}

bool UrlExists(const std::string& AURL) { return DefaultUrlChecker().UrlExists(AURL); }

int UrlCheckConnectionsOf(std::optional<int> ASetting) {
    if (!ASetting || *ASetting < 1) return DefaultUrlCheckConnections;
    return std::min(*ASetting, MaxUrlCheckConnections);
}

std::string ServerOfUrl(const std::string& AURL) {
    TCurlUrlHandle url(curl_url());
    char* host = nullptr;
    if (!url || curl_url_set(url.get(), CURLUPART_URL, AURL.c_str(), 0) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK)
        return AURL;
    std::string server = host;
    curl_free(host);
    char* port = nullptr;
    if (curl_url_get(url.get(), CURLUPART_PORT, &port, 0) == CURLUE_OK) {
        server.append(":").append(port);
        curl_free(port);
    }
    return server;
}

std::string ResolveLocation(const std::string& ABase, const std::string& AReference) {
    TCurlUrlHandle url(curl_url());
    char* resolved = nullptr;
    // As a client follows it: spaces and bytes beyond ASCII encoded, any scheme taken as written.
    const unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE;
    if (!url || curl_url_set(url.get(), CURLUPART_URL, ABase.c_str(), flags) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_URL, AReference.c_str(), flags) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_URL, &resolved, 0) != CURLUE_OK)
        return AReference;
    std::string result = resolved;
    curl_free(resolved);
    return result;
}

} // namespace veldrin
