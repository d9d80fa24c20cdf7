// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ProgramOutput.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

#ifndef _WIN32
TProgramResult Shell(const std::string& AScript, TProgramCall ACall = {}) {
    ACall.Arguments = {"sh", "-c", AScript};
    return RunProgram(ACall);
}

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

bool NoChildLeft() {
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST(RunProgram, ReportsExitStatusOutputAndErrorsApart) {
    struct TCase {
        const char* Script;
        int ExitCode;
        std::string_view Output;
        const char* Errors;
    };
    const TCase cases[] = {
        {"printf 'a\\0b'; printf oops >&2; exit 3", 3, std::string_view("a\0b", 3), "oops"},
        {"true", 0, "", ""},
        {"read line; echo \"read $?\"", 0, "read 1\n", ""},   // stdin is at its end at once
        {"kill -9 $$", 128 + SIGKILL, "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Script);
        const TProgramResult result = Shell(c.Script);
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        EXPECT_EQ(result.Output, c.Output);
        EXPECT_EQ(result.ErrorOutput, c.Errors);
    }
    TProgramCall quiet;
    quiet.CaptureErrors = false;
    EXPECT_EQ(Shell("echo out; echo err >&2", quiet).ErrorOutput, "");
    EXPECT_TRUE(NoChildLeft());
}

TEST(RunProgram, PassesWorkingFolderArgumentsAndEnvironment) {
    test::TTempDir dir;
    ::setenv("VELDRIN_DROPPED_X", "1", 1);
    ::setenv("VELDRIN_REPLACED", "old", 1);
    TProgramCall call;
    call.Arguments = {"sh", "-c", "pwd; printf '%s|' \"$1\"; env | grep ^VELDRIN_ | sort", "sh", "two words 'q' \"\n"};
    call.WorkingFolder = dir.Path().string();
    call.Environment = {"VELDRIN_REPLACED=new", "VELDRIN_ADDED=a=b"};
    call.DroppedPrefixes = {"VELDRIN_DROPPED_"};
    const TProgramResult result = RunProgram(call);
    ::unsetenv("VELDRIN_DROPPED_X");
    ::unsetenv("VELDRIN_REPLACED");
    EXPECT_EQ(result.Output, fs::canonical(dir.Path()).string() + "\ntwo words 'q' \"\n|VELDRIN_ADDED=a=b\n"
                                                                  "VELDRIN_REPLACED=new\n");
}

TEST(RunProgram, StartsTheChildWithNoSignalBlockedOrIgnored) {
    // The caller's thread may block SIGTERM (the run's signal handling) or ignore SIGPIPE: the child must
    // not inherit either, or it could not be stopped or would not end at a closed pipe.
    sigset_t term, previousMask;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &term, &previousMask), 0);
    struct sigaction ignore {}, previousPipe{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previousPipe);
    TProgramCall call;
    call.Arguments = {"grep", "-E", "^Sig(Blk|Ign):", "/proc/self/status"};
    const TProgramResult result = RunProgram(call);
    ::sigaction(SIGPIPE, &previousPipe, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    // Bits of the signals 1 to 31; the C library keeps its own real-time signals above them ignored.
    const std::size_t ignored = result.Output.find("SigIgn:\t");
    ASSERT_NE(ignored, std::string::npos) << result.Output;
    EXPECT_EQ(std::stoull(result.Output.substr(7), nullptr, 16) & 0x7fffffffu, 0u) << result.Output;
    EXPECT_EQ(std::stoull(result.Output.substr(ignored + 8), nullptr, 16) & 0x7fffffffu, 0u) << result.Output;
}

TEST(RunProgram, ReadsBigOutputWhileDrainingAFullErrorStream) {
    // 1 MiB on stderr after the output: a child whose stderr nobody read would block for ever.
    const TProgramResult result = Shell("head -c 110000000 /dev/zero; head -c 1048576 /dev/zero >&2");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Output.size(), 110000000u);
    EXPECT_EQ(result.ErrorOutput.size(), kMaxErrorOutputBytes);
}

TEST(RunProgram, TellsAMissingProgramFromAFailingOne) {
    const std::size_t descriptors = OpenDescriptors();
    TProgramCall missing;
    missing.Arguments = {"veldrin-no-such-program"};
    EXPECT_THROW(RunProgram(missing), ProgramMissingError);
    TProgramCall failing;
    failing.Arguments = {"false"};
    EXPECT_EQ(RunProgram(failing).ExitCode, 1);
    TProgramCall badFolder;
    badFolder.Arguments = {"true"};
    badFolder.WorkingFolder = "/nonexistent-veldrin-folder";
    try {
        RunProgram(badFolder);
        ADD_FAILURE() << "no error";
    } catch (const ProgramMissingError&) {
        ADD_FAILURE() << "a missing folder is no missing program";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("/nonexistent-veldrin-folder"));
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_TRUE(NoChildLeft());
}

