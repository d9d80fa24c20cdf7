// SPDX-License-Identifier: GPL-3.0-or-later
// First-start offers: every answer path with scripted answers and temporary folders.
#include "app/Startup.h"
#include "base/Files.h"
#include "shell/ApiTools.h"
#include "shell/TaskMessageDlg.h"
#include "support/ShellTestHooks.h"

#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>

using namespace veldrin;
namespace fs = std::filesystem;

namespace {

// The content of the fake program. The copy tests compare the installed target with these bytes.
const std::string kExeBytes = "\x7f" "ELF so tut es ein Programm";

std::string ReadText(const fs::path& path) { return ReadFileBytes(path); }

// Creates the parent folders first, so a test can write at any depth inside the scene.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Each scene lives in its own temporary folder, which is deleted with the scene. Documents and
// Desktop lie inside it; Target is where an installed copy goes and Shortcut is the desktop entry.
struct TScene {
    QTemporaryDir Root;
    TInstallEnvironment Env;
    std::string Base() const { return Root.path().toStdString() + "/"; }
    std::string Target() const { return Env.DocumentsFolder + "Veldrin/veldrin"; }
    std::string Shortcut() const { return Env.DesktopFolder + "Veldrin.desktop"; }

    // The program lies in `programFolder` (relative to the scene), started with `args`.
    explicit TScene(const std::string& programFolder = "Programme/", std::vector<std::string> args = {}) {
        Env.DocumentsFolder = Base() + "Dokumente/";
        Env.DesktopFolder = Base() + "Schreibtisch/";
        fs::create_directories(Env.DocumentsFolder);
        fs::create_directories(Env.DesktopFolder);
        Env.ExePath = Base() + programFolder + "veldrin";
        WriteText(Env.ExePath, kExeBytes);
        // The program file gets owner read, write and execute and read for others; its folder
        // keeps its default rights unless a test changes them.
        fs::permissions(Env.ExePath, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
        Env.Arguments = std::move(args);
    }
};

// Fallback boxes appear as "[Box] " and their full text; task dialogs as their title, ": " and the
// first 12 characters of their text.
std::vector<std::string> AskedTitles() {
    std::vector<std::string> titles;
    for (const auto& a : TaskDialogTestHook::Asked())
        titles.push_back(a.Fallback ? "[Box] " + a.Message.Text : a.Message.Title + ": " + a.Message.Text.substr(0, 12));
    return titles;
}

// In the form AskedTitles builds: the title "Veldrin", ": " and the first 12 characters of each
// question.
const std::string kInstall = "Veldrin: veldrin muss";
const std::string kShortcut = "Veldrin: Soll eine Ve";

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    // Every test starts with empty hooks, so answers queued by one test cannot reach the next.
    void init() { test::ResetShellHooks(); }
    void cleanup() { test::ClearShellHooks(); }

    void settingsFileMeansNoQuestion() {
        TScene scene;
        // An existing settings file beside the program is enough, even an empty one.
        WriteText(scene.Env.ExePath + ".ini", "");
        QCOMPARE(CheckInstallation(scene.Env), TStartDecision::Continue);
        QVERIFY(TaskDialogTestHook::Asked().empty());
    }

    // A folder that others may write into is no place of the user's own: the program counts as installed.
    void programFolderOthersMayWriteAsksNothing() {
        TScene scene;
        // Opens the program folder to writing by everyone.
        fs::permissions(fs::path(scene.Env.ExePath).parent_path(), fs::perms::all);
        QCOMPARE(CheckInstallation(scene.Env), TStartDecision::Continue);
        QVERIFY(TaskDialogTestHook::Asked().empty());
    }

    void installQuestionHasItsTextLinkAndHelp() {
        TScene scene;
        // Two answers are queued: No to the install question, then No to the shortcut question
        // that follows.
        TaskDialogTestHook::PushAnswer(mrNo);
        TaskDialogTestHook::PushAnswer(mrNo);
        QCOMPARE(CheckInstallation(scene.Env), TStartDecision::Continue);
        const auto& asked = TaskDialogTestHook::Asked();
        QCOMPARE(asked.size(), size_t(2));
        const TTaskMessage& m = asked[0].Message;
        QCOMPARE(m.Title, std::string("Veldrin"));
        QCOMPARE(m.Text, "veldrin muss in einem <a href=\"https://www.veldrin.example/sitemap/installation.html\">"
                         "eigenen Unterverzeichnis</a> mit Schreibrechten gespeichert sein.\r\nJetzt nach \"" +
                             scene.Env.DocumentsFolder + "Veldrin/\" kopieren?");
        QCOMPARE(m.ExpandedText,
                 std::string("Ja: Kopieren\r\nNein: Im derzeitigen Ordner belassen\r\nAbbrechen: Programm beenden"));
        QCOMPARE(m.ExpandButtonCaption, std::string("Hilfe"));
        QCOMPARE(m.DlgType, TMsgDlgType::mtConfirmation);
        QCOMPARE(m.Buttons, TMsgDlgButtons(mbYes | mbNo | mbCancel));
        QCOMPARE(m.DefaultButton, mbYes);
        // No leads to the shortcut question, answered No: nothing is written.
        QCOMPARE(asked[1].Message.Text, std::string("Soll eine Verknüpfung auf Ihrem Desktop erstellt werden?"));
        QCOMPARE(asked[1].Message.Buttons, TMsgDlgButtons(mbYes | mbNo));
        QVERIFY(!fs::exists(scene.Shortcut()));
        QVERIFY(!fs::exists(scene.Target()));
    }

