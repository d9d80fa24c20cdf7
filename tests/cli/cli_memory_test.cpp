// SPDX-License-Identifier: GPL-3.0-or-later
// The change memory on the command line: where it lives, --state, --no-state, --changes, and options of one run
// that a project file does not keep.
#include "support/ChildProcess.h"
#include "support/StateHome.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <csignal>
#include <fmt/format.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <regex>

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The binary under test, built into the build's bin folder; every run in this file starts it as a
// child process.
const std::string kCli = VELDRIN_BIN_DIR "/veldrin-cli";

// Sets only the time limit, so each memory test gets the same bound; exit code, stdout, stderr and
// any ending signal come back in the TChildResult.
test::TChildResult RunCli(const std::vector<std::string>& args) {
    test::TChildOptions options;
    options.TimeoutSeconds = 300;
    return test::RunChild(args, options);
}

// Entry names directly in `folder`, or an empty list when the folder is missing, so a run that
// made no memory reads as zero files. directory_iterator gives no fixed order, so callers only
// check the count or the single entry.
std::vector<std::string> StateFiles(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

// Each test starts with two pages: index.html, which becomes the site's root URL, and a.html.
// `state` is declared before `dir`, so it is constructed first and destroyed last.
class CliMemory : public ::testing::Test {
protected:
    CliMemory() {
        dir.Write("site/index.html", "<html><head><title>Start</title></head></html>");
        dir.Write("site/a.html", "<html><head><title>A</title></head></html>");
    }
    // Trailing slash included; the program is always given the folder in that form here.
    std::string Site() const { return dir.Folder() + "site/"; }
    test::TStateHome state;
    test::TTempDir dir;
};

// With no project file, no earlier count is kept, so every folder run here reports the previous
// run as 0 URLs, even when a memory exists.
TEST_F(CliMemory, AFolderRemembersInTheStateFolderAndReportsWhatChanged) {
    const std::vector<std::string> folder{kCli, "folder", Site(), "https://www.example.org/"};
    test::TChildResult first = RunCli(folder);
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    EXPECT_EQ(first.Out, "2 URL in Sitemaps erfasst.\nVorheriger Durchlauf: 0 URL.\n");
    const std::vector<std::string> files = StateFiles(state.Folder());
    ASSERT_EQ(files.size(), 1u);
    // One memory per folder, named "ordner-" plus 16 lowercase hex digits; only the shape of the
    // name is checked, not how it is derived.
    EXPECT_TRUE(std::regex_match(files[0], std::regex("ordner-[0-9a-f]{16}\\.sqlite")));
#ifndef _WIN32  // a file's mode: Windows gives it the access list of its folder
    // Only the owner may read or write the memory: mode 0600.
    EXPECT_EQ(fs::status(state.Folder() / files[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
#endif

    // Three kinds of change against the first run: a.html gets a new title (changed), b.html
    // appears (added), and index.html goes, so the root URL is removed. The count stays 2 (a.html
    // and b.html).
    dir.Write("site/a.html", "<html><head><title>A, neu</title></head></html>");
    dir.Write("site/b.html", "<html><head><title>B</title></head></html>");
    fs::remove(Site() + "index.html");
    std::vector<std::string> withChanges = folder;
    withChanges.insert(withChanges.end(), {"--changes", dir.Folder() + "changes.csv"});
    test::TChildResult second = RunCli(withChanges);
    ASSERT_EQ(second.ExitCode, 0) << second.Err;
    EXPECT_EQ(second.Out, "2 URL in Sitemaps erfasst.\nVorheriger Durchlauf: 0 URL.\n"
                          "Seit dem letzten Durchlauf: 1 URL neu, 1 geändert, 1 entfernt\n");
    // The change list is CSV with CRLF line ends and a url,change header; the rows come in this
    // order: changed, added, removed.
    EXPECT_EQ(test::ReadAll(dir.Folder() + "changes.csv"),
              "url,change\r\nhttps://www.example.org/a.html,changed\r\nhttps://www.example.org/b.html,added\r\n"
              "https://www.example.org/,removed\r\n");

    // Without a memory: nothing compared, nothing written, the list has its header only.
    std::vector<std::string> without = withChanges;
    // --no-state: no comparison line is printed, the change list holds its header only, and the
    // state folder still holds exactly the one memory from before.
    without.push_back("--no-state");
    test::TChildResult plain = RunCli(without);
    EXPECT_EQ(plain.Out, "2 URL in Sitemaps erfasst.\nVorheriger Durchlauf: 0 URL.\n");
    EXPECT_EQ(test::ReadAll(dir.Folder() + "changes.csv"), "url,change\r\n");
    EXPECT_EQ(StateFiles(state.Folder()).size(), 1u);

    // --state: a memory of its own, here a first one.
    std::vector<std::string> own = folder;
    // --state names a memory file outside the state folder. The first run with it finds no earlier
    // run and prints no change line; the second compares with it and finds nothing changed.
    own.insert(own.end(), {"--state", dir.Folder() + "eigen.sqlite"});
    EXPECT_EQ(RunCli(own).Out, "2 URL in Sitemaps erfasst.\nVorheriger Durchlauf: 0 URL.\n");
    EXPECT_TRUE(fs::exists(dir.Folder() + "eigen.sqlite"));
    EXPECT_THAT(RunCli(own).Out, HasSubstr("Seit dem letzten Durchlauf: 0 URL neu, 0 geändert, 0 entfernt"));
}

// A project's memory lies beside its file; the notices of one run leave the project file as it was.
TEST_F(CliMemory, AProjectRemembersBesideItsFileAndKeepsItsOwnSettings) {
    const std::string project = dir.Write("p.prj.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project><name>p</name><localpath>" + Site() +
        "</localpath><url>https://www.example.org/</url><options><indexfile>index.*</indexfile>"
        "<checkurl>False</checkurl><createxml>True</createxml><createhtml>False</createhtml></options>"
        "<filter><excludeempty>True</excludeempty><excludenoindex>True</excludenoindex>"
        "<file><include>*.htm*</include></file></filter></project>\n").string();
    // --robots-txt and --no-git-dates apply to this run only. A project's memory takes the project
    // file's name with .xml turned into .sqlite, so p.prj.xml gives p.prj.sqlite, and nothing goes
    // into the state folder.
    test::TChildResult first = RunCli({kCli, "run", project, "--robots-txt", "--no-git-dates"});
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    EXPECT_TRUE(fs::exists(dir.Folder() + "p.prj.sqlite"));
    EXPECT_TRUE(StateFiles(state.Folder()).empty());
    // The robots.txt line points at sitemap.xml below the project's URL.
    EXPECT_EQ(test::ReadAll(Site() + "robots.txt"), "Sitemap: https://www.example.org/sitemap.xml\n");
    const std::string saved = test::ReadAll(project);
    // Neither one-run option is saved into the project when it is written back.
    EXPECT_THAT(saved, Not(HasSubstr("robotstxt")));
    EXPECT_THAT(saved, Not(HasSubstr("gitdates")));
    // A later run without those options still finds the memory beside the project file.
    EXPECT_THAT(RunCli({kCli, "run", project}).Out, HasSubstr("Seit dem letzten Durchlauf: 0 URL neu, 0 geändert, 0 entfernt"));
}

// A run killed while it writes its memory leaves the memory of the run before whole: the next run compares with
// that one and gives each file the date it would have had without the killed run.
#ifndef _WIN32
TEST_F(CliMemory, ARunKilledWhileWritingTheMemoryLeavesThePreviousOne) {
#ifndef VELDRIN_TEST_HOOKS
    // Without the hook build, the program never stops at the point this test waits for.
    GTEST_SKIP() << "needs the stop point of a build with -DVELDRIN_TEST_HOOKS=ON";
#endif
    // 3000 pages spread over 30 folders, 100 each: page i goes to teil-(i/100), so page 2550 lies
    // in teil-25.
    for (int i = 0; i < 3000; ++i) dir.Write(fmt::format("site/teil-{}/seite-{}.html", i / 100, i), "<title>alt</title>");
    const std::string statePath = dir.Folder() + "gedaechtnis.sqlite";
    const std::vector<std::string> folder{kCli, "folder", Site(), "https://www.example.org/", "--state", statePath};
    // The first run writes the memory that the killed run must leave whole.
    ASSERT_EQ(RunCli(folder).ExitCode, 0);
    // Every even-numbered page is rewritten, 1500 in all: the number of changes the last run must
    // report.
    for (int i = 0; i < 3000; i += 2) dir.Write(fmt::format("site/teil-{}/seite-{}.html", i / 100, i), "<title>neu</title>");

    ::setenv("VELDRIN_TEST_STOP_BEFORE_MEMORY_COMMIT", "1", 1);
    test::TChildOptions options;
    options.TimeoutSeconds = 300;
    // waitid with WSTOPPED | WNOWAIT blocks until the child stops at the hook and leaves that
    // state to be collected by RunChild. The child is killed only if it really stopped; if it
    // ended instead, no signal is sent and the SIGKILL check below fails.
    options.OnStarted = [](pid_t pid) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOWAIT) == 0 && info.si_code == CLD_STOPPED)
            ::kill(pid, SIGKILL);
    };
    const test::TChildResult killed = test::RunChild(folder, options);
    ::unsetenv("VELDRIN_TEST_STOP_BEFORE_MEMORY_COMMIT");
    ASSERT_EQ(killed.Signal, SIGKILL) << killed.Err;
    // The journal file beside the memory shows that the kill came while the write was in progress.
    EXPECT_TRUE(fs::exists(statePath + "-journal"));   // the transaction was under way

    // Compared with the first run's memory, so exactly the 1500 rewritten pages count as changed;
    // the count is printed with a dot as the thousands separator.
    test::TChildResult after = RunCli(folder);
    ASSERT_EQ(after.ExitCode, 0) << after.Err;
    EXPECT_THAT(after.Out, HasSubstr("Seit dem letzten Durchlauf: 0 URL neu, 1.500 geändert, 0 entfernt"));
    // No output text containing "beiseite" appears in this run.
    EXPECT_THAT(after.Out, Not(HasSubstr("beiseite")));
}
#else
// Stands in the Windows build so the test name still shows up, as skipped.
TEST_F(CliMemory, ARunKilledWhileWritingTheMemoryLeavesThePreviousOne) {
    GTEST_SKIP() << "not on Windows: the run is stopped and killed with signals";
}
#endif

} // namespace
} // namespace veldrin