struct TCancelled {};

// The child writes its process id into a file and then waits silently; the check cancels once the file
// is there, so the cancellation comes while the child writes nothing.
void ExpectCancelEndsChild(const std::string& AScriptTail) {
    test::TTempDir dir;
    const fs::path pidFile = dir.Path() / "pid";
    const std::size_t descriptors = OpenDescriptors();
    TProgramCall call;
    call.Arguments = {"sh", "-c", "echo $$ > pid.tmp && mv pid.tmp pid; " + AScriptTail};
    call.WorkingFolder = dir.Path().string();
    int checks = 0;
    EXPECT_THROW(RunProgram(call,
                            [&] {
                                ++checks;
                                if (fs::exists(pidFile)) throw TCancelled{};
                            }),
                 TCancelled);
    EXPECT_GE(checks, 1);
    const pid_t pid = std::stoi(test::ReadAll(pidFile));
    EXPECT_EQ(::kill(pid, 0), -1) << "the child still exists (running or unreaped)";
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST(RunProgram, CancelEndsAndReapsTheChild) {
    ExpectCancelEndsChild("exec sleep 600");
    // One that ignores SIGTERM gets SIGKILL.
    ExpectCancelEndsChild("trap '' TERM; while :; do sleep 1; done");
    // Cancelling after the output ended, while the child still runs.
    ExpectCancelEndsChild("exec sleep 600 >/dev/null 2>&1");
    EXPECT_TRUE(NoChildLeft());
}

#else
// Windows: the child is cmd.exe, which every Windows installation has.
TProgramResult Cmd(const std::string& ALine, TProgramCall ACall = {}) {
    ACall.Arguments = {"cmd", "/c", ALine};
    return RunProgram(ACall);
}

TEST(RunProgram, ReportsExitCodeOutputAndErrorsApartOnWindows) {
    const TProgramResult result = Cmd("echo out& echo err 1>&2& exit 3");
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_THAT(result.Output, HasSubstr("out"));
    EXPECT_THAT(result.Output, ::testing::Not(HasSubstr("err")));
    EXPECT_THAT(result.ErrorOutput, HasSubstr("err"));
    TProgramCall quiet;
    quiet.CaptureErrors = false;
    EXPECT_EQ(Cmd("echo err 1>&2", quiet).ErrorOutput, "");
}

TEST(RunProgram, PassesWorkingFolderAndEnvironmentOnWindows) {
    test::TTempDir dir;
    ::setenv("VELDRIN_DROPPED_X", "1", 1);
    ::setenv("VELDRIN_REPLACED", "old", 1);
    TProgramCall call;
    call.WorkingFolder = dir.Path().string();
    call.Environment = {"VELDRIN_REPLACED=new", "VELDRIN_ADDED=a=b"};
    call.DroppedPrefixes = {"VELDRIN_DROPPED_"};
    const TProgramResult result = Cmd("cd& echo [%VELDRIN_REPLACED%][%VELDRIN_ADDED%][%VELDRIN_DROPPED_X%]", call);
    ::unsetenv("VELDRIN_DROPPED_X");
    ::unsetenv("VELDRIN_REPLACED");
    EXPECT_THAT(result.Output, HasSubstr(dir.Path().filename().string()));
    // A dropped variable stays unexpanded: cmd keeps %NAME% of a variable it does not have.
    EXPECT_THAT(result.Output, HasSubstr("[new][a=b][%VELDRIN_DROPPED_X%]"));
}

TEST(RunProgram, TellsAMissingProgramFromAFailingOneOnWindows) {
    TProgramCall missing;
    missing.Arguments = {"veldrin-no-such-program"};
    EXPECT_THROW(RunProgram(missing), ProgramMissingError);
    EXPECT_EQ(Cmd("exit 1").ExitCode, 1);
    TProgramCall badFolder;
    badFolder.Arguments = {"cmd", "/c", "exit 0"};
    badFolder.WorkingFolder = "C:/veldrin-no-such-folder";
    EXPECT_THROW(RunProgram(badFolder), Error);
}

TEST(RunProgram, CancelEndsTheChildOnWindows) {
    // A child that would run for a long time: the first cancel check ends it, and RunProgram returns only then.
    TProgramCall call;
    call.Arguments = {"cmd", "/c", "for /L %i in (1,1,2000000000) do @rem"};
    int checks = 0;
    EXPECT_THROW(RunProgram(call, [&] { if (++checks == 2) throw Error("abgebrochen"); }), Error);
    EXPECT_EQ(checks, 2);
}
#endif

} // namespace
} // namespace veldrin
