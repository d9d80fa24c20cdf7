// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs another program and collects what it writes: no shell, stdin from /dev/null, and a child that is
// never left behind (killed and reaped when the caller cancels or anything fails).
#include "base/Error.h"

#include <functional>
#include <string>
#include <vector>

namespace veldrin {

// The program named by TProgramCall::Arguments[0] is not on PATH (or cannot be executed there).
class ProgramMissingError : public Error {
public:
    using Error::Error;
};

struct TProgramCall {
    std::vector<std::string> Arguments;      // [0]: the program, looked up on PATH
    std::string WorkingFolder;               // empty: the caller's current folder
    std::vector<std::string> Environment;    // "NAME=value": added, or replacing the inherited value
    std::vector<std::string> DroppedPrefixes;  // inherited variables whose "NAME=" begins so are not passed on
    bool CaptureErrors = true;               // false: the child's stderr goes to /dev/null
};

struct TProgramResult {
    int ExitCode = -1;        // the program's exit status; 128 + signal number when a signal ended it
    std::string Output;       // all of stdout
    std::string ErrorOutput;  // the beginning of stderr (at most kMaxErrorOutputBytes)
};

inline constexpr std::size_t kMaxErrorOutputBytes = 64u << 10;

// Starts the program, reads its output to the end and waits for it. ACheckCancel, when given, is called
// at least every 100 ms meanwhile; whatever it raises ends the child (SIGTERM, then SIGKILL), which is
// reaped before the exception goes on. Raises ProgramMissingError when the program is not installed and
// Error (German, naming the program or folder) when it cannot be started or its output not be read.
TProgramResult RunProgram(const TProgramCall& ACall, const std::function<void()>& ACheckCancel = {});

} // namespace veldrin