    // Only an exact lowercase "/nocopy" as the first argument skips the install question. A
    // program already in Documents/Veldrin/ skips it whatever the folder's letter case, while a
    // subfolder of that target is still asked.
    void whichQuestionsAppear_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("install");
        QTest::newRow("erster Start") << "Programme/" << QStringList{} << true;
        QTest::newRow("/nocopy") << "Programme/" << QStringList{"/nocopy"} << false;
        QTest::newRow("/nocopy und mehr") << "Programme/" << QStringList{"/nocopy", "x"} << false;
        QTest::newRow("/NOCOPY") << "Programme/" << QStringList{"/NOCOPY"} << true;
        QTest::newRow("/nocopy als zweiter") << "Programme/" << QStringList{"x", "/nocopy"} << true;
        QTest::newRow("im Zielordner") << "Dokumente/Veldrin/" << QStringList{} << false;
        QTest::newRow("im Zielordner, andere Schreibung") << "Dokumente/VELDRIN/" << QStringList{} << false;
        QTest::newRow("in einem Unterordner des Ziels") << "Dokumente/Veldrin/alt/" << QStringList{} << true;
    }
    void whichQuestionsAppear() {
        QFETCH(QString, folder);
        QFETCH(QStringList, args);
        QFETCH(bool, install);
        std::vector<std::string> arguments;
        for (const auto& a : args) arguments.push_back(a.toStdString());
        TScene scene(folder.toStdString(), arguments);
        // The install question gets an answer only where the row expects it; the shortcut question
        // always comes and gets No.
        if (install) TaskDialogTestHook::PushAnswer(mrNo);
        TaskDialogTestHook::PushAnswer(mrNo);
        QCOMPARE(CheckInstallation(scene.Env), TStartDecision::Continue);
        std::vector<std::string> expected;
        if (install) expected.push_back(kInstall);
        expected.push_back(kShortcut);
        QCOMPARE(AskedTitles(), expected);
    }

    void shortcutYesWritesTheDesktopEntry() {
        // "/nocopy" skips the install question, so the single Yes answers the shortcut question.
        // The space in the folder name checks that Exec quotes the path.
        TScene scene("Mein Programm/", {"/nocopy"});
        TaskDialogTestHook::PushAnswer(mrYes);
        QCOMPARE(CheckInstallation(scene.Env), TStartDecision::Continue);
        QVERIFY(fs::exists(scene.Shortcut()));
        std::string entry = ReadText(scene.Shortcut());
        QVERIFY(entry.starts_with("[Desktop Entry]\n"));
        QVERIFY(entry.find("\nType=Application\n") != std::string::npos);
        QVERIFY(entry.find("\nName=Veldrin\n") != std::string::npos);
        QVERIFY(entry.find("\nComment=Erstellt XML- und HTML-Sitemap einer Webseite\n") != std::string::npos);
        QVERIFY(entry.find("\nExec=\"" + scene.Env.ExePath + "\"\n") != std::string::npos);
        std::string icon = scene.Base() + "Mein Programm/veldrin.svg";
        QVERIFY(entry.find("\nIcon=" + icon + "\n") != std::string::npos);
        QVERIFY(ReadText(icon).find("<svg") != std::string::npos);
        QCOMPARE(fs::status(scene.Shortcut()).permissions() & fs::perms::all, fs::perms(0755));
    }

    void cancelOrClosingEndsTheProgram() {
        TScene scene;
        // Cancel writes no settings file, copies nothing and starts nothing.
        TaskDialogTestHook::PushAnswer(mrCancel);   // Escape and the close box answer Cancel too
        QCOMPARE(CheckInstallation(scene.Env), TStartDecision::Terminate);
        QCOMPARE(AskedTitles(), std::vector<std::string>{kInstall});
        QVERIFY(!fs::exists(scene.Env.ExePath + ".ini"));
        QVERIFY(!fs::exists(scene.Target()));
        QVERIFY(ApiToolsTestHook::Launched().empty());
    }

