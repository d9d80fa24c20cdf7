// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a program in a child process with stdin from /dev/null, collecting its output; a child that
// outlives its time limit is killed, so a program that blocks fails the test instead of hanging it.
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>
#ifdef _WIN32
using rlim_t = unsigned long long;  // no address space limit there: the value is not used
inline constexpr rlim_t RLIM_INFINITY = ~0ull;
#else
#include <sys/resource.h>
#endif

namespace veldrin::test {

struct TChildResult {
    int ExitCode = -1;       // 128 + signal number when the child was killed
    int Signal = 0;          // the signal that ended the child; 0 when it exited
    bool TimedOut = false;
    std::string Out, Err;
};

struct TChildOptions {
    int TimeoutSeconds = 60;
    rlim_t AddressSpace = RLIM_INFINITY;   // bytes of virtual memory the child may map
    std::function<void(pid_t)> OnStarted = {};  // may signal the child while it runs
    bool ClosedStdout = false;             // stdout a pipe whose reader is gone before the child writes
    bool FullStderr = false;               // stderr a full pipe nobody reads: the child's first write there blocks
};

TChildResult RunChild(const std::vector<std::string>& args, const TChildOptions& options = {});

} // namespace veldrin::test
