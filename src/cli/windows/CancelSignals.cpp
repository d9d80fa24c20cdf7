// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: Ctrl+C, Ctrl+Break and closing the console window ask the run to cancel. Writing to a closed pipe
// fails there without any signal, so the write error is reported as it is elsewhere.
#include "cli/CancelSignals.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace veldrin {
namespace {

std::atomic<bool> gCancelRequested{false};

BOOL WINAPI OnConsoleEvent(DWORD AEvent) {
    switch (AEvent) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        // A second Ctrl+C ends the program at once: the user's way out of a hanging request.
        return gCancelRequested.exchange(true) ? FALSE : TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The process ends when this handler returns: it waits here, so the run may stop at its next cancel test
        // and write the project file back, until the system's own time for closing runs out.
        gCancelRequested = true;
        ::Sleep(INFINITE);
        return TRUE;
    default: return FALSE;
    }
}

} // namespace

void InstallCancelHandler() { ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool CancelRequested() { return gCancelRequested; }

bool FlushStandardOutput() {
    errno = 0;
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

} // namespace veldrin
