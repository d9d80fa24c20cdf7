// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CancelSignals.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace veldrin {
namespace {

volatile std::sig_atomic_t gCancelRequested = 0;

extern "C" void OnCancelSignal(int) { gCancelRequested = 1; }

void Catch(int signal, int flags) {
    struct sigaction action {};
    action.sa_handler = OnCancelSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a question waiting at the terminal returns and counts as declined.
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

} // namespace

void InstallCancelHandler() {
    // Only Ctrl+C falls back to the default after the first one: the user's way out of a hanging request.
    Catch(SIGINT, SA_RESETHAND);
    Catch(SIGTERM, 0);
    Catch(SIGHUP, 0);
    std::signal(SIGPIPE, SIG_IGN);
}

bool CancelRequested() { return gCancelRequested != 0; }

bool FlushStandardOutput() {
    errno = 0;
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

} // namespace veldrin
