#include "base/Text.h"
#include "cli/ProgressLine.h"
#include "cli/TerminalUserInterface.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct Result {
    int ExitCode = -1;
    std::string Out, Err;
};

// Runs a program with stdin from /dev/null; `onStarted` may signal the child while it runs.
Result RunProgram(const std::vector<std::string>& args, const std::function<void(pid_t)>& onStarted = {}) {
    test::TempDir io;
    const std::string out = io.Folder() + "out", err = io.Folder() + "err";
    pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen("/dev/null", "r", stdin);
        std::freopen(out.c_str(), "w", stdout);
        std::freopen(err.c_str(), "w", stderr);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (onStarted) onStarted(pid);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), test::ReadAll(out), test::ReadAll(err)};
}

const std::string kCli = VELDRIN_BIN_DIR "/veldrin-cli";

std::string ProjectXml(const std::string& localPath, const std::string& url, const std::string& options = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project><name>t</name><localpath>" + localPath +
           "</localpath><url>" + url + "</url><options><indexfile>index.*</indexfile><checkurl>" +
           (options.find("check") != std::string::npos ? "True" : "False") +
           "</checkurl><createxml>True</createxml><createhtml>" +
           (options.find("html") != std::string::npos ? "True" : "False") +
           "</createhtml></options><filter><excludeempty>True</excludeempty><excludenoindex>True</excludenoindex>"
           "<file><include>*.htm*</include><include>*.pdf</include></file></filter></project>\n";
}

class CliTest : public ::testing::Test {
protected:
    CliTest() {
        dir.Write("site/index.html", "<html><head><title>Start</title></head></html>");
        dir.Write("site/a b/ä.html", "<html><head><title>Ä</title></head></html>");
    }
    std::string Site() const { return dir.Folder() + "site/"; }
    std::string WriteProject(const std::string& name, const std::string& xml) const {
        return dir.Write(name, xml).string();
    }
    test::TempDir dir;
};

