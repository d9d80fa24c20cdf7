// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/RunUrlCheck.h"

#include "base/Error.h"

#include <fmt/format.h>

namespace veldrin {

// The checker is reset before the connection count is set, and reset again by the destructor, so
// the checks of this run neither meet nor outlive those of another.
TRunUrlCheck::TRunUrlCheck(TUrlChecker& AChecker, int AConnections, TProgress AProgress,
                           std::function<void()> ACheckCancel)
    : FChecker(AChecker), FProgress(std::move(AProgress)), FCheckCancel(std::move(ACheckCancel)) {
    FChecker.Reset();
    FChecker.SetConnections(AConnections);
}

TRunUrlCheck::~TRunUrlCheck() { FChecker.Reset(); }

size_t TRunUrlCheck::Enqueue(const std::string& AURL) { return FChecker.Enqueue(AURL); }

TUrlCheckResult TRunUrlCheck::Answer(size_t ATicket, const std::string& AURL, const std::string& AInfoPrefix) {
    const std::string info = AInfoPrefix + AURL;
    Report(info);
    // While Wait blocks, this callback repeats the report and then calls FCheckCancel; the run's
    // cancel test may throw from inside the wait.
    TUrlCheckResult result = FChecker.Wait(ATicket, [&] {
        Report(info);
        FCheckCancel();
    });
    FProgress("", -1, -1);
    // Only the first URL without an HTTP answer and its reason are kept, for the message of
    // FailWhenServerNeverAnswered; FUnanswered++ == 0 holds on that first one alone.
    if (result.Answer != TUrlAnswer::NoAnswer) {
        ++FAnswered;
    } else if (FUnanswered++ == 0) {
        FFirstUnansweredUrl = AURL;
        FFirstReason = result.Reason;
    }
    return result;
}

void TRunUrlCheck::KeepReporting(const std::string& AURL) {
    // FLastReport starts at the clock's epoch, so the first call always reports.
    if (std::chrono::steady_clock::now() - FLastReport < kUrlCheckIdleInterval) return;
    Report(kCheckInfoPrefix + AURL);
    FCheckCancel();
}

void TRunUrlCheck::Report(const std::string& AInfo) {
    FLastReport = std::chrono::steady_clock::now();
    FProgress(AInfo, -1, -1);
}

void TRunUrlCheck::FailWhenServerNeverAnswered() const {
    // One answered URL is enough to pass, and a run that checked nothing passes too.
    if (FUnanswered == 0 || FAnswered > 0) return;
    throw Error(fmt::format("Der Server \"{}\" ist nicht erreichbar ({}): keine URL wurde beantwortet.\r\n"
                            "Es wurde keine Sitemap geschrieben, die vorhandenen Dateien bleiben unverändert.",
                            ServerOfUrl(FFirstUnansweredUrl), FFirstReason));
}

} // namespace veldrin
