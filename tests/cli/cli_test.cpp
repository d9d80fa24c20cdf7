// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Text.h"
#include "cli/ProgressLine.h"
#include "cli/RunCommand.h"
#include "cli/TerminalUserInterface.h"
#include "generation/RunLock.h"
#include "generation/SitemapXml.h"
#include "support/ChildProcess.h"
#include "support/SlowServer.h"
#include "support/StateHome.h"
#include "support/TempDir.h"
#include "support/WebServer.h"
#include "support/Platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#ifndef _WIN32
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#endif

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using TResult = test::TChildResult;

// Runs a program with stdin from /dev/null; `onStarted` may signal the child while it runs. With
// `closedStdout` its stdout is a pipe whose reader is gone before the program writes anything.
TResult RunProgram(const std::vector<std::string>& args, const std::function<void(pid_t)>& onStarted = {},
                  bool closedStdout = false) {
    // Only these three fields are set; every other TChildOptions field keeps its default.
    test::TChildOptions options;
    options.TimeoutSeconds = 300;   // the test's own time limit
    options.OnStarted = onStarted;
    // True gives the child a stdout pipe whose reader has already gone, as
    // ClosedStdoutIsAnErrorAfterTheProjectFileWasWritten needs.
    options.ClosedStdout = closedStdout;
    return test::RunChild(args, options);
}

#ifndef _WIN32
// Waits until one of the process's open files satisfies `match` (its target as /proc shows it);
// false when the process ended or the time ran out first.
bool WaitForOpenFile(pid_t pid, const std::function<bool(const std::string&)>& match,
                     std::chrono::seconds limit = std::chrono::seconds(30)) {
    // Each entry here is a symbolic link whose target names what the descriptor refers to; socket
    // descriptors read as "socket:[...]".
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    const auto end = std::chrono::steady_clock::now() + limit;
    // Polls without sleeping, so a short-lived descriptor is not missed between passes.
    while (std::chrono::steady_clock::now() < end) {
        siginfo_t ended{};
        // WNOHANG | WNOWAIT only looks at the child: RunChild can still collect its exit status
        // later. A nonzero si_pid means the child has ended; an error return also ends the wait.
        if (::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0)
            return false;
        std::error_code ec;
        // Descriptors can close while they are being listed, so errors go to error_codes; a failed
        // pass simply starts over.
        for (fs::directory_iterator it(fds, ec), stop; !ec && it != stop; it.increment(ec)) {
            std::error_code linkError;
            fs::path target = fs::read_symlink(it->path(), linkError);
            if (!linkError && match(target.string())) return true;
        }
    }
    return false;
}
#endif

// Sorted, so two listings of the same folder compare equal however the file system orders them; a
// missing folder makes directory_iterator throw.
std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::string kCli = VELDRIN_BIN_DIR "/veldrin-cli";
#ifdef _WIN32
// The file name that copy_file needs on Windows; on other systems the program file has no suffix.
const std::string kProgramSuffix = ".exe";
#else
const std::string kProgramSuffix;
#endif

// `options` is only searched for substrings: one containing "check" turns on the URL check and one
// containing "html" the HTML sitemap, so "html" gives checkurl False and createhtml True. The
// filter takes *.htm* and *.pdf files and leaves out empty and noindex pages.
std::string ProjectXml(const std::string& localPath, const std::string& url, const std::string& options = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project><name>t</name><localpath>" + localPath +
           "</localpath><url>" + url + "</url><options><indexfile>index.*</indexfile><checkurl>" +
           (options.find("check") != std::string::npos ? "True" : "False") +
           "</checkurl><createxml>True</createxml><createhtml>" +
           (options.find("html") != std::string::npos ? "True" : "False") +
           "</createhtml></options><filter><excludeempty>True</excludeempty><excludenoindex>True</excludenoindex>"
           "<file><include>*.htm*</include><include>*.pdf</include></file></filter></project>\n";
}

// "a b/ä.html" has a space and a non-ASCII letter in its path, so the sitemap must percent-encode
// them as %20 and %C3%A4.
class CliTest : public ::testing::Test {
protected:
    CliTest() {
        dir.Write("site/index.html", "<html><head><title>Start</title></head></html>");
        dir.Write("site/a b/ä.html", "<html><head><title>Ä</title></head></html>");
    }
    std::string Site() const { return dir.Folder() + "site/"; }
    // Writes the project file into the test folder and returns its full path; writing the same
    // name again replaces it.
    std::string WriteProject(const std::string& name, const std::string& xml) const {
        return dir.Write(name, xml).string();
    }
    test::TStateHome state;   // what folder runs remember stays in the test's own folder
    test::TTempDir dir;
};

