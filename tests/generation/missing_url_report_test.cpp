// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/MissingUrlReport.h"

#include "base/Error.h"
#include "base/ProgramFolder.h"
#include "support/TempDir.h"
#include "support/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>

namespace veldrin {
namespace {

namespace fs = std::filesystem;

// Records what the report asked of its user, and what error.log held at each moment.
class TRecordingUserInterface : public TUserInterface {
public:
    struct TCall {
        std::string What;        // "ShowMessage" or "ExecuteFile"
        std::string Text;        // the message, or "operation|file|parameters|showCmd|showError"
        bool LogExisted = false; // error.log present when the call came
    };
    // FLog is checked at each call, so a test can tell whether error.log existed before the
    // warning and before the opening.
    explicit TRecordingUserInterface(fs::path log) : FLog(std::move(log)) {}

    // Answers every dialog as if OK were chosen.
    int TaskMessageDlg(const TTaskMessage&) override {
        Calls.push_back({"TaskMessageDlg", "", fs::exists(FLog)});
        return mrOk;
    }
    void ShowMessage(const std::string& text, TMsgDlgType type) override {
        Calls.push_back({"ShowMessage", text, fs::exists(FLog)});
        Types.push_back(type);
    }
    bool TaskDialogAvailable() const override { return true; }
    bool ExecuteFile(const std::string& operation, const std::string& fileName, const std::string& parameters,
                     int showCmd, bool showError) override {
        Calls.push_back({"ExecuteFile",
                         operation + "|" + fileName + "|" + parameters + "|" + std::to_string(showCmd) + "|" +
                             (showError ? "1" : "0"),
                         fs::exists(FLog)});
        // Set ExecuteResult to false to act out a desktop call that could not open the file.
        return ExecuteResult;
    }

    std::vector<TCall> Calls;
    std::vector<TMsgDlgType> Types;
    bool ExecuteResult = true;

private:
    fs::path FLog;
};

class MissingUrlReportTest : public ::testing::Test {
protected:
    void SetUp() override { SetProgramFolder(Dir.Folder()); }
    void TearDown() override { SetProgramFolder(Saved); }

    fs::path LogPath() const { return Dir.Path() / "error.log"; }
    // Lists the names in the temporary program folder, to show that nothing but the expected files
    // was left behind.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Dir.Path())) names.push_back(e.path().filename().string());
        return names;
    }