TEST_F(CliTest, UsageErrorsAndHelp) {
    Result none = RunProgram({kCli});
    EXPECT_EQ(none.ExitCode, 2);
    EXPECT_THAT(none.Err, HasSubstr("Es fehlt eine Angabe"));
    EXPECT_EQ(RunProgram({kCli, "run"}).ExitCode, 2);
    EXPECT_EQ(RunProgram({kCli, "run", "x", "--unbekannt"}).ExitCode, 2);
    Result help = RunProgram({kCli, "run", "--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_THAT(help.Out, HasSubstr("PROJEKT"));
    EXPECT_THAT(help.Out, HasSubstr("--yes"));
    EXPECT_THAT(help.Out, HasSubstr("Exit-Code: 0 fertig, 1 Fehler oder Abbruch, 2 falscher Aufruf."));
    EXPECT_THAT(help.Out, HasSubstr("Strg+C"));
}

TEST_F(CliTest, RunsAProjectAndWritesItsCountBack) {
    std::string project = WriteProject("t.prj.xml", ProjectXml(Site(), "https://www.example.org/"));
    Result first = RunProgram({kCli, "run", project});
    EXPECT_EQ(first.ExitCode, 0) << first.Err;
    EXPECT_EQ(first.Out, "2 URL in Sitemaps erfasst.\nVorheriger Durchlauf: 0 URL.\n");
    EXPECT_THAT(test::ReadAll(Site() + "sitemap.xml"),
                HasSubstr("<loc>https://www.example.org/a%20b/%C3%A4.html</loc>"));
    EXPECT_THAT(test::ReadAll(project), HasSubstr("<lasturlcount>2</lasturlcount>"));
    EXPECT_TRUE(fs::exists(dir.Folder() + "t.prj.bak"));
    Result second = RunProgram({kCli, "run", project, "--yes"});
    EXPECT_EQ(second.Out, "2 URL in Sitemaps erfasst.\nVorheriger Durchlauf: 2 URL.\n");
}

TEST_F(CliTest, TidiesFolderAndUrlAsTheWindowDoes) {
    std::string site = Site();
    site.pop_back();
    std::string project = WriteProject("Neu.prj.xml", ProjectXml(site, "https://www.example.org"));
    ASSERT_EQ(RunProgram({kCli, "run", project}).ExitCode, 0);
    EXPECT_THAT(test::ReadAll(Site() + "sitemap.xml"), HasSubstr("<loc>https://www.example.org/</loc>"));
    // Written back as the window saves: tidied values, and the name that the file gives the project.
    std::string written = test::ReadAll(project);
    EXPECT_THAT(written, HasSubstr("<localpath>" + Site() + "</localpath>"));
    EXPECT_THAT(written, HasSubstr("<url>https://www.example.org/</url>"));
    EXPECT_THAT(written, HasSubstr("  <name>Neu</name>"));
}

TEST_F(CliTest, RefusesWhatCannotRun) {
    struct Case {
        std::string projectXml;
        const char* message;
    };
    std::vector<Case> cases = {
        {ProjectXml(dir.Folder() + "fehlt/", "https://x.example/"), "Das lokale Verzeichnis"},
        {ProjectXml("", "https://x.example/"), "Das lokale Verzeichnis"},
        {"<project><name>x</name></project>", "Ungültige Projektdatei"},
        {"<project>", "Ungültige Projektdatei"},
    };
    for (const auto& c : cases) {
        std::string project = WriteProject("bad.prj.xml", c.projectXml);
        Result r = RunProgram({kCli, "run", project});
        EXPECT_EQ(r.ExitCode, 1) << c.projectXml;
        EXPECT_THAT(r.Err, HasSubstr(c.message)) << c.projectXml;
    }
    Result missing = RunProgram({kCli, "run", dir.Folder() + "nichts.prj.xml"});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_THAT(missing.Err, HasSubstr("wurde nicht gefunden"));
    EXPECT_EQ(RunProgram({kCli, "run", ".."}).ExitCode, 1);
}

TEST_F(CliTest, FindsAProjectByNameInTheProgramFolderAndHonoursTheSpecialSite) {
    // A copy of the program in a folder of its own is a program folder of its own.
    fs::copy_file(kCli, dir.Path() / "veldrin-cli");
    std::string local = dir.Folder() + "veldrin-cli";
    dir.Write("site/recherche.php", "<html></html>");
    WriteProject("Sonderseite.Example.prj.xml", ProjectXml(Site(), "https://x.example/"));
    dir.Write("veldrin.ini", "[Options]\nAllowSpecial=true\n");
    ASSERT_EQ(RunProgram({local, "run", "Sonderseite.Example"}).ExitCode, 0);
    EXPECT_FALSE(fs::exists(Site() + "sitemap-recherche.xml"));
    dir.Write("veldrin.ini", "[options]\nallowspecial=1\n");
    Result r = RunProgram({local, "run", "Sonderseite.Example"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(fs::exists(Site() + "sitemap-recherche.xml"));
    EXPECT_THAT(r.Out, HasSubstr("Davon 0 für recherche.php"));
}

TEST_F(CliTest, TemplateQuestionTakesTheDefaultWithoutTerminal) {
    std::string project = WriteProject("t.prj.xml", ProjectXml(Site(), "https://x.example/", "html"));
    Result r = RunProgram({kCli, "run", project});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_THAT(r.Err, HasSubstr("HTML-Sitemap <https://www.veldrin.example/sitemap/beispiel-sitemap.html>"));
    EXPECT_THAT(test::ReadAll(Site() + "sitemap.html"), HasSubstr("<a href=\"./\">Start</a><br />"));
}

TEST_F(CliTest, InterruptCancelsTheRunAndWritesNoSitemap) {
    FILE* server = ::popen("exec python3 " VELDRIN_FIXTURES "/slow_server.py 0.3", "r");
    ASSERT_NE(server, nullptr);
    int port = 0, serverPid = 0;
    ASSERT_EQ(std::fscanf(server, "%d %d", &port, &serverPid), 2);
    for (int i = 0; i < 20; ++i) dir.Write("site/p" + std::to_string(i) + ".html", "<html></html>");
    std::string project = WriteProject(
        "t.prj.xml", ProjectXml(Site(), "http://127.0.0.1:" + std::to_string(port) + "/", "check"));
    Result r = RunProgram({kCli, "run", project}, [](pid_t pid) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ::kill(pid, SIGINT);
    });
    ::kill(serverPid, SIGTERM);
    ::pclose(server);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_THAT(r.Err, HasSubstr("Abbruch durch Benutzer"));
    EXPECT_FALSE(fs::exists(Site() + "sitemap.xml"));
    EXPECT_THAT(test::ReadAll(project), HasSubstr("<lasturlcount>0</lasturlcount>"));
}

// A pseudo terminal of 20 columns standing in for stderr; what the program wrote to it arrives at the master side.
class Terminal {
public:
    Terminal() {
        winsize size{};
        size.ws_col = 20;
        size.ws_row = 10;
        if (::openpty(&FMaster, &FSlave, nullptr, nullptr, &size) != 0) return;
        termios raw{};
        ::tcgetattr(FSlave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(FSlave, TCSANOW, &raw);
        Err = ::fdopen(FSlave, "w");
        std::setvbuf(Err, nullptr, _IONBF, 0);
    }
    ~Terminal() {
        if (Err) std::fclose(Err);
        if (FMaster >= 0) ::close(FMaster);
    }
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

TEST(CliTerminal, ProgressLineFitsTheTerminalAndMessagesStartOnACleanLine) {
    Terminal terminal;
    if (!terminal.Err) GTEST_SKIP() << "no pseudo terminal available";
    test::TempDir dir;
    std::FILE* out = std::fopen((dir.Folder() + "out").c_str(), "w+");
    ASSERT_NE(out, nullptr);
    TProgressLine progress(terminal.Err);
    TTerminalUserInterface ui(true, stdin, out, terminal.Err);

    // Longer than the 20 columns: cut to 19 characters (umlaut counted once), so "\r" returns to its start.
    progress.Update("prüfe URL : https://www.example.org/lang.html", 3, 10);
    EXPECT_EQ(terminal.Read(), "\r[3/10] prüfe URL : \x1b[K");
    progress.Update("", 10, -1);
    EXPECT_EQ(terminal.Read(), "\r[10/10] \x1b[K");

    // The closing message goes to stdout, but the progress row on the shared terminal is cleared first.
    ui.ShowMessage("2 URL in Sitemaps erfasst.", TMsgDlgType::mtInformation);
    EXPECT_EQ(terminal.Read(), "\r\x1b[K");
    ui.ShowMessage("Ungültige URL(s)", TMsgDlgType::mtWarning);
    EXPECT_EQ(terminal.Read(), "\r\x1b[KWarnung: Ungültige URL(s)\n");
    std::fclose(out);
    EXPECT_EQ(test::ReadAll(dir.Folder() + "out"), "2 URL in Sitemaps erfasst.\n");
}

TEST_F(CliTest, RunsAFolderWithoutProjectFile) {
    Result r = RunProgram({kCli, "folder", Site(), "https://www.example.org", "--html"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "3 URL in Sitemaps erfasst.\nVorheriger Durchlauf: 0 URL.\n");
    EXPECT_THAT(test::ReadAll(Site() + "sitemap.xml"), HasSubstr("<loc>https://www.example.org/</loc>"));
    EXPECT_THAT(test::ReadAll(Site() + "sitemap.html"), HasSubstr("<a href=\"a%20b/%C3%A4.html\">Ä</a><br />"));
    Result missing = RunProgram({kCli, "folder", dir.Folder() + "fehlt", "https://www.example.org/"});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_THAT(missing.Err, HasSubstr("existiert nicht"));
    EXPECT_EQ(RunProgram({kCli, "folder", Site()}).ExitCode, 2);
}

TEST(CliExample, ExampleSitemapValidatesAndEncodesItsUrls) {
    test::TempDir dir;
    fs::copy(VELDRIN_SOURCE_DIR "/examples/site", dir.Path() / "site", fs::copy_options::recursive);
    std::string xml = test::ReadAll(VELDRIN_SOURCE_DIR "/examples/Beispiel.prj.xml");
    xml = ReplaceAll(xml, "<localpath>site/</localpath>", "<localpath>" + dir.Folder() + "site/</localpath>");
    std::string project = dir.Write("Beispiel.prj.xml", xml).string();
    Result r = RunProgram({kCli, "run", project, "--yes"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "13 URL in Sitemaps erfasst.\nVorheriger Durchlauf: 0 URL.\n");
    std::string sitemap = dir.Folder() + "site/sitemap.xml";
    std::string cmd = "xmllint --noout --schema " VELDRIN_FIXTURES "/schemas/sitemap.xsd '" + sitemap + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    // The schema does not look inside loc: every URL must be plain ASCII without spaces.
    std::string text = test::ReadAll(sitemap);
    std::regex loc("<loc>([^<]*)</loc>");
    int locs = 0;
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