    void installQuestionNotShownGoesOnLikeNo() {
        // Only Cancel ends the program: a question the desktop could not show (result 0) must
        // not keep the program from ever starting.
        TScene scene;
        // mrNone stands for a question that could not be shown; the test expects it to go on like
        // No, with the shortcut question next.
        TaskDialogTestHook::PushAnswer(mrNone);
        TaskDialogTestHook::PushAnswer(mrNo);
        QCOMPARE(CheckInstallation(scene.Env), TStartDecision::Continue);
        QCOMPARE(AskedTitles(), (std::vector<std::string>{kInstall, kShortcut}));
        QVERIFY(!fs::exists(scene.Target()));
        QVERIFY(ApiToolsTestHook::Launched().empty());
    }

    // The manual goes along into "handbuch/" beside the copy, so that its help links open offline.
    void yesCopiesAndStartsTheCopy() {
        TScene scene;
        // The manual lies in share/veldrin/handbuch next to the program folder "Programme/", and
        // the copy should take all of it, subfolders included.
        WriteText(scene.Base() + "share/veldrin/handbuch/installation.html", "<html></html>");
        WriteText(scene.Base() + "share/veldrin/handbuch/bilder/1-start.png", "PNG");
        TaskDialogTestHook::PushAnswer(mrYes);
        // After a copy the program ends and the copy is launched with "/nocopy", so it does not
        // ask again; no shortcut question comes first.
        QCOMPARE(CheckInstallation(scene.Env), TStartDecision::Terminate);
        QCOMPARE(AskedTitles(), std::vector<std::string>{kInstall});   // no shortcut question here
        QCOMPARE(ReadText(scene.Target()), kExeBytes);
        QVERIFY((fs::status(scene.Target()).permissions() & fs::perms::owner_exec) != fs::perms::none);
        QCOMPARE(ApiToolsTestHook::Launched(), std::vector<std::string>{scene.Target() + " /nocopy"});
        QVERIFY(fs::is_regular_file(scene.Env.DocumentsFolder + "Veldrin/handbuch/installation.html"));
        QCOMPARE(ReadText(scene.Env.DocumentsFolder + "Veldrin/handbuch/installation.html"), std::string("<html></html>"));
        QCOMPARE(ReadText(scene.Env.DocumentsFolder + "Veldrin/handbuch/bilder/1-start.png"), std::string("PNG"));
    }

    void existingCopyIsReplacedOnlyAfterConfirmation_data() {
        QTest::addColumn<int>("overwrite");
        QTest::newRow("Nein") << mrNo;
        QTest::newRow("Ja") << mrYes;
    }
    // The target exists already, so Yes to installing is followed by the overwrite question.
    // Either answer ends the program; only Yes replaces the file and starts the copy.
    void existingCopyIsReplacedOnlyAfterConfirmation() {
        QFETCH(int, overwrite);
        TScene scene;
        WriteText(scene.Target(), "alt");
        TaskDialogTestHook::PushAnswer(mrYes);
        TaskDialogTestHook::PushAnswer(overwrite);
        QCOMPARE(CheckInstallation(scene.Env), TStartDecision::Terminate);
        const auto& asked = TaskDialogTestHook::Asked();
        QCOMPARE(asked.size(), size_t(2));
        QCOMPARE(asked[1].Message.Title, std::string("Überschreiben?"));
        QCOMPARE(asked[1].Message.Text, "Soll die Datei \"" + scene.Target() + "\" überschrieben werden?");
        if (overwrite == mrYes) {
            QCOMPARE(ReadText(scene.Target()), kExeBytes);
            QCOMPARE(ApiToolsTestHook::Launched(), std::vector<std::string>{scene.Target() + " /nocopy"});
        } else {
            QCOMPARE(ReadText(scene.Target()), std::string("alt"));
            QVERIFY(ApiToolsTestHook::Launched().empty());
        }
    }

    void failedCopyShowsTheErrorAndEnds() {
        TScene scene;
        // A file named "Veldrin" stands where the target folder must go, so creating the folder
        // fails with ENOTDIR; that error appears in a fallback box, answered with OK.
        WriteText(scene.Env.DocumentsFolder + "Veldrin", "eine Datei, kein Ordner");
        TaskDialogTestHook::PushAnswer(mrYes);
        TaskDialogTestHook::PushAnswer(mrOk);   // the error box
        QCOMPARE(CheckInstallation(scene.Env), TStartDecision::Terminate);
        const auto& asked = TaskDialogTestHook::Asked();
        QCOMPARE(asked.size(), size_t(2));
        QVERIFY(asked[1].Fallback);
        QCOMPARE(asked[1].Message.DlgType, TMsgDlgType::mtError);
        QCOMPARE(asked[1].Message.Text, SysErrorText(ENOTDIR));
        QVERIFY(ApiToolsTestHook::Launched().empty());
    }
};

// Generates main(), which runs every private slot of StartupTest, with init before and cleanup
// after each test.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
