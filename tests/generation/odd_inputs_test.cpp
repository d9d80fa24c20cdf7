// SPDX-License-Identifier: GPL-3.0-or-later
// The run among odd files: FIFOs and oversized files where inputs are expected, a template reached through
// a symbolic link inside or out of the site, temporary files of a killed run, and memory running out.
#include "base/Error.h"
#include "base/ErrorText.h"
#include "base/Files.h"
#include "generation/IniFile.h"
#include "support/RunFixture.h"
#include "support/Watchdog.h"
#include "support/Platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <sys/stat.h>

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;

// The begin and end markers that Template places on lines of their own; tests compare a template's
// bytes with Template() to show a run left it untouched.
const std::string kBegin = "<!-- www.veldrin.example/sitemap/ begin -->";
const std::string kEnd = "<!-- www.veldrin.example/sitemap/ end -->";

// Builds a minimal template with CRLF line ends and the two markers on adjacent lines, so the
// region between them starts empty.
std::string Template() { return "<html><body>\r\n" + kBegin + "\r\n" + kEnd + "\r\n</body></html>\r\n"; }

// Runs the fixture and returns the message of the Error it throws, so one EXPECT_EQ can compare
// the German text; a run that succeeds yields "(kein Fehler)", which matches no expected message
// and shows up readably in the failure. Exceptions of other types pass through.
std::string RunError(test::TRunFixture& run) {
    try {
        run.Run();
    } catch (const Error& e) {
        return e.what();
    }
    return "(kein Fehler)";
}

// ASSERT_EQ in a void helper returns only from the helper on failure, so the calling test goes on;
// the path is streamed so the failing name is shown.
void MakeFifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; }

// Creates the file empty and then extends it, so the code under test sees the full length in its
// size check.
void MakeSparse(const std::string& path, std::uintmax_t size) {
    test::TTempDir::WriteFile(path, "");
    fs::resize_file(path, size);   // takes no disk space
}

// Each case puts an odd file where the template should be before the run: a FIFO, or a sparse file
// of 1 GiB (1ull << 30), which is above the 256 MiB named in the message. The run must fail with
// "Datei" plus the quoted path plus the reason, and no XML sitemap may exist afterwards.
TEST(OddInputs, ATemplateThatIsNoRegularFileOrTooLargeEndsTheRunNamingIt) {
    VELDRIN_SKIP_ON_WINDOWS("FIFOs");
    // Opening a FIFO for reading blocks until a writer appears, so the test is guarded against
    // hanging.
    test::TWatchdog watchdog;
    struct TCase {
        void (*make)(const std::string&);
        std::string reason;
    };
    // The capture-free lambdas convert to the plain function pointer `make`.
    for (const TCase& c : {TCase{[](const std::string& p) { MakeFifo(p); }, "kann nicht geöffnet werden. Es ist keine reguläre Datei."},
                          TCase{[](const std::string& p) { MakeSparse(p, 1ull << 30); },
                               "kann nicht gelesen werden. Sie ist größer als 256 MiB."}}) {
        test::TRunFixture run;
        run.Page("index.html", test::HtmlPage("Start"));
        run.Project.SetCreateHTML(true);
        c.make(run.HtmlFile());
        EXPECT_EQ(RunError(run), "Datei \"" + run.HtmlFile() + "\" " + c.reason);
        EXPECT_FALSE(fs::exists(run.XmlFile()));
    }
}

// A FIFO and a symbolic link to it both carry a page extension, yet the only location written is
// the root URL of index.html.
TEST(OddInputs, PagesThatAreNoRegularFilesAreSkipped) {
    VELDRIN_SKIP_ON_WINDOWS("symbolic links: wine cannot make them, and Windows only with a privilege");
    test::TWatchdog watchdog;
    test::TRunFixture run;
    run.Page("index.html", test::HtmlPage("Start"));
    MakeFifo(run.Site() + "pipe.html");
    fs::create_symlink("pipe.html", run.Site() + "link.html");
    run.Run();
    EXPECT_EQ(run.Locs(), std::vector<std::string>{"https://www.example.org/"});
}

// TIniFile refuses a FIFO and a 1 GiB sparse file with InputRefusedError. The size limit in this
// message is 64 MiB, not the template's 256 MiB. A file that does not exist is not refused, as the
// last line shows.
TEST(OddInputs, AnIniFileThatIsNoRegularFileOrTooLargeIsRefusedNamingIt) {
    VELDRIN_SKIP_ON_WINDOWS("FIFOs");
    test::TWatchdog watchdog;
    test::TTempDir dir;
    const std::string fifo = dir.Folder() + "seite.ini", huge = dir.Folder() + "riesig.ini";
    MakeFifo(fifo);
    MakeSparse(huge, 1ull << 30);
    try {
        TIniFile ini(fifo);
        FAIL() << "a FIFO was read";
    } catch (const InputRefusedError& e) {
        EXPECT_EQ(std::string(e.what()), "Datei \"" + fifo + "\" kann nicht geöffnet werden. Es ist keine reguläre Datei.");
    }
    try {
        TIniFile ini(huge);
        FAIL() << "a 1 GiB file was read";
    } catch (const InputRefusedError& e) {
        EXPECT_EQ(std::string(e.what()), "Datei \"" + huge + "\" kann nicht gelesen werden. Sie ist größer als 64 MiB.");
    }
    EXPECT_EQ(TIniFile(dir.Folder() + "fehlt.ini").ReadString("control", "name"), "");   // unreadable: empty values
}

