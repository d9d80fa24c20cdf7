// SPDX-License-Identifier: GPL-3.0-or-later
// veldrin-cli and Ctrl+C: the first one cancels the run, a second one ends the program at once.
#include "support/ChildProcess.h"
#include "support/SlowServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace veldrin {
namespace {

const std::string kCli = VELDRIN_BIN_DIR "/veldrin-cli";

// Waits up to 30 s for `condition`; false when the time ran out.
bool WaitFor(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// True while the process has a handler of its own for SIGINT (as /proc tells: the SigCgt mask).
bool CatchesInterrupt(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::strtoull(line.c_str() + 7, nullptr, 16) >> (SIGINT - 1)) & 1;
    return false;
}

// The run hangs in the URL check; the first Ctrl+C cancels it, and the program then blocks on its message to a
// stderr nobody reads, so it can only end by the second Ctrl+C: at once, by that signal.
TEST(CliInterrupt, SecondCtrlCEndsTheProgramAtOnce) {
    if (!test::TSlowServer::Available()) GTEST_SKIP() << test::TSlowServer::Missing();
    ::setenv("no_proxy", "*", 1);
    test::TSlowServer server(0.0);
    test::TTempDir dir;
    dir.Write("site/haengt.html", "<html></html>");
    bool firstTaken = false;
    test::TChildOptions options;
    options.TimeoutSeconds = 60;
    options.FullStderr = true;
    options.OnStarted = [&](pid_t pid) {
        // The request has reached the server, and the handler is in place since the program's start.
        ASSERT_TRUE(WaitFor([&] { return server.MostAtOnce() > 0; })) << "no request arrived";
        ASSERT_TRUE(CatchesInterrupt(pid));
        ::kill(pid, SIGINT);
        // The first Ctrl+C was taken: the handler gave way to the default.
        firstTaken = WaitFor([&] { return !CatchesInterrupt(pid); });
        ::kill(pid, SIGINT);
    };
    const test::TChildResult r =
        test::RunChild({kCli, "folder", dir.Folder() + "site/", server.Url("/"), "--check-url"}, options);
    EXPECT_TRUE(firstTaken);
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.Signal, SIGINT) << "exit code " << r.ExitCode;
}

} // namespace
} // namespace veldrin