// Exit code 2 means a wrong call: no command at all, a command without its project, or an unknown
// option. --help prints the usage and ends with 0.
TEST_F(CliTest, UsageErrorsAndHelp) {
    TResult none = RunProgram({kCli});
    EXPECT_EQ(none.ExitCode, 2);
    EXPECT_THAT(none.Err, HasSubstr("Es fehlt eine Angabe"));
    EXPECT_EQ(RunProgram({kCli, "run"}).ExitCode, 2);
    EXPECT_EQ(RunProgram({kCli, "run", "x", "--unbekannt"}).ExitCode, 2);
    TResult help = RunProgram({kCli, "run", "--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_THAT(help.Out, HasSubstr("PROJEKT"));
    EXPECT_THAT(help.Out, HasSubstr("--yes"));
    EXPECT_THAT(help.Out, HasSubstr("Exit-Code: 0 fertig, 1 Fehler oder Abbruch, 2 falscher Aufruf, "
                                    "3 fertig, aber --strict schlägt an, 75 ein anderer Durchlauf hält den Ordner."));
    EXPECT_THAT(help.Out, HasSubstr("Strg+C"));
}

// The project names the site by a folder with a trailing slash and a URL with a trailing slash, so
// nothing needs tidying here.
TEST_F(CliTest, RunsAProjectAndWritesItsCountBack) {
    std::string project = WriteProject("t.prj.xml", ProjectXml(Site(), "https://www.example.org/"));
    TResult first = RunProgram({kCli, "run", project});
    EXPECT_EQ(first.ExitCode, 0) << first.Err;
    EXPECT_EQ(first.Out, "2 URL in Sitemaps erfasst.\nVorheriger Durchlauf: 0 URL.\n");
    EXPECT_THAT(test::ReadAll(Site() + "sitemap.xml"),
                HasSubstr("<loc>https://www.example.org/a%20b/%C3%A4.html</loc>"));
    // The run writes its URL count back into the project file and keeps the earlier version as
    // t.prj.bak.
    EXPECT_THAT(test::ReadAll(project), HasSubstr("<lasturlcount>2</lasturlcount>"));
    EXPECT_TRUE(fs::exists(dir.Folder() + "t.prj.bak"));
    // The second run reads the count the first one saved, so it reports 2 as the previous run's
    // count.
    TResult second = RunProgram({kCli, "run", project, "--yes"});
    // The first run left its memory beside the project file: the second says what changed since.
    EXPECT_EQ(second.Out, "2 URL in Sitemaps erfasst.\nVorheriger Durchlauf: 2 URL.\n"
                          "Seit dem letzten Durchlauf: 0 URL neu, 0 geändert, 0 entfernt\n");
    EXPECT_TRUE(fs::exists(dir.Folder() + "t.prj.sqlite"));
}

// The folder lacks its trailing slash and the URL lacks its final slash; both are added, as the
// root URL in the sitemap shows.
TEST_F(CliTest, TidiesFolderAndUrlAsTheWindowDoes) {
    std::string site = Site();
    // Drops the trailing slash that Site() always has.
    site.pop_back();
    std::string project = WriteProject("Neu.prj.xml", ProjectXml(site, "https://www.example.org"));
    ASSERT_EQ(RunProgram({kCli, "run", project}).ExitCode, 0);
    EXPECT_THAT(test::ReadAll(Site() + "sitemap.xml"), HasSubstr("<loc>https://www.example.org/</loc>"));
    // Written back as the window saves: tidied values, and the name that the file gives the project.
    std::string written = test::ReadAll(project);
    EXPECT_THAT(written, HasSubstr("<localpath>" + Site() + "</localpath>"));
    EXPECT_THAT(written, HasSubstr("<url>https://www.example.org/</url>"));
    // The project name is taken from the file name, Neu.prj.xml giving "Neu"; the two spaces are
    // the indentation of the saved file.
    EXPECT_THAT(written, HasSubstr("  <name>Neu</name>"));
}

// Each case ends with exit code 1 and a message naming its cause: a local folder that is missing
// or empty, a project without its required elements, and XML that does not parse. All cases reuse
// the same file name, so each one replaces the last.
TEST_F(CliTest, RefusesWhatCannotRun) {
    struct TCase {
        std::string projectXml;
        const char* message;
    };
    std::vector<TCase> cases = {
        {ProjectXml(dir.Folder() + "fehlt/", "https://x.example/"), "Das lokale Verzeichnis"},
        {ProjectXml("", "https://x.example/"), "Das lokale Verzeichnis"},
        {"<project><name>x</name></project>", "Ungültige Projektdatei"},
        {"<project>", "Ungültige Projektdatei"},
    };
    for (const auto& c : cases) {
        std::string project = WriteProject("bad.prj.xml", c.projectXml);
        TResult r = RunProgram({kCli, "run", project});
        EXPECT_EQ(r.ExitCode, 1) << c.projectXml;
        EXPECT_THAT(r.Err, HasSubstr(c.message)) << c.projectXml;
    }
    // A project file that does not exist is reported as not found, not as invalid.
    TResult missing = RunProgram({kCli, "run", dir.Folder() + "nichts.prj.xml"});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_THAT(missing.Err, HasSubstr("wurde nicht gefunden"));
    // ".." names a folder, not a project file, and is refused as well.
    EXPECT_EQ(RunProgram({kCli, "run", ".."}).ExitCode, 1);
}

// Masks are tried in their order, so a broken mask only fails a run once a file actually reaches
// it.
TEST_F(CliTest, AMalformedMaskCountsOnlyWhereTheFilterReachesIt) {
    auto withMasks = [&](const std::string& masks) {
        std::string xml = ProjectXml(Site(), "https://www.example.org/");
        const std::string from = "<file><include>*.htm*</include><include>*.pdf</include></file>";
        // Swaps the project's whole file filter for the given masks.
        return xml.replace(xml.find(from), from.size(), "<file>" + masks + "</file>");
    };
    // The exclude "*" decides every file before the malformed mask would be looked at.
    std::string decided = WriteProject("t.prj.xml", withMasks("<exclude>*</exclude><exclude>[bad</exclude>"));
    // With "*" first every file is excluded before "[bad" is read: the run succeeds with 0 URLs.
    TResult ok = RunProgram({kCli, "run", decided});
    EXPECT_EQ(ok.ExitCode, 0) << ok.Err;
    EXPECT_THAT(ok.Out, HasSubstr("0 URL in Sitemaps erfasst."));
    // Removed so that its absence after the failing run shows that this run wrote no sitemap.
    fs::remove(Site() + "sitemap.xml");
    std::string reached = WriteProject("t.prj.xml", withMasks("<exclude>[bad</exclude><exclude>*</exclude>"));
    TResult bad = RunProgram({kCli, "run", reached});
    EXPECT_EQ(bad.ExitCode, 1);
    // With "[bad" first the first file reaches it; the run ends with 1 and writes nothing.
    EXPECT_THAT(bad.Err, HasSubstr("'[bad' ist eine ungültige Maske für (5)"));
    EXPECT_FALSE(fs::exists(Site() + "sitemap.xml"));
}

TEST_F(CliTest, ReadsNumbersInExponentNotationAsBooleans) {
    std::string xml = ProjectXml(Site(), "https://www.example.org/", "html");
    // 15 is the length of "<createxml>True" and 16 below that of "<createhtml>True", so only the
    // value is replaced. 0E0 reads as False, -2E3 as nonzero and so True.
    xml.replace(xml.find("<createxml>True"), 15, "<createxml>0E0");
    xml.replace(xml.find("<createhtml>True"), 16, "<createhtml>-2E3");
    std::string project = WriteProject("t.prj.xml", xml);
    TResult r = RunProgram({kCli, "run", project});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(fs::exists(Site() + "sitemap.html"));
    EXPECT_FALSE(fs::exists(Site() + "sitemap.xml"));
    // When the project is saved back, the numbers are written as True and False.
    EXPECT_THAT(test::ReadAll(project), HasSubstr("<createhtml>True</createhtml>"));
    EXPECT_THAT(test::ReadAll(project), HasSubstr("<createxml>False</createxml>"));
}

// A bare project name is looked up in the copy's own folder, so "Sonderseite.Example" finds
// Sonderseite.Example.prj.xml there.
TEST_F(CliTest, FindsAProjectByNameInTheProgramFolderAndHonoursTheSpecialSite) {
    // A copy of the program in a folder of its own is a program folder of its own.
    fs::copy_file(kCli + kProgramSuffix, dir.Path() / ("veldrin-cli" + kProgramSuffix));
    std::string local = dir.Folder() + "veldrin-cli";
    dir.Write("site/recherche.php", "<html></html>");
    WriteProject("Sonderseite.Example.prj.xml", ProjectXml(Site(), "https://x.example/"));
    // With "true" as the value, no sitemap-recherche.xml is written; with "1" it is, even though
    // the section and key names are in lowercase.
    dir.Write("veldrin.ini", "[Options]\nAllowSpecial=true\n");
    ASSERT_EQ(RunProgram({local, "run", "Sonderseite.Example"}).ExitCode, 0);
    EXPECT_FALSE(fs::exists(Site() + "sitemap-recherche.xml"));
    dir.Write("veldrin.ini", "[options]\nallowspecial=1\n");
    TResult r = RunProgram({local, "run", "Sonderseite.Example"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(fs::exists(Site() + "sitemap-recherche.xml"));
    // The closing message gives the count of URLs for recherche.php.
    EXPECT_THAT(r.Out, HasSubstr("Davon 0 für recherche.php"));
}

// Entries that another account could have written are not taken: the run stops and names the file.
TEST_F(CliTest, ASettingsFileOthersMayChangeIsNotRead) {
    VELDRIN_SKIP_ON_WINDOWS("file modes: a settings file takes the access list of its folder");
    fs::copy_file(kCli + kProgramSuffix, dir.Path() / ("veldrin-cli" + kProgramSuffix));
    dir.Write("site/recherche.php", "<html></html>");
    WriteProject("Sonderseite.Example.prj.xml", ProjectXml(Site(), "https://x.example/"));
    const fs::path ini = dir.Write("veldrin.ini", "[Options]\nAllowSpecial=1\n");
    fs::permissions(ini, fs::perms::group_write, fs::perm_options::add);
    TResult r = RunProgram({dir.Folder() + "veldrin-cli", "run", "Sonderseite.Example"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_THAT(r.Err, HasSubstr("Die Einstellungsdatei \"" + ini.string() +
                                 "\" wird nicht verwendet, weil außer Ihnen auch andere Konten sie ändern dürfen."));
    EXPECT_FALSE(fs::exists(Site() + "sitemap-recherche.xml"));
}

// Stdin is /dev/null, so the question about the HTML sitemap's template is answered by its
// default. The page then links the start page as "./".
TEST_F(CliTest, TemplateQuestionTakesTheDefaultWithoutTerminal) {
    std::string project = WriteProject("t.prj.xml", ProjectXml(Site(), "https://x.example/", "html"));
    TResult r = RunProgram({kCli, "run", project});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_THAT(r.Err, HasSubstr("HTML-Sitemap <https://www.veldrin.example/sitemap/beispiel-sitemap.html>"));
    EXPECT_THAT(test::ReadAll(Site() + "sitemap.html"), HasSubstr("<a href=\"./\">Start</a><br />"));
}

#ifndef _WIN32
// The server is given 60 s per request, far longer than the test waits; its first output is "port
// pid", read with fscanf.
TEST_F(CliTest, EachEndingSignalCancelsTheRunAndWritesNoSitemap) {
    // Every request hangs far longer than the test waits: the cancel must not wait for the server.
    FILE* server = ::popen("exec python3 " VELDRIN_FIXTURES "/slow-server.py 60", "r");
    ASSERT_NE(server, nullptr);
    int port = 0, serverPid = 0;
    ASSERT_EQ(std::fscanf(server, "%d %d", &port, &serverPid), 2);
    for (int i = 0; i < 20; ++i) dir.Write("site/p" + std::to_string(i) + ".html", "<html></html>");
    // The old sitemap must stay as it is after each cancelled run.
    dir.Write("site/sitemap.xml", "voriger Stand");
    const std::vector<std::string> siteBefore = FileNames(Site());
    const std::string projectXml = ProjectXml(Site(), "http://127.0.0.1:" + std::to_string(port) + "/", "check");
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // Written again for each signal, because each cancelled run writes its count back into the
        // project file.
        std::string project = WriteProject("t.prj.xml", projectXml);
        std::chrono::steady_clock::time_point signalled;
        // Caught while it waits for the server: the URL check is under way.
        TResult r = RunProgram({kCli, "run", project, "--yes"}, [&signalled, signal](pid_t pid) {
            // An open socket means the URL check is already waiting for the server when the signal
            // arrives.
            EXPECT_TRUE(WaitForOpenFile(pid, [](const std::string& f) { return f.rfind("socket:", 0) == 0; }));
            signalled = std::chrono::steady_clock::now();
            ::kill(pid, signal);
        });
        // Generous bound: far below the 60 s the hanging requests would take.
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(10));
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_THAT(r.Err, ::testing::EndsWith("\nAbbruch durch Benutzer\n"));
        EXPECT_EQ(r.Out, "");
        // The run is cancelled before its sitemap replaces the old one, and the folder listing is
        // unchanged.
        EXPECT_EQ(test::ReadAll(Site() + "sitemap.xml"), "voriger Stand");
        EXPECT_EQ(FileNames(Site()), siteBefore);   // no temporary file left behind
        // A count of 0 is written back even though the run was cancelled.
        EXPECT_THAT(test::ReadAll(project), HasSubstr("<lasturlcount>0</lasturlcount>"));   // written back
    }
    ::kill(serverPid, SIGTERM);
    ::pclose(server);
}
#else
TEST_F(CliTest, EachEndingSignalCancelsTheRunAndWritesNoSitemap) {
    GTEST_SKIP() << "not on Windows: signals";
}
#endif

#ifdef VELDRIN_TEST_HOOKS
// Opens the commit gate (a FIFO) for writing once the program waits at it, just before it replaces its
// first output; -1 when the program ended first or the time ran out.
#ifndef _WIN32
int OpenCommitGate(pid_t pid, const std::string& gate) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < end) {
        const int fd = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // A successful open or any other error ends the wait; the caller only tells a descriptor
        // from -1.
        if (fd >= 0 || errno != ENXIO) return fd;   // ENXIO: nobody reads yet
        siginfo_t ended{};
        // As in WaitForOpenFile: only looks whether the child has ended, without collecting it.
        if (::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}
#endif
#endif

// A signal while the sitemap is being written: that write is abandoned whole, no further output is
// started, the project file is still written back, and the run ends as cancelled.
#ifndef _WIN32
TEST_F(CliTest, SignalWhileWritingAbandonsTheWriteAndEndsTheRun) {
#ifndef VELDRIN_TEST_HOOKS
    GTEST_SKIP() << "needs the commit gate of a build with -DVELDRIN_TEST_HOOKS=ON";
#else
    // An HTML sitemap page with the begin and end markers and CRLF line ends; it must still be
    // byte for byte the same after the cancelled run.
    const std::string page = "<html>\r\n<!-- www.veldrin.example/sitemap/ begin -->\r\n"
                             "<!-- www.veldrin.example/sitemap/ end -->\r\n</html>\r\n";
    dir.Write("site/sitemap.html", page);
    dir.Write("site/sitemap.xml", "voriger Stand");
    const std::vector<std::string> siteBefore = FileNames(Site());
    // The gate is a FIFO in the test folder; the environment variable tells the hook build where
    // to wait.
    const std::string gate = (dir.Path() / "gate").string();
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    ::setenv("VELDRIN_TEST_COMMIT_GATE", gate.c_str(), 1);
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        std::string project = WriteProject("t.prj.xml", ProjectXml(Site(), "https://www.example.org/", "html"));
        bool gateOpened = false;
        TResult r = RunProgram({kCli, "run", project, "--yes"}, [&](pid_t pid) {
            // The signal is sent even when the gate never opened, so the run still ends;
            // gateOpened then fails the test.
            const int fd = OpenCommitGate(pid, gate);
            gateOpened = fd >= 0;
            ::kill(pid, signal);   // while the complete new sitemap.xml waits to replace the old one
            // Closed only after the signal, so the program is still held at the gate when it
            // arrives.
            if (fd >= 0) ::close(fd);
        });
        EXPECT_TRUE(gateOpened);
        EXPECT_EQ(r.ExitCode, 1) << r.Err;
        EXPECT_THAT(r.Err, ::testing::EndsWith("Abbruch durch Benutzer\n"));
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(test::ReadAll(Site() + "sitemap.xml"), "voriger Stand");
        EXPECT_EQ(test::ReadAll(Site() + "sitemap.html"), page);
        // Neither output replaced and no leftover file, yet the project gets its count written
        // back.
        EXPECT_EQ(FileNames(Site()), siteBefore);   // no temporary file left behind
        EXPECT_THAT(test::ReadAll(project), HasSubstr("<lasturlcount>"));   // written back
    }
    ::unsetenv("VELDRIN_TEST_COMMIT_GATE");
#endif
}
#else
TEST_F(CliTest, SignalWhileWritingAbandonsTheWriteAndEndsTheRun) {
    GTEST_SKIP() << "not on Windows: signals";
}
#endif

// Stdout fails only at the closing message, after the sitemap and the project file have been
// written; the run still ends with 1.
TEST_F(CliTest, ClosedStdoutIsAnErrorAfterTheProjectFileWasWritten) {
    std::string project = WriteProject("t.prj.xml", ProjectXml(Site(), "https://www.example.org/"));
    TResult r = RunProgram({kCli, "run", project}, {}, true);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "Die Ausgabe nach stdout ist fehlgeschlagen: die Standardausgabe ist geschlossen oder nicht "
                     "beschreibbar.\n");
    EXPECT_THAT(test::ReadAll(Site() + "sitemap.xml"), HasSubstr("<loc>https://www.example.org/</loc>"));
    EXPECT_THAT(test::ReadAll(project), HasSubstr("<lasturlcount>2</lasturlcount>"));
}

TEST_F(CliTest, UrlCheckConnectionsComeFromTheOptionElseTheSettingsElseEight) {
    if (!test::TSlowServer::Available()) GTEST_SKIP() << test::TSlowServer::Missing();
    ::setenv("no_proxy", "*", 1);
    // Each request takes 0.3 s, so the URL checks of the 12 pages overlap and MostAtOnce shows how
    // many ran together.
    test::TSlowServer server(0.3);
    for (int i = 0; i < 12; ++i) dir.Write("site/p" + std::to_string(i) + ".html", "<html></html>");
    // A copy of the program in a folder of its own reads the veldrin.ini there.
    fs::copy_file(kCli + kProgramSuffix, dir.Path() / ("veldrin-cli" + kProgramSuffix));
    const std::string local = dir.Folder() + "veldrin-cli";
    // The settings file beside the program copy gives 3 connections.
    dir.Write("veldrin.ini", "[Options]\nUrlCheckConnections=3\n");
    // The highest count so far is what the server reports, so each step allows more than the one before.
    const std::pair<std::vector<std::string>, int> steps[] = {
        {{"--connections", "2"}, 2}, {{}, 3}, {{"--connections", "5"}, 5}};
    for (const auto& [extra, most] : steps) {
        std::vector<std::string> args = {local, "folder", Site(), server.Url("/"), "--check-url"};
        args.insert(args.end(), extra.begin(), extra.end());
        TResult r = RunProgram(args);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(server.MostAtOnce(), most);
    }
    // With no settings file and no option, 8 connections are used.
    fs::remove(dir.Path() / "veldrin.ini");
    EXPECT_EQ(RunProgram({local, "folder", Site(), server.Url("/"), "--check-url"}).ExitCode, 0);
    EXPECT_EQ(server.MostAtOnce(), 8);
    // 0 and 65 are refused, and so is a word; the option is judged when the command line is read,
    // so the call has no --check-url.
    for (const char* wrong : {"0", "65", "viele"})
        EXPECT_EQ(RunProgram({kCli, "folder", Site(), server.Url("/"), "--connections", wrong}).ExitCode, 2) << wrong;
}

TEST_F(CliTest, RobotsAgentComesFromTheOptionElseTheSettingsElseTheStar) {
    const std::string ini = dir.Folder() + "veldrin.ini";
    // The setting is " Veldrin/1.0 ", trimmed to "Veldrin/1.0". An empty or blank option falls
    // back to it, and an option is trimmed the same way, so " Suchbot/2 " gives "Suchbot/2".
    const std::pair<std::string, std::string> withSetting[] = {
        {"", "Veldrin/1.0"}, {" ", "Veldrin/1.0"}, {"Suchbot", "Suchbot"}, {" Suchbot/2 ", "Suchbot/2"}, {"*", "*"}};
    dir.Write("veldrin.ini", "[Options]\nRobotsAgent= Veldrin/1.0 \n");
    for (const auto& [option, agent] : withSetting) {
        TDesktopOptions settings(ini);
        EXPECT_EQ(RobotsAgentFor(option, settings), agent) << "[" << option << "]";
    }
    // An empty setting, a file without the key, and no file at all all give "*".
    for (const char* text : {"[Options]\nRobotsAgent=\n", "[Options]\nUrlCheckConnections=3\n"}) {
        dir.Write("veldrin.ini", text);
        TDesktopOptions settings(ini);
        EXPECT_EQ(RobotsAgentFor("", settings), "*") << text;
    }
    fs::remove(ini);
    TDesktopOptions none(ini);
    EXPECT_EQ(RobotsAgentFor("", none), "*");
    // Both commands take the option; it needs a name.
    const std::string project = WriteProject("t.prj.xml", ProjectXml(Site(), "https://www.example.org/"));
    // The option is accepted as a separate argument and as --robots-agent=...; without a value it
    // is a wrong call with exit code 2.
    TResult run = RunProgram({kCli, "run", project, "--robots-agent", "Veldrin"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    TResult folder = RunProgram({kCli, "folder", Site(), "https://www.example.org/", "--yes", "--robots-agent=Veldrin"});
    EXPECT_EQ(folder.ExitCode, 0) << folder.Err;
    EXPECT_EQ(RunProgram({kCli, "folder", Site(), "https://www.example.org/", "--robots-agent"}).ExitCode, 2);
}

TEST_F(CliTest, UnreachableServerEndsWithAnErrorAndKeepsTheOldSitemap) {
    dir.Write("site/sitemap.xml", "alt");
    // A port where connections are refused: the message names host and port, and the old sitemap
    // stays.
    const std::string server = "127.0.0.1:" + std::to_string(test::RefusedPort());
    TResult r = RunProgram({kCli, "folder", Site(), "http://" + server + "/", "--check-url"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_THAT(r.Err, HasSubstr("Der Server \"" + server + "\" ist nicht erreichbar"));
    EXPECT_EQ(test::ReadAll(Site() + "sitemap.xml"), "alt");
}

#ifndef _WIN32
// A pseudo terminal of 20 columns standing in for stderr; what the program wrote to it arrives at the master side.
class TTerminal {
public:
    // openpty with 20 columns; if it fails, Err stays null and the test stops at its assert.
    TTerminal() {
        winsize size{};
        size.ws_col = 20;
        size.ws_row = 10;
        if (::openpty(&FMaster, &FSlave, nullptr, nullptr, &size) != 0) return;
        // Raw mode, so the bytes the program writes reach the master side as they are, with no
        // newline translation.
        termios raw{};
        ::tcgetattr(FSlave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(FSlave, TCSANOW, &raw);
        // The slave side as a FILE* without buffering, so each write reaches the master at once;
        // fclose in the destructor closes the slave descriptor.
        Err = ::fdopen(FSlave, "w");
        std::setvbuf(Err, nullptr, _IONBF, 0);
    }
    ~TTerminal() {
        if (Err) std::fclose(Err);
        if (FMaster >= 0) ::close(FMaster);
    }
    // Collects output until the master has been quiet for 200 ms.
    std::string Read() const {
        std::string text;
        char buffer[256];
        pollfd ready{FMaster, POLLIN, 0};
        while (::poll(&ready, 1, 200) > 0) {
            ssize_t n = ::read(FMaster, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }
    std::FILE* Err = nullptr;

private:
    int FMaster = -1, FSlave = -1;
};
#endif

#ifndef _WIN32
TEST(CliTerminal, ProgressLineFitsTheTerminalAndMessagesStartOnACleanLine) {
    TTerminal terminal;
    ASSERT_NE(terminal.Err, nullptr) << "no pseudo terminal available";
    test::TTempDir dir;
    std::FILE* out = std::fopen((dir.Folder() + "out").c_str(), "w+");
    ASSERT_NE(out, nullptr);
    TProgressLine progress(terminal.Err);
    TTerminalUserInterface ui(true, stdin, out, terminal.Err);

    // Longer than the 20 columns: cut to 19 characters (umlaut counted once), so "\r" returns to its start.
    progress.Update("prüfe URL : https://www.example.org/lang.html", 3, 10);
    EXPECT_EQ(terminal.Read(), "\r[3/10] prüfe URL : \x1b[K");
    // A total of -1 shows the count itself as the total, as in "[10/10]".
    progress.Update("", 10, -1);
    EXPECT_EQ(terminal.Read(), "\r[10/10] \x1b[K");

    // The closing message goes to stdout, but the progress row on the shared terminal is cleared first.
    ui.ShowMessage("2 URL in Sitemaps erfasst.", TMsgDlgType::mtInformation);
    // The information message goes to stdout; the terminal only gets the clearing of the progress
    // row.
    EXPECT_EQ(terminal.Read(), "\r\x1b[K");
    ui.ShowMessage("Ungültige URL(s)", TMsgDlgType::mtWarning);
    // A warning goes to the terminal after the row is cleared, with "Warnung: " in front.
    EXPECT_EQ(terminal.Read(), "\r\x1b[KWarnung: Ungültige URL(s)\n");
    std::fclose(out);
    EXPECT_EQ(test::ReadAll(dir.Folder() + "out"), "2 URL in Sitemaps erfasst.\n");
}
#else
TEST(CliTerminal, ProgressLineFitsTheTerminalAndMessagesStartOnACleanLine) {
    GTEST_SKIP() << "not on Windows: the pseudo terminal the test writes to";
}
#endif

// No person to ask: --yes agrees where the question offers "Ja"; otherwise, and without --yes, the
// question's default button answers, so a question whose default is "Nein" is refused without --yes.
TEST(CliTerminal, YesAgreesWhereJaIsOfferedOtherwiseTheDefaultAnswers) {
    struct TCase {
        bool Yes, Quiet;
        TMsgDlgButtons Buttons;
        TMsgDlgBtn Default;
        int Expected;
        const char* Shown;
    };
    // OK/Cancel offers no "Ja", so even with --yes the default button answers: OK. The Quiet cases
    // give the same answers but show nothing.
    const TCase cases[] = {
        {true, false, mbYes | mbNo, mbNo, mrYes, "-> Ja\n"},
        {true, true, mbYes | mbNo, mbNo, mrYes, ""},
        {true, false, mbOK | mbCancel, mbOK, mrOk, "-> OK\n"},
        {false, false, mbYes | mbNo, mbNo, mrNo, "-> Nein\n"},
        {false, true, mbYes | mbNo, mbNo, mrNo, ""},
        {false, false, mbYes | mbNo, mbYes, mrYes, "-> Ja\n"},
    };
    for (const TCase& c : cases) {
        std::FILE* in = std::fopen("/dev/null", "r");
        std::FILE* err = std::tmpfile();
        ASSERT_TRUE(in && err);
        // Output and errors share one temporary file, so everything the question shows is read
        // back from it.
        TTerminalUserInterface ui(c.Yes, in, err, err, c.Quiet);
        EXPECT_EQ(ui.MessageDlg("Überschreiben?\r\n/site/sitemap-1.xml", TMsgDlgType::mtConfirmation, c.Buttons,
                                c.Default),
                  c.Expected)
            << c.Yes << c.Quiet << c.Shown;
        std::rewind(err);
        std::string shown(4096, '\0');
        shown.resize(std::fread(shown.data(), 1, shown.size(), err));
        // The question's CRLF comes out as a plain newline, followed by the answer line.
        EXPECT_EQ(shown, *c.Shown ? std::string("Überschreiben?\n/site/sitemap-1.xml\n") + c.Shown : "");
        std::fclose(err);
        std::fclose(in);
    }
}

TEST_F(CliTest, RunsAFolderWithoutProjectFile) {
    // With --html the sitemap.html counts as a page of its own: index.html, ä.html and
    // sitemap.html make 3 URLs.
    TResult r = RunProgram({kCli, "folder", Site(), "https://www.example.org", "--html"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "3 URL in Sitemaps erfasst.\nVorheriger Durchlauf: 0 URL.\n");
    EXPECT_THAT(test::ReadAll(Site() + "sitemap.xml"), HasSubstr("<loc>https://www.example.org/</loc>"));
    EXPECT_THAT(test::ReadAll(Site() + "sitemap.html"), HasSubstr("<a href=\"a%20b/%C3%A4.html\">Ä</a><br />"));
    TResult missing = RunProgram({kCli, "folder", dir.Folder() + "fehlt", "https://www.example.org/"});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_THAT(missing.Err, HasSubstr("existiert nicht"));
    // A folder without a URL is a wrong call: exit code 2.
    EXPECT_EQ(RunProgram({kCli, "folder", Site()}).ExitCode, 2);
}

TEST_F(CliTest, CleanUrlsOnTheFolderCommandOrFromTheProject) {
    // Clean URLs drop the .html ending from every loc, including sitemap.html's own entry.
    TResult r = RunProgram({kCli, "folder", Site(), "https://www.example.org/", "--html", "--clean-urls"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    const std::string xml = test::ReadAll(Site() + "sitemap.xml");
    EXPECT_THAT(xml, HasSubstr("<loc>https://www.example.org/a%20b/%C3%A4</loc>"));
    EXPECT_THAT(xml, HasSubstr("<loc>https://www.example.org/sitemap</loc>"));
    EXPECT_THAT(xml, ::testing::Not(HasSubstr(".html</loc>")));
    EXPECT_THAT(test::ReadAll(Site() + "sitemap.html"), HasSubstr("<a href=\"a%20b/%C3%A4\">Ä</a><br />"));
    // The run command takes clean URLs only from the project, so the option is a wrong call there.
    EXPECT_EQ(RunProgram({kCli, "run", "x", "--clean-urls"}).ExitCode, 2);   // the project decides

    std::string xmlText = ProjectXml(Site(), "https://www.example.org/");
    // A replace of length 0 inserts the element just before </options>.
    xmlText.replace(xmlText.find("</options>"), 0, "<cleanurls>True</cleanurls>");
    const std::string project = WriteProject("sauber.prj.xml", xmlText);
    TResult run = RunProgram({kCli, "run", project, "--yes"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_THAT(test::ReadAll(Site() + "sitemap.xml"), HasSubstr("<loc>https://www.example.org/a%20b/%C3%A4</loc>"));
    EXPECT_THAT(test::ReadAll(project), HasSubstr("<cleanurls>True</cleanurls>"));
}

// Folders and projects named with umlauts, as a German user's folders are: the site is found, its pages listed,
// the project named by its name, and the memory beside the project kept from run to run.
TEST_F(CliTest, FoldersAndProjectsNamedWithUmlautsAreFound) {
    // Folder, file and title all contain umlauts, and the sitemap must percent-encode them as
    // UTF-8.
    dir.Write("Jürgen/site/Übersicht/Größe.html", "<html><head><title>Grüße</title></head></html>");
    const std::string site = dir.Folder() + "Jürgen/site/";
    TResult folder = RunProgram({kCli, "folder", site, "https://www.example.org/", "--html", "--yes"});
    ASSERT_EQ(folder.ExitCode, 0) << folder.Err;
    EXPECT_THAT(test::ReadAll(PathOf(site + "sitemap.xml")),
                HasSubstr("<loc>https://www.example.org/%C3%9Cbersicht/Gr%C3%B6%C3%9Fe.html</loc>"));
    EXPECT_THAT(test::ReadAll(PathOf(site + "sitemap.html")), HasSubstr("Grüße"));
    const std::string project = dir.Write("Jürgen/Prüfung.prj.xml", ProjectXml(site, "https://www.example.org/")).string();
    // Two runs: the first makes the memory beside the project file, and the second must find it;
    // neither run may print the text about running without a memory.
    for (int run = 0; run < 2; ++run) {
        TResult r = RunProgram({kCli, "run", project, "--yes"});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_THAT(r.Out + r.Err, Not(HasSubstr("Ohne Änderungsgedächtnis"))) << "run " << run;
    }
    EXPECT_TRUE(fs::exists(PathOf(dir.Folder() + "Jürgen/Prüfung.prj.sqlite")));
}

TEST_F(CliTest, ARelativeFolderIsNamedByItsAbsolutePath) {
    // The working folder is restored before any check, so a failing check cannot leave the test
    // process in the temporary folder.
    const fs::path before = fs::current_path();
    fs::current_path(dir.Path());
    TResult r = RunProgram({kCli, "folder", "site", "https://www.example.org/", "--html"});
    TResult missing = RunProgram({kCli, "folder", "./fehlt/../auch-nicht", "https://www.example.org/"});
    fs::current_path(before);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    // Messages name files by their absolute path in the system's form.
    const std::string html = test::NativePath(Site() + "sitemap.html");
    EXPECT_THAT(r.Err, HasSubstr("Vorlagedatei \"" + html + "\" für die HTML-Sitemap <"));
    EXPECT_THAT(test::ReadAll(html), HasSubstr("die Datei \"" + html + "\" als Vorlage."));
    // "./fehlt/../auch-nicht" is resolved against the working folder and normalised before it is
    // named in the message.
    EXPECT_EQ(missing.Err, "Das lokale Verzeichnis \"" + test::NativePath(dir.Folder() + "auch-nicht") +
                               "\" existiert nicht.\n");
}

#ifndef _WIN32
TEST_F(CliTest, SaysHowManyLinksLeadingOutWereSkipped) {
    test::TTempDir outside;
    outside.Write("geheim.html", "<title>Geheim</title>");
    // One link to a file and one to a folder, both pointing outside the site.
    fs::create_symlink(outside.Path() / "geheim.html", Site() + "geheim.html");
    fs::create_directory_symlink(outside.Path(), Site() + "draussen");
    TResult r = RunProgram({kCli, "folder", Site(), "https://www.example.org/"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    // stdout counts one link that was left out of the sitemap; stderr names both skipped links.
    // SkippedLinksText(1) gives the singular form.
    EXPECT_EQ(r.Out, "2 URL in Sitemaps erfasst.\nVorheriger Durchlauf: 0 URL.\n"
                     "Nicht aufgenommen: 1 Verknüpfung nach außen\n");
    EXPECT_EQ(r.Err, "2 symbolische Verknüpfungen zeigen aus dem lokalen Verzeichnis hinaus und wurden übersprungen.\n");
    EXPECT_EQ(SkippedLinksText(1), "1 symbolische Verknüpfung zeigt aus dem lokalen Verzeichnis hinaus und wurde übersprungen.");
    // "eheim" matches the title and the file name alike, whatever their case.
    EXPECT_THAT(test::ReadAll(Site() + "sitemap.xml"), ::testing::Not(HasSubstr("eheim")));
}
#else
TEST_F(CliTest, SaysHowManyLinksLeadingOutWereSkipped) {
    GTEST_SKIP() << "not on Windows: symbolic links: wine cannot make them, and Windows only with a privilege";
}
#endif

// --report lists the files left out after the run (the header alone when there are none); --strict ends with 3
// after writing the sitemaps when a checked URL was not answered 200, and not for other reasons.
// A generated site of a few hundred pages mixing every rule that needs no server: the real program leaves out
// exactly the pages that are no pages of their own, each once and with its reason, and --strict trips on them.
TEST_F(CliTest, AGeneratedSiteMixingEveryRuleKeepsOnlyIndexablePages) {
    // 50 files of each kind, plus 50 pages below /privat/, which robots.txt disallows.
    constexpr int kEach = 50;
    const std::map<std::string, std::string> kinds = {
        {"seite", "<html><head><title>Seite</title></head></html>"},
        {"feed", "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Feed</title></channel></rss>"},
        {"weiter", "<html><head><meta http-equiv=refresh content=\"0;url=/seite-0.html\"></head></html>"},
        {"kopie", "<html><head><link rel=\"canonical\" href=\"/seite-0.html\"></head></html>"},
        {"noindex", "<html><head><meta name=\"robots\" content=\"noindex\"></head></html>"},
        {"leer", ""},
    };
    for (const auto& [kind, text] : kinds)
        for (int i = 0; i < kEach; ++i) dir.Write(fmt::format("site/{}/{}-{}.html", kind, kind, i), text);
    for (int i = 0; i < kEach; ++i) dir.Write(fmt::format("site/privat/p-{}.html", i), "<title>Privat</title>");
    dir.Write("site/robots.txt", "User-agent: *\nDisallow: /privat/\n");
    const std::string report = dir.Folder() + "bericht.csv";
    const std::string project = WriteProject("t.prj.xml", ProjectXml(Site(), "https://www.example.org/"));
    TResult r = RunProgram({kCli, "run", project, "--yes", "--report", report, "--strict"});
    // Exit code 3 follows from the canonical and redirect pages.
    EXPECT_EQ(r.ExitCode, 3) << r.Err;   // canonical and redirect pages trip the gate
    // The fixture's two pages and the plain ones; no feed, redirect, copy, noindex, empty or private page.
    EXPECT_THAT(r.Out, HasSubstr(fmt::format("{} URL in Sitemaps erfasst.", kEach + 2)));
    // Counts the report's rows by their third field, reason, and skips the header row whose first
    // field is "file".
    std::map<std::string, int> reasons;
    for (const std::string& line : SplitLines(test::ReadAll(report))) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
        if (fields.size() >= 3 && fields[0] != "file") ++reasons[fields[2]];
    }
    // Each rule accounts for exactly its 50 files, so no file is left out twice or for the wrong
    // reason.
    EXPECT_EQ(reasons, (std::map<std::string, int>{{"canonical", kEach}, {"empty", kEach}, {"feed", kEach},
                                                   {"noindex", kEach}, {"redirect-page", kEach},
                                                   {"robots-txt", kEach}}));
}

TEST_F(CliTest, ReportListsTheFilesLeftOutAndStrictFailsOnUrlsNotFound) {
    const std::string report = dir.Folder() + "bericht.csv";
    // No URL is checked, so --strict has nothing to trip on, and the report holds its header
    // alone.
    TResult clean = RunProgram({kCli, "folder", Site(), "https://www.example.org/", "--report", report, "--strict"});
    EXPECT_EQ(clean.ExitCode, 0) << clean.Err;
    EXPECT_EQ(clean.Out, "2 URL in Sitemaps erfasst.\nVorheriger Durchlauf: 0 URL.\n");
    EXPECT_EQ(test::ReadAll(report), "file,url,reason,detail\r\n");

    dir.Write("site/leer.html", "");
    // index.htm and index.html both map to the x/ URL: the second is left out as a duplicate, and
    // its detail names the file that kept the URL.
    dir.Write("site/x/index.htm", "<title>Erste</title>");
    dir.Write("site/x/index.html", "<title>Zweite</title>");
    const std::string project = WriteProject("t.prj.xml", ProjectXml(Site(), "https://www.example.org/"));
    TResult left = RunProgram({kCli, "run", project, "--yes", "--strict", "--report", report});
    // With no URL checked, the empty and duplicate files do not make --strict fail.
    EXPECT_EQ(left.ExitCode, 0) << left.Err;
    EXPECT_THAT(left.Out, HasSubstr("\nNicht aufgenommen: 1 leere Datei, 1 doppelte URL\n"));
    EXPECT_EQ(test::ReadAll(report), "file,url,reason,detail\r\n"
                                     "leer.html,https://www.example.org/leer.html,empty,\r\n"
                                     "x/index.html,https://www.example.org/x/,duplicate-url,x/index.htm\r\n");

    if (!test::TSlowServer::Available()) GTEST_SKIP() << test::TSlowServer::Missing();
    ::setenv("no_proxy", "*", 1);
    test::TSlowServer server(0);
    // The server does not answer this page with 200, so the report lists it as missing with its
    // status.
    dir.Write("site/seite-fehlt.html", "<title>Fehlt</title>");
    // A copy of the program in a folder of its own: error.log goes there.
    fs::copy_file(kCli + kProgramSuffix, dir.Path() / ("veldrin-cli" + kProgramSuffix));
    const std::vector<std::string> args = {dir.Folder() + "veldrin-cli", "folder", Site(), server.Url("/"),
                                           "--check-url", "--yes", "--report", report};
    TResult lenient = RunProgram(args);
    EXPECT_EQ(lenient.ExitCode, 0) << lenient.Err;
    std::vector<std::string> strictArgs = args;
    strictArgs.push_back("--strict");
    // Removed so that its return shows that the strict run still wrote its sitemaps before it
    // ended with 3.
    fs::remove(Site() + "sitemap.xml");
    TResult strict = RunProgram(strictArgs);
    EXPECT_EQ(strict.ExitCode, 3) << strict.Err;
    EXPECT_THAT(strict.Err, HasSubstr("--strict"));
    EXPECT_THAT(test::ReadAll(Site() + "sitemap.xml"), HasSubstr("<loc>" + server.Url("/") + "</loc>"));
    EXPECT_THAT(test::ReadAll(report), HasSubstr("seite-fehlt.html," + server.Url("/seite-fehlt.html") + ",missing,404\r\n"));
    // A run that does not finish writes no list and is no strict failure.
    fs::remove(report);
    // The folder does not exist, so the run fails with 1, writes no report and does not count as a
    // strict failure.
    TResult failed = RunProgram({kCli, "folder", dir.Folder() + "fehlt", "https://www.example.org/", "--strict",
                                "--report", report});
    EXPECT_EQ(failed.ExitCode, 1);
    EXPECT_FALSE(fs::exists(report));
}

// The bilingual fixture site: every listed page names its listed language versions in sitemap.xml, which the
// alternates schema accepts, and the faulty versions are counted in the closing message and listed in the report.
TEST_F(CliTest, BilingualSiteGetsItsLanguageVersionsAndTheirFaultsReported) {
    const fs::path site = dir.Path() / "zweisprachig";
    fs::copy(VELDRIN_FIXTURES "/hreflang-site", site, fs::copy_options::recursive);
    // Every file gets the same day, so each lastmod in the expected sitemap is 2016-11-12.
    for (const auto& entry : fs::recursive_directory_iterator(site)) test::SetFileDay(entry.path(), 2016, 11, 12);
    const std::string lastmod = "2016-11-12";
    const std::string report = dir.Folder() + "bericht.csv";
    TResult r = RunProgram({kCli, "folder", site.string() + "/", "https://www.example.org/", "--report", report});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "6 URL in Sitemaps erfasst.\nVorheriger Durchlauf: 0 URL.\n"
                     "Sprachversionen (hreflang): 1 Verweis ohne Rückverweis, 1 Verweis auf eine nicht aufgenommene "
                     "URL, 1 Widerspruch, 1 ungültiger Sprachcode\n");
    // Each version is "language path", split at the first space: "de de/" gives hreflang "de" with
    // the URL of de/, and "x-default " points at the root.
    auto entry = [&](const std::string& path, const std::vector<std::string>& versions) {
        std::string text = "  <url>\r\n    <loc>https://www.example.org/" + path + "</loc>\r\n    <lastmod>" + lastmod +
                           "</lastmod>\r\n";
        for (const std::string& version : versions) {
            const size_t space = version.find(' ');
            text += "    <xhtml:link rel=\"alternate\" hreflang=\"" + version.substr(0, space) +
                    "\" href=\"https://www.example.org/" + version.substr(space + 1) + "\"/>\r\n";
        }
        return text + "  </url>\r\n";
    };
    const std::vector<std::string> cluster = {"de de/", "en en/", "x-default "};
    const std::vector<std::string> header = SitemapXmlHeaderLines().ToVector();
    const std::string sitemap = site.string() + "/sitemap.xml";
    EXPECT_EQ(test::ReadAll(sitemap),
              header[0] + "\r\n<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\" "
                          "xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">\r\n" +
                  header[2] + "\r\n" + entry("", cluster) + entry("de/impressum.html", {}) + entry("de/", cluster) +
                  entry("de/kontakt.html", {"de de/kontakt.html", "en en/contact.html"}) +
                  entry("en/contact.html", {"en en/contact.html"}) + entry("en/", cluster) + "</urlset>\r\n");
#ifndef _WIN32   // xmllint is a program of the build machine, out of reach of the Windows test programs
    // Validates the sitemap against the alternates schema; exit status 0 means it was accepted.
    const std::string cmd =
        "xmllint --noout --schema " VELDRIN_FIXTURES "/schemas/sitemap-alternates.xsd '" + sitemap + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
#endif
    // One report row for each fault counted in the closing message: a one-way link, a version that
    // is not listed, an invalid language code and a conflict.
    EXPECT_EQ(test::ReadAll(report),
              "file,url,reason,detail\r\n"
              "de/kontakt.html,https://www.example.org/de/kontakt.html,hreflang-one-way,"
              "en https://www.example.org/en/contact.html\r\n"
              "de/kontakt.html,https://www.example.org/de/kontakt.html,hreflang-unlisted,"
              "pl https://www.example.org/pl/kontakt.html\r\n"
              "de/kontakt.html,https://www.example.org/de/kontakt.html,hreflang-invalid,"
              "de_CH https://www.example.org/ch/kontakt.html\r\n"
              "en/contact.html,https://www.example.org/en/contact.html,hreflang-conflict,"
              "en https://www.example.org/en/\r\n");
}

// While another run holds the site, a run ends at once with exit code 3; the project file stays as it was.
TEST_F(CliTest, AnotherRunHoldingTheSiteEndsWithItsOwnExitCode) {
    const std::string xml = ProjectXml(Site(), "https://www.example.org/");
    const std::string project = WriteProject("t.prj.xml", xml);
    // The message names the site by its path in the system's form.
    const std::string message = RunLockedText(test::NativePath(Site())) + "\n";
    // The test itself holds the lock on the site for the whole test.
    const TRunLock other(Site());
    TResult run = RunProgram({kCli, "run", project});
    EXPECT_EQ(run.ExitCode, kExitRunLocked);
    EXPECT_EQ(run.Err, message);
    // The project file is left unchanged and no .bak is made.
    EXPECT_EQ(test::ReadAll(project), xml);
    EXPECT_FALSE(fs::exists(dir.Folder() + "t.prj.bak"));
    TResult folder = RunProgram({kCli, "folder", Site(), "https://www.example.org/", "--html"});
    EXPECT_EQ(folder.ExitCode, kExitRunLocked);
    EXPECT_EQ(folder.Err, message);
    // The folder run leaves the site with only the fixture's files; no sitemap was written.
    EXPECT_EQ(FileNames(Site()), (std::vector<std::string>{"a b", "index.html"}));
}

// Two programs started at once on one site, again and again: each finishes or ends with exit code 3, and the
// outputs are always one run's whole.
TEST_F(CliTest, ProgramsStartedTogetherFinishOrStopAndLeaveOneRunsOutputs) {
    for (int i = 0; i < 100; ++i) dir.Write("site/s" + std::to_string(i) + ".html", "<title>S</title>");
    // The runs differ in host and index mask; with "keins.*" as the mask, the second run lists
    // index.html under its file name, so each sitemap shows which run wrote it.
    const std::vector<std::string> runs[] = {
        {kCli, "folder", Site(), "https://a.example/", "--html", "--yes"},
        {kCli, "folder", Site(), "https://b.example/", "--html", "--yes", "--index", "keins.*"},
    };
    for (int round = 0; round < 25; ++round) {
        TResult results[2];
        std::thread second([&] { results[1] = RunProgram(runs[1]); });
        results[0] = RunProgram(runs[0]);
        second.join();
        // Each run either finishes or meets the lock with its exact message, and at least one of
        // the two finishes.
        for (const TResult& r : results)
            ASSERT_TRUE(r.ExitCode == 0 || (r.ExitCode == kExitRunLocked && r.Err == RunLockedText(test::NativePath(Site())) + "\n"))
                << "round " << round << ": " << r.ExitCode << " " << r.Err;
        ASSERT_TRUE(results[0].ExitCode == 0 || results[1].ExitCode == 0) << "round " << round;
        const std::string xml = test::ReadAll(Site() + "sitemap.xml");
        const bool byB = xml.find("https://b.example/") != std::string::npos;
        // sitemap.xml must be wholly one run's: it holds that run's marker and none of the other
        // host's URLs.
        ASSERT_NE(xml.find(byB ? "https://b.example/index.html" : "<loc>https://a.example/</loc>"), std::string::npos)
            << "round " << round;
        ASSERT_EQ(xml.find(byB ? "https://a.example/" : "https://b.example/"), std::string::npos) << "round " << round;
        // sitemap.html must come from the same run as sitemap.xml.
        const bool htmlByB = test::ReadAll(Site() + "sitemap.html").find("href=\"index.html\"") != std::string::npos;
        ASSERT_EQ(htmlByB, byB) << "round " << round;
    }
}

TEST(CliExample, ExampleSitemapValidatesAndEncodesItsUrls) {
    test::TTempDir dir;
    fs::copy(VELDRIN_SOURCE_DIR "/examples/site", dir.Path() / "site", fs::copy_options::recursive);
    std::string xml = test::ReadAll(VELDRIN_SOURCE_DIR "/examples/Beispiel.prj.xml");
    // The example project names its site by a relative path; the copy gets the absolute path of
    // the copied site.
    xml = ReplaceAll(xml, "<localpath>site/</localpath>", "<localpath>" + dir.Folder() + "site/</localpath>");
    std::string project = dir.Write("Beispiel.prj.xml", xml).string();
    TResult r = RunProgram({kCli, "run", project, "--yes"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // 13 URLs and one page left out as noindex.
    EXPECT_EQ(r.Out, "13 URL in Sitemaps erfasst.\nVorheriger Durchlauf: 0 URL.\nNicht aufgenommen: 1 noindex-Seite\n");
    std::string sitemap = dir.Folder() + "site/sitemap.xml";
#ifndef _WIN32   // xmllint is a program of the build machine, out of reach of the Windows test programs
    std::string cmd = "xmllint --noout --schema " VELDRIN_FIXTURES "/schemas/sitemap.xsd '" + sitemap + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
#endif
    // The schema does not look inside loc: every URL must be plain ASCII without spaces.
    std::string text = test::ReadAll(sitemap);
    std::regex loc("<loc>([^<]*)</loc>");
    int locs = 0;
    // Every loc must consist only of ASCII URL characters and percent escapes; the loop also
    // counts the locs, which must be 13.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), loc); it != std::sregex_iterator(); ++it, ++locs)
        EXPECT_TRUE(std::regex_match((*it)[1].str(), std::regex(R"([A-Za-z0-9\-._~:/?#\[\]@!$&'()*+,;=%]+)")))
            << (*it)[1];
    EXPECT_EQ(locs, 13);
    EXPECT_THAT(text, HasSubstr("aktuelles/archiv/jahresr%C3%BCckblick.html</loc>"));
    EXPECT_THAT(text, HasSubstr("angebote/kurse%20fuer%20kinder.html</loc>"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("impressum")));
}

} // namespace
} // namespace veldrin
