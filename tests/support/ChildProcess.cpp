// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ChildProcess.h"

#include "support/TempDir.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace veldrin::test {

namespace {

// A pipe filled to the last byte: {read end, write end}, blocking again, closed in a started program.
std::array<int, 2> FullPipe() {
    std::array<int, 2> ends{-1, -1};
    // O_CLOEXEC means exec closes both ends in the child; the only copy the program keeps is the
    // one dup2 places on stderr, which does not inherit the flag.
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const int flags = ::fcntl(ends[1], F_GETFL);
    ::fcntl(ends[1], F_SETFL, flags | O_NONBLOCK);
    const std::vector<char> block(4096, 'x');
    // Non-blocking writes fill the pipe in 4096-byte blocks until write fails; the single-byte
    // writes then take up whatever space remains.
    while (::write(ends[1], block.data(), block.size()) > 0) {
    }
    while (::write(ends[1], block.data(), 1) > 0) {
    }
    ::fcntl(ends[1], F_SETFL, flags);
    return ends;
}

} // namespace

TChildResult RunChild(const std::vector<std::string>& args, const TChildOptions& options) {
    TTempDir io;
    const std::string out = io.Folder() + "out", err = io.Folder() + "err";
    const std::array<int, 2> fullErr = options.FullStderr ? FullPipe() : std::array<int, 2>{-1, -1};
    pid_t pid = ::fork();
    if (pid == 0) {
        // stdin comes from /dev/null, so the child never waits for input.
        std::freopen("/dev/null", "r", stdin);
        std::freopen(out.c_str(), "w", stdout);
        std::freopen(err.c_str(), "w", stderr);
        // The full pipe replaces the stderr file, which therefore stays empty.
        if (options.FullStderr) ::dup2(fullErr[1], STDERR_FILENO);
        if (options.ClosedStdout) {
            // With its read end closed, any write to this pipe fails with EPIPE or raises SIGPIPE.
            int ends[2];
            if (::pipe(ends) != 0) ::_exit(126);
            ::close(ends[0]);
            ::dup2(ends[1], STDOUT_FILENO);
            std::signal(SIGPIPE, SIG_DFL);   // whatever the test runner chose: the program must cope itself
        }
        // Limits the child's address space to the given number of bytes.
        rlimit memory{options.AddressSpace, options.AddressSpace};
        ::setrlimit(RLIMIT_AS, &memory);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // The parent's read end stays open until the child ends, so the pipe stays full rather than
    // broken.
    if (options.FullStderr) ::close(fullErr[1]);
    if (options.OnStarted) options.OnStarted(pid);
    TChildResult result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.TimeoutSeconds);
    // WNOHANG returns 0 while the child is still running, and the loop polls every 10 ms.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        // Past the deadline the child is killed and reaped, and the result is marked as timed out.
        if (std::chrono::steady_clock::now() > deadline) {
            result.TimedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (options.FullStderr) ::close(fullErr[0]);
    result.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // A child killed by a signal reports 128 plus the signal number, so SIGKILL (9) gives 137.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Both files are read only after the child has ended, so they hold all of its output.
    result.Out = ReadAll(out);
    result.Err = ReadAll(err);
    return result;
}

} // namespace veldrin::test
