// SPDX-License-Identifier: GPL-3.0-or-later
// veldrin-cli among faults: a settings file that is no regular file or far too large, and memory running out.
#include "base/ErrorText.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/Platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace veldrin {
namespace {

namespace fs = std::filesystem;

const std::string kCli = VELDRIN_BIN_DIR "/veldrin-cli";
#ifdef _WIN32
const std::string kProgramSuffix = ".exe";
#else
const std::string kProgramSuffix;
#endif

std::string ProjectXml(const std::string& localPath, bool html) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project><name>t</name><localpath>" + localPath +
           "</localpath><url>https://x.example/</url><options><indexfile>index.*</indexfile><checkurl>False</checkurl>"
           "<createxml>True</createxml><createhtml>" + (html ? "True" : "False") + "</createhtml></options></project>\n";
}

TEST(CliFaults, ASettingsFileThatIsNoRegularFileOrTooLargeIsReportedNamingIt) {
    VELDRIN_SKIP_ON_WINDOWS("FIFOs");
    struct TCase {
        bool fifo;
        std::string reason;
    };
    for (const TCase& c : {TCase{true, "kann nicht geöffnet werden. Es ist keine reguläre Datei."},
                          TCase{false, "kann nicht gelesen werden. Sie ist größer als 64 MiB."}}) {
        test::TTempDir dir;
        // A copy of the program in a folder of its own reads the settings file of that folder.
        fs::copy_file(kCli + kProgramSuffix, dir.Path() / ("veldrin-cli" + kProgramSuffix));
        dir.Write("site/index.html", "<html><head><title>Start</title></head></html>");
        dir.Write("Sonderseite.Example.prj.xml", ProjectXml(dir.Folder() + "site/", false));
        const std::string ini = dir.Folder() + "veldrin.ini";
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
        } else {
            test::TTempDir::WriteFile(ini, "");
            fs::resize_file(ini, 1ull << 30);
        }
        test::TChildResult r = test::RunChild({dir.Folder() + "veldrin-cli", "run", "Sonderseite.Example"}, {.TimeoutSeconds = 20});
        EXPECT_FALSE(r.TimedOut) << "blocked on " << ini;
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, "Datei \"" + ini + "\" " + c.reason + "\n");
        EXPECT_FALSE(fs::exists(dir.Folder() + "site/sitemap.xml"));
    }
}

// Address-space limits and the sanitizers' shadow memory exclude each other.
#if !defined(__SANITIZE_ADDRESS__)
TEST(CliFaults, MemoryRunningOutIsAGermanErrorAndTheProjectIsStillSaved) {
    VELDRIN_SKIP_ON_WINDOWS("the child's address space is limited with setrlimit");
    test::TTempDir dir;
    dir.Write("site/index.html", "<html><head><title>Start</title></head></html>");
    const std::string project = dir.Write("t.prj.xml", ProjectXml(dir.Folder() + "site/", true)).string();
    const std::string html = dir.Folder() + "site/sitemap.html";
    test::TTempDir::WriteFile(html, "");
    fs::resize_file(html, 250u << 20);   // within the template bound, beyond the memory the child gets
    test::TChildResult r = test::RunChild({kCli, "run", project}, {.TimeoutSeconds = 60, .AddressSpace = 160u << 20});
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    EXPECT_EQ(r.Err, std::string(kOutOfMemoryText) + "\n");
    EXPECT_FALSE(fs::exists(dir.Folder() + "site/sitemap.xml"));
    EXPECT_TRUE(fs::exists(dir.Folder() + "t.prj.bak"));   // the project file was written back
}
#endif

} // namespace
} // namespace veldrin
