// SPDX-License-Identifier: GPL-3.0-or-later
// The project file under faults: a run killed or a disk full while the backup is written, odd files
// in place of a project, and bytes that are no valid XML text.
#include "base/Error.h"
#include "base/Text.h"
#include "project/SitemapProject.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#endif

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;

// Collects the bare names of the entries directly inside dir, without descending into subfolders.
// A test can then compare the folder with an exact set, so any leftover temporary or partial file
// shows up as an extra name.
std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

#ifndef _WIN32
// Saves in a child process whose files may not grow beyond `limit` bytes, as on a full disk. With
// SIGXFSZ at its default the child is killed in the middle of the write; ignored, the write fails.
int SaveWithFileSizeLimit(TSitemapProject& project, const std::string& file, rlim_t limit, bool killed) {
    // The child works on its own copy of project. The size limit and the signal setting apply only
    // to the child, and it leaves through _exit, so the parent's later saves run without a limit.
    pid_t child = ::fork();
    if (child == 0) {
        // With the default action, SIGXFSZ ends the child as soon as a write passes the limit.
        // When the signal is ignored, the write returns an error instead, and the child reports
        // the resulting Error as exit code 3.
        std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
        // The soft and hard limits are both set to limit bytes, so the child cannot raise its soft
        // limit back up.
        rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        try {
            project.SaveToFile(file);
        } catch (const Error&) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    // The raw wait status goes back to the caller, which decodes it with WIFSIGNALED or WIFEXITED
    // depending on the run.
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

#endif

#ifndef _WIN32
TEST(ProjectBackup, APreviousBackupSurvivesAFailedOrKilledBackup) {
    // The same scenario runs twice: once where the limited write fails with an error, and once
    // where the process is killed in the middle of it.
    for (bool killed : {false, true}) {
        test::TTempDir dir;
        const std::string file = (dir.Path() / "web.prj.xml").string();
        const fs::path backup = dir.Path() / "web.prj.bak";
        TSitemapProject project;
        project.SetName("erste");
        project.SaveToFile(file);
        project.SetName("zweite");
        // The two million note characters make the second version large, while the first version,
        // now in the backup, stays small. A limit of half the large file's size therefore stops
        // any full copy of it.
        project.Notes().assign(20000, std::string(100, 'n'));   // about 2 MB
        project.SaveToFile(file);
        const std::string olderBackup = ReadAll(backup), previous = ReadAll(file);
        ASSERT_NE(olderBackup, previous);

        project.SetName("dritte");
        // With the limit at half of previous.size(), neither a backup holding the 2 MB file nor a
        // new project file of about that size can be written in full.
        int status = SaveWithFileSizeLimit(project, file, previous.size() / 2, killed);
        if (killed) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;   // the project file itself failed
        }
        // Both files must still hold their earlier bytes afterwards. A partial write must never
        // replace the old backup or the project file in place.
        EXPECT_EQ(ReadAll(backup), olderBackup) << "killed: " << killed;
        EXPECT_EQ(ReadAll(file), previous) << "killed: " << killed;

        // The next save finds the killed run's temporary file and removes it.
        project.SaveToFile(file);
        // Once saving runs without a limit, the backup rotation works as usual again: the backup
        // now holds the second version.
        EXPECT_EQ(ReadAll(backup), previous);
        EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"web.prj.xml", "web.prj.bak"}));
    }
}
#else
TEST(ProjectBackup, APreviousBackupSurvivesAFailedOrKilledBackup) {
    GTEST_SKIP() << "not on Windows: the failed write is made with a file size limit and a signal";
}
#endif

// 247 bytes plus ".prj.xml" make a 255-byte name, which is the usual per-name limit on common file
// systems. The second save must also create the ".prj.bak" backup, which has the same length.
TEST(ProjectBackup, AProjectFileNameOf255BytesSavesWithItsBackup) {
    test::TTempDir dir;
    const std::string name(247, 'n');
    const std::string file = (dir.Path() / (name + ".prj.xml")).string();
    TSitemapProject project;
    project.SaveToFile(file);
    project.SaveToFile(file);
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{name + ".prj.xml", name + ".prj.bak"}));
}

#ifndef _WIN32
TEST(ProjectFileInput, AFifoIsRefusedWithoutBlocking) {
    // Opening a FIFO for reading with plain open blocks until some writer opens it. The watchdog
    // is held for the whole test so that such a hang ends the run instead of stalling it.
    test::TWatchdog watchdog;
    test::TTempDir dir;
    const std::string file = (dir.Path() / "web.prj.xml").string();
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    TSitemapProject project;
    try {
        project.LoadFromFile(file);
        FAIL() << "a FIFO was read as a project";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Datei \"" + file + "\" kann nicht geöffnet werden. Es ist keine reguläre Datei.");
    }
}
#else
TEST(ProjectFileInput, AFifoIsRefusedWithoutBlocking) {
    GTEST_SKIP() << "not on Windows: FIFOs";
}
#endif

TEST(ProjectFileRepair, InvalidBytesAndForbiddenCharactersBecomeReplacementCharacters) {
    test::TTempDir dir;
    const std::string file = (dir.Path() / "web.prj.xml").string();
    // The input holds a raw 0xFF byte, a raw 0x01, the references &#1;, &#xFFFF;, &#0; and &#x00;,
    // the pair C3 28, and a NUL. The literal is split after each hex escape because a following
    // letter would otherwise be read as another hex digit.
    test::TTempDir::WriteFile(file, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project>"
                                   "<name>a\xFF" "b</name><localpath>c\x01" "d</localpath><url>e&#1;f</url>"
                                   "<options><checkurl>False</checkurl><createxml>True</createxml>"
                                   "<createhtml>False</createhtml></options>"
                                   "<fileattr><file><path>p&#xFFFF;</path><pagetitle>\xC3\x28</pagetitle></file></fileattr>"
                                   "<notes><line>ok ä</line><line>g") + '\0' + "h&#0;i&#x00;</line></notes></project>");
    TSitemapProject project;
    project.LoadFromFile(file);
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(project.Name(), "a" + fffd + "b");
    EXPECT_EQ(project.LocalPath(), "c" + fffd + "d");
    EXPECT_EQ(project.DomainURL(), "e" + fffd + "f");
    EXPECT_EQ(project.FileOptions().Get(0).FileName, "p" + fffd);
    // The broken two-byte sequence gives exactly one replacement character, and the "(" that
    // follows it is kept.
    EXPECT_EQ(project.FileOptions().Get(0).PageTitle, fffd + "(");
    // The NUL byte, &#0; and &#x00; each turn into one replacement character, so "g", "h" and "i"
    // are each followed by one.
    EXPECT_EQ(project.Notes(), (std::vector<std::string>{"ok ä", "g" + fffd + "h" + fffd + "i" + fffd}));

    // Whatever the model holds, the saved file is well-formed XML 1.0.
    project.Notes() = {std::string("x\x02y\0z", 5), "\xED\xA0\x80"};
    project.SaveToFile(file);
    const std::string saved = ReadAll(file);
    // No character references may appear in the saved file at all. Forbidden characters are
    // therefore replaced in the text itself, not escaped.
    EXPECT_EQ(saved.find("&#"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<line>x" + fffd + "y" + fffd + "z</line>"), std::string::npos) << saved;
    EXPECT_TRUE(IsWellFormedUtf8(saved));
    // Every byte must be at least 0x20 or one of newline, carriage return and tab, the only
    // control characters XML 1.0 allows.
    for (char c : saved) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\r' || c == '\t');
}

} // namespace
} // namespace veldrin