    std::string Saved = ProgramFolder();
    test::TTempDir Dir;
};

// The log goes to the program folder as error.log: a four-line header, then each URL as given
// (percent escapes are not decoded), each ending in "\r\n". MissingUrlLog builds the same text
// without writing. The warning comes before the file exists, and the opening after.
TEST_F(MissingUrlReportTest, WritesHeaderAndUrlsWithCrLfWarnsFirstThenOpens) {
    TRecordingUserInterface ui(LogPath());
    std::vector<std::string> missing = {"https://www.example.org/fehlt.html",
                                        "http://www.example.org/%C3%BCber%20uns.html", "https://www.example.org/ä"};
    std::string path = ReportMissingUrls(ui, missing);

    EXPECT_EQ(path, Dir.Folder() + "error.log");
    const std::string expected =
        "Nicht vorhandene URL\r\n"
        "Diese Dateien wurden nicht in die sitemaps aufgenommen.\r\n"
        "Sie k\xC3\xB6nnen die Dateien auf den Server laden und den Vorgang wiederholen.\r\n"
        "--------------------------------------------------\r\n"
        "https://www.example.org/fehlt.html\r\n"
        "http://www.example.org/%C3%BCber%20uns.html\r\n"
        "https://www.example.org/\xC3\xA4\r\n";
    EXPECT_EQ(test::ReadAll(LogPath()), expected);
    EXPECT_EQ(MissingUrlLog(missing), expected);

    ASSERT_EQ(ui.Calls.size(), 2u);
    EXPECT_EQ(ui.Calls[0].What, "ShowMessage");
    EXPECT_EQ(ui.Calls[0].Text, "Ungültige URL(s), die Liste wird jetzt geöffnet");
    EXPECT_EQ(ui.Types[0], TMsgDlgType::mtWarning);
    EXPECT_FALSE(ui.Calls[0].LogExisted);
    EXPECT_EQ(ui.Calls[1].What, "ExecuteFile");
    // Recorded as operation, file, parameters, showCmd and showError: an "open" with no
    // parameters, showCmd 5, and error reporting on.
    EXPECT_EQ(ui.Calls[1].Text, "open|" + path + "||5|1");
    EXPECT_TRUE(ui.Calls[1].LogExisted);
    // Written in one step: no temporary file stays behind.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"error.log"});
}

// Unchecked URLs get their own section, separated from the missing section by an empty line, and
// stand alone when nothing is missing. MissingUrlWarning takes the missing count, then the
// unchecked count: its headline depends on whether anything is missing, and a second line appears
// only for unchecked URLs.
TEST_F(MissingUrlReportTest, UncheckedUrlsHaveASectionOfTheirOwn) {
    const std::string missingSection =
        "Nicht vorhandene URL\r\n"
        "Diese Dateien wurden nicht in die sitemaps aufgenommen.\r\n"
        "Sie k\xC3\xB6nnen die Dateien auf den Server laden und den Vorgang wiederholen.\r\n"
        "--------------------------------------------------\r\n"
        "http://a.example/fehlt.html\r\n";
    const std::string uncheckedSection =
        "nicht gepr\xC3\xBC" "ft: Server nicht erreichbar\r\n"
        "Diese Dateien wurden nicht gepr\xC3\xBC" "ft und bleiben in den sitemaps.\r\n"
        "Sie k\xC3\xB6nnen den Vorgang wiederholen, wenn der Server wieder erreichbar ist.\r\n"
        "--------------------------------------------------\r\n"
        "http://a.example/x.html\r\n"
        "http://a.example/y.html\r\n";
    const std::vector<std::string> missing = {"http://a.example/fehlt.html"};
    const std::vector<std::string> unchecked = {"http://a.example/x.html", "http://a.example/y.html"};
    EXPECT_EQ(MissingUrlLog(missing, unchecked), missingSection + "\r\n" + uncheckedSection);
    EXPECT_EQ(MissingUrlLog({}, unchecked), uncheckedSection);
    EXPECT_EQ(MissingUrlWarning(1, 2), "Ungültige URL(s), die Liste wird jetzt geöffnet\r\n"
                                       "nicht geprüft: Server nicht erreichbar: 2 URL bleiben in den Sitemaps.");
    EXPECT_EQ(MissingUrlWarning(0, 1), "Nicht geprüfte URL(s), die Liste wird jetzt geöffnet\r\n"
                                       "nicht geprüft: Server nicht erreichbar: 1 URL bleiben in den Sitemaps.");
    EXPECT_EQ(MissingUrlWarning(3, 0), "Ungültige URL(s), die Liste wird jetzt geöffnet");

    TRecordingUserInterface ui(LogPath());
    // With only unchecked URLs the report still writes, warns and opens: two calls, with the
    // headline for unchecked URLs.
    ReportMissingUrls(ui, {}, unchecked);
    EXPECT_EQ(test::ReadAll(LogPath()), uncheckedSection);
    ASSERT_EQ(ui.Calls.size(), 2u);
    EXPECT_EQ(ui.Calls[0].Text, MissingUrlWarning(0, 2));
    EXPECT_EQ(ui.Types[0], TMsgDlgType::mtWarning);
}

// Redirected URLs are left out too, but they are not missing: a section of their own, between the missing and the
// unchecked ones, each line naming the target.
TEST_F(MissingUrlReportTest, RedirectedUrlsHaveASectionOfTheirOwn) {
    const std::string redirectedSection =
        "Weitergeleitete URL\r\n"
        "Diese Dateien wurden nicht in die sitemaps aufgenommen: der Server leitet ihre URL weiter.\r\n"
        "Sie k\xC3\xB6nnen die Adresse der Seite im Projekt oder die Weiterleitung auf dem Server berichtigen und den "
        "Vorgang wiederholen.\r\n"
        "--------------------------------------------------\r\n"
        "leitet weiter: http://a.example/a.html \xE2\x86\x92 https://a.example/a.html\r\n"
        "leitet weiter: http://a.example/b \xE2\x86\x92 http://a.example/b/\r\n";
    const std::vector<TRedirectedUrl> redirected = {{"http://a.example/a.html", "https://a.example/a.html"},
                                                    {"http://a.example/b", "http://a.example/b/"}};
    const std::vector<std::string> missing = {"http://a.example/fehlt.html"};
    const std::vector<std::string> unchecked = {"http://a.example/x.html"};
    EXPECT_EQ(MissingUrlLog({}, {}, redirected), redirectedSection);
    // The sections come in the order missing, redirected, unchecked, each pair split by an empty
    // line.
    EXPECT_EQ(MissingUrlLog(missing, unchecked, redirected),
              MissingUrlLog(missing) + "\r\n" + redirectedSection + "\r\n" + MissingUrlLog({}, unchecked));
    // The arguments are missing, unchecked, redirected. The headline is for invalid URLs when any
    // are missing, otherwise for redirected ones, and the redirected line comes before the
    // unchecked line.
    EXPECT_EQ(MissingUrlWarning(0, 0, 2), "Weitergeleitete URL(s), die Liste wird jetzt geöffnet\r\n"
                                          "weitergeleitet: 2 URL nicht in die Sitemaps aufgenommen.");
    EXPECT_EQ(MissingUrlWarning(1, 3, 2), "Ungültige URL(s), die Liste wird jetzt geöffnet\r\n"
                                          "weitergeleitet: 2 URL nicht in die Sitemaps aufgenommen.\r\n"
                                          "nicht geprüft: Server nicht erreichbar: 3 URL bleiben in den Sitemaps.");
    EXPECT_EQ(MissingUrlWarning(0, 1, 1), "Weitergeleitete URL(s), die Liste wird jetzt geöffnet\r\n"
                                          "weitergeleitet: 1 URL nicht in die Sitemaps aufgenommen.\r\n"
                                          "nicht geprüft: Server nicht erreichbar: 1 URL bleiben in den Sitemaps.");

    TRecordingUserInterface ui(LogPath());
    ReportMissingUrls(ui, {}, {}, redirected);
    EXPECT_EQ(test::ReadAll(LogPath()), redirectedSection);
    ASSERT_EQ(ui.Calls.size(), 2u);
    EXPECT_EQ(ui.Calls[0].Text, MissingUrlWarning(0, 0, 2));
}

// A new log gets mode 0600. A longer older log with mode 0640 is replaced whole, leaving none of
// its old tail, and goes back to 0600 with no temporary file left.
TEST_F(MissingUrlReportTest, ReplacesAnOlderLogForTheUserAlone) {
    TRecordingUserInterface ui(LogPath());
    ReportMissingUrls(ui, {"http://a.example/y"});
#ifndef _WIN32  // a file's mode: Windows gives it the access list of its folder
    EXPECT_EQ(fs::status(LogPath()).permissions(), fs::perms(0600));
#endif
    Dir.Write("error.log", "alte Liste mit viel mehr Inhalt als die neue\r\nzweite Zeile\r\n");
    fs::permissions(LogPath(), fs::perms(0640));
    ReportMissingUrls(ui, {"http://a.example/x"});
    EXPECT_EQ(test::ReadAll(LogPath()), MissingUrlLog({"http://a.example/x"}));
#ifndef _WIN32  // a file's mode: Windows gives it the access list of its folder
    EXPECT_EQ(fs::status(LogPath()).permissions(), fs::perms(0600));
#endif
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"error.log"});
}

