#pragma once
// Runs a program in a child process with stdin from /dev/null, collecting its output; a child that
// outlives its time limit is killed, so a program that blocks fails the test instead of hanging it.
#include <string>
#include <sys/resource.h>
#include <vector>

namespace veldrin::test {

struct ChildResult {
    int ExitCode = -1;       // 128 + signal number when the child was killed
    bool TimedOut = false;
    std::string Out, Err;
};

struct ChildLimits {
    int TimeoutSeconds = 60;
    rlim_t AddressSpace = RLIM_INFINITY;   // bytes of virtual memory the child may map
};

ChildResult RunChild(const std::vector<std::string>& args, const ChildLimits& limits = {});

} // namespace veldrin::test
