// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The URL check of one run: the checks go ahead in parallel while the run takes their answers in walk order;
// it keeps the lists of missing, redirected and unchecked URLs and fails the run when the server never answered.
#include "generation/UrlCheck.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace veldrin {

class TRunUrlCheck {
public:
    static constexpr const char* kCheckInfoPrefix = "prüfe URL : ";
    using TProgress = std::function<void(const std::string& AInfo, int APos, int AMax)>;

    // AProgress and ACheckCancel are the run's; the checker gets AConnections and a fresh start.
    TRunUrlCheck(TUrlChecker& AChecker, int AConnections, TProgress AProgress, std::function<void()> ACheckCancel);
    // Drops the checks still open (after a cancel or an error).
    ~TRunUrlCheck();
    TRunUrlCheck(const TRunUrlCheck&) = delete;
    TRunUrlCheck& operator=(const TRunUrlCheck&) = delete;

    // Starts the check of a URL, for Answer later.
    size_t Enqueue(const std::string& AURL);
    // Lets the checks run on without waiting; true when Answer would not have to wait for the ticket.
    bool Ready(size_t ATicket) { return FChecker.Ready(ATicket); }
    // The answer for the ticket of AURL: reports AInfoPrefix + AURL before and an empty text after, and while it
    // waits repeats that report (which changes nothing) about every 0.1 s, so the receiver can take a cancel request.
    TUrlCheckResult Answer(size_t ATicket, const std::string& AURL, const std::string& AInfoPrefix = kCheckInfoPrefix);
    // While the run prepares files ahead of AURL's file, whose answer is still out: the report Answer repeats,
    // when none came for about 0.1 s, so that a window stays alive and a cancel request is taken.
    void KeepReporting(const std::string& AURL);

    // Raises the German error naming the server when checks were made and none got an HTTP answer.
    void FailWhenServerNeverAnswered() const;

    // The URLs checked so far, answered or not.
    size_t CheckedCount() const { return FAnswered + FUnanswered; }

    std::vector<std::string> MissingUrls;     // the server answered, neither 200 nor a redirect: left out
    std::vector<TRedirectedUrl> RedirectedUrls;   // the server redirects them: left out
    std::vector<std::string> UncheckedUrls;   // no HTTP answer: kept in the sitemaps

private:
    TUrlChecker& FChecker;
    TProgress FProgress;
    std::function<void()> FCheckCancel;
    void Report(const std::string& AInfo);

    std::chrono::steady_clock::time_point FLastReport{};
    size_t FAnswered = 0;
    size_t FUnanswered = 0;
    std::string FFirstUnansweredUrl, FFirstReason;
};

} // namespace veldrin