// The desktop call reports its own failure (error report on); raising here as well would end the run
// before its closing message and before the new URL count is stored.
TEST_F(MissingUrlReportTest, FailedOpeningIsReportedByTheDesktopCallAlone) {
    TRecordingUserInterface ui(LogPath());
    // Even when opening fails, the report neither throws nor skips anything: the path is returned,
    // the log is written, and the opening was tried once with error reporting on.
    ui.ExecuteResult = false;
    std::string path;
    EXPECT_NO_THROW(path = ReportMissingUrls(ui, {"http://a.example/x"}));
    EXPECT_EQ(path, Dir.Folder() + "error.log");
    EXPECT_EQ(test::ReadAll(LogPath()), MissingUrlLog({"http://a.example/x"}));
    ASSERT_EQ(ui.Calls.size(), 2u);
    EXPECT_EQ(ui.Calls[1].Text, "open|" + path + "||5|1");
}

// Neither the program folder nor the data folder can be written, so the report throws Error. The
// warning was already shown, but nothing was opened and no file appeared in the temporary folder.
TEST_F(MissingUrlReportTest, UnwritableFolderRaisesAndOpensNothing) {
    VELDRIN_SKIP_ON_WINDOWS("the place that cannot be made is below /proc");
    // A program folder that cannot be written sends error.log to the user's data folder; here that
    // cannot be created either.
    SetProgramFolder(Dir.Folder() + "gibt-es-nicht/");
    const char* oldData = std::getenv("XDG_DATA_HOME");
    // Copied, because the pointer from getenv may not stay valid once setenv changes the variable.
    const std::string saved = oldData ? oldData : "";
    ::setenv("XDG_DATA_HOME", "/proc/gibt-es-nicht", 1);
    TRecordingUserInterface ui(LogPath());
    EXPECT_THROW(ReportMissingUrls(ui, {"http://a.example/x"}), Error);
    // Restored before the ASSERT below, which leaves the test on failure, so later tests always
    // see the original value.
    oldData ? ::setenv("XDG_DATA_HOME", saved.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(ui.Calls.size(), 1u);
    EXPECT_EQ(ui.Calls[0].What, "ShowMessage");
    EXPECT_TRUE(FolderEntries().empty());
}

} // namespace
} // namespace veldrin
