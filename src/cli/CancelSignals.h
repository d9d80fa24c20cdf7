// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the command line reacts to the signals that end a program.

namespace veldrin {

// SIGINT, SIGTERM and SIGHUP ask the running project to cancel, as Ctrl+C does: the run stops at its
// next cancel test, writes nothing, and the project file is still written back. A second Ctrl+C
// ends the program at once. SIGPIPE is ignored, so a closed stdout is a write error the program reports.
void InstallCancelHandler();

// True once one of those signals arrived.
bool CancelRequested();

// Flushes stdout; false (with errno set) when the text could not be delivered, e.g. to a closed pipe.
bool FlushStandardOutput();

} // namespace veldrin