// The template path is a symbolic link to a file in another temporary folder. The run must refuse
// it before writing anything. Afterwards there is no XML file, the target is unchanged byte for
// byte, and the other folder holds only its one file, so nothing was left beside the target.
TEST(OddInputs, ATemplateLinkedFromOutsideTheSiteIsRefusedBeforeAnyOutput) {
    VELDRIN_SKIP_ON_WINDOWS("symbolic links: wine cannot make them, and Windows only with a privilege");
    test::TRunFixture run;
    test::TTempDir shared;
    const fs::path target = shared.Write("vorlage.html", Template());
    fs::create_symlink(target, run.HtmlFile());
    run.Page("index.html", test::HtmlPage("Start"));
    run.Project.SetCreateHTML(true);
    EXPECT_EQ(RunError(run), "Datei \"" + run.HtmlFile() +
                                 "\" kann nicht erstellt werden. Sie ist eine symbolische Verknüpfung, die aus ihrem "
                                 "Verzeichnis hinausführt.");
    EXPECT_FALSE(fs::exists(run.XmlFile()));   // refused before the first output
    EXPECT_EQ(ReadAll(target), Template());
    // The distance of a directory_iterator from its end counts the folder's entries; 1 means only
    // vorlage.html.
    EXPECT_EQ(std::distance(fs::directory_iterator(shared.Path()), {}), 1);
}

// A relative link whose target stays inside the site is followed. After the run the template path
// is still a symbolic link, and the target file now holds the link to the start page.
TEST(OddInputs, ATemplateSharedThroughALinkInsideTheSiteIsWrittenThrough) {
    VELDRIN_SKIP_ON_WINDOWS("symbolic links: wine cannot make them, and Windows only with a privilege");
    test::TRunFixture run;
    const std::string target = run.Page("vorlagen/sitemap.html", Template());
    fs::create_symlink("vorlagen/sitemap.html", run.HtmlFile());
    run.Page("index.html", test::HtmlPage("Start"));
    run.Project.SetCreateHTML(true);
    run.Run();
    // The link itself must survive the write; only the file it points to gets the new content.
    EXPECT_TRUE(fs::is_symlink(run.HtmlFile()));
    EXPECT_NE(ReadAll(target).find(">Start</a>"), std::string::npos) << ReadAll(target);
}

// Files named like the temporary files of an earlier, interrupted run lie in the site. They must
// not become pages, and the half-written HTML ("halb") must not reach the sitemap. Both must be
// gone after the run. Only the root and sitemap.html appear as locations.
TEST(OddInputs, TemporaryFilesOfAKilledRunAreNeverPublishedAndRemovedByTheNextWrite) {
    test::TRunFixture run;
    run.Page("index.html", test::HtmlPage("Start"));
    run.Page(".sitemap.xml.veldrin-k1LLed.tmp", "<?xml version=\"1.0\"?><urlset>");
    run.Page(".sitemap.html.veldrin-k1LLed.tmp", test::HtmlPage("halb"));
    run.Project.SetCreateHTML(true);
    test::TTempDir::WriteFile(run.HtmlFile(), Template());
    run.Run();
    EXPECT_EQ(run.Locs(), (std::vector<std::string>{"https://www.example.org/", "https://www.example.org/sitemap.html"}));
    EXPECT_EQ(ReadAll(run.HtmlFile()).find("halb"), std::string::npos);
    EXPECT_FALSE(fs::exists(run.Site() + ".sitemap.xml.veldrin-k1LLed.tmp"));
    EXPECT_FALSE(fs::exists(run.Site() + ".sitemap.html.veldrin-k1LLed.tmp"));
}

// The progress callback throws std::bad_alloc when position 1 is reported. RunError catches only
// Error, so the expectation proves the run turns the exception into an Error carrying
// kOutOfMemoryText, and leaves no XML file behind.
TEST(OddInputs, MemoryRunningOutEndsTheRunWithAGermanMessage) {
    test::TRunFixture run;
    run.Page("index.html", test::HtmlPage("Start"));
    run.Project.SetOnProgress([](TSitemapProject&, const std::string&, int pos, int) {
        if (pos == 1) throw std::bad_alloc();
    });
    EXPECT_EQ(RunError(run), kOutOfMemoryText);
    EXPECT_FALSE(fs::exists(run.XmlFile()));
}

} // namespace
} // namespace veldrin
