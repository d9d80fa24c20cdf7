// SPDX-License-Identifier: GPL-3.0-or-later
// Platform services: listing, copying, folders, versions, launching and the desktop entry.
#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "shell/ApiTools.h"
#include "shell/DesktopEntry.h"
#include "shell/TaskMessageDlg.h"
#include "support/ShellTestHooks.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <filesystem>
#include <fstream>

using namespace veldrin;
namespace fs = std::filesystem;

namespace {

// Writes bytes to name under the temporary folder, creating any missing parent folders first, and
// returns the full path. Names with slashes therefore yield nested files.
std::string Put(const QTemporaryDir& dir, const std::string& name, const std::string& bytes = "x") {
    std::string path = dir.path().toStdString() + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

using TList = std::vector<std::string>;

} // namespace

// Every slot runs between init, which resets the shell hooks, and cleanup, which clears them.
// Queued dialog answers and recorded launches therefore never carry over from one slot to the
// next.
class ApiToolsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { test::ResetShellHooks(); }
    void cleanup() { test::ClearShellHooks(); }

    // Matching ignores case (b.PRJ.XML) and includes hidden dot files and folders whose names
    // match. The result is sorted, and a trailing slash on the folder changes nothing.
    void findFilesMatchesMasksIgnoringCase() {
        QTemporaryDir dir;
        Put(dir, "a.prj.xml");
        Put(dir, "b.PRJ.XML");
        Put(dir, "c.xml");
        Put(dir, ".versteckt.prj.xml");
        fs::create_directory(dir.path().toStdString() + "/ordner.prj.xml");
        const std::string folder = dir.path().toStdString();
        const TList all = {".versteckt.prj.xml", "a.prj.xml", "b.PRJ.XML", "ordner.prj.xml"};

        TList list;
        FindFiles(folder, "*.prj.xml", list);
        QCOMPARE(list, all);
        TList withSlash;
        FindFiles(folder + "/", "*.prj.xml", withSlash);
        QCOMPARE(withSlash, all);

        TList kept = {"schon da"};
        // Masks are separated by semicolons and their matches appended after existing entries.
        // Each mask is applied on its own, so the total is 1 kept + 1 from "a*" + 4 from
        // "*.prj.xml" + 0 from "[" = 6, with a.prj.xml listed twice.
        FindFiles(folder, "a*;*.prj.xml;[", kept);   // a malformed piece finds nothing
        QCOMPARE(kept.size(), size_t(1 + 1 + all.size()));
        QCOMPARE(kept[0], std::string("schon da"));
        QCOMPARE(kept[1], std::string("a.prj.xml"));
        QCOMPARE(std::count(kept.begin(), kept.end(), std::string("a.prj.xml")), 2L);
    }

    // A missing folder, a mask without matches and an empty folder name each leave the list
    // untouched instead of clearing it.
    void findFilesLeavesTheListForMissingFoldersAndNoMatches() {
        QTemporaryDir dir;
        Put(dir, "c.xml");
        TList list = {"x"};
        FindFiles(dir.path().toStdString() + "/fehlt", "*", list);
        FindFiles(dir.path().toStdString(), "*.prj.xml", list);
        FindFiles("", "*", list);
        QCOMPARE(list, TList{"x"});
    }

    // Per these calls, the third argument permits overwriting an existing destination and the
    // fourth decides whether a failure is shown as a dialog.
    void copyRefusesToOverwriteUnlessAsked() {
        QTemporaryDir dir;
        std::string source = Put(dir, "quelle.txt", "neu");
        std::string dest = Put(dir, "ziel.txt", "alt");

        // Exactly one answer is queued for the single error dialog this test expects.
        TaskDialogTestHook::PushAnswer(mrOk);
        QVERIFY(!CopyFileWithCursor(source, dest, false, true));
        QCOMPARE(ReadFileBytes(dest), std::string("alt"));
        QCOMPARE(TaskDialogTestHook::Asked().size(), size_t(1));
        QCOMPARE(TaskDialogTestHook::Asked()[0].Message.Text, SysErrorText(EEXIST));
        QCOMPARE(TaskDialogTestHook::Asked()[0].Message.DlgType, TMsgDlgType::mtError);

        // The same refusal with the fourth argument false asks nothing, so the dialog count stays
        // at 1.
        QVERIFY(!CopyFileWithCursor(source, dest, false, false));   // silent
        QCOMPARE(TaskDialogTestHook::Asked().size(), size_t(1));

        QVERIFY(CopyFileWithCursor(source, dest, true, true));
        QCOMPARE(ReadFileBytes(dest), std::string("neu"));
        // A destination that does not exist yet is copied even without permission to overwrite.
        QVERIFY(CopyFileWithCursor(source, dir.path().toStdString() + "/neu.txt", false, true));
    }

    // The two known ids give different folders, each ending in a slash. Any other id, such as 42,
    // gives an empty string.
    void shellFolders() {
        QVERIFY(ShellFolderPath(CSIDL_DESKTOP).ends_with("/"));
        QVERIFY(ShellFolderPath(CSIDL_PERSONAL).ends_with("/"));
        QVERIFY(ShellFolderPath(CSIDL_DESKTOP) != ShellFolderPath(CSIDL_PERSONAL));
        QCOMPARE(ShellFolderPath(42), std::string());
    }

    // The test program's own version text equals ExeVersion. A system binary without version data
    // and a missing file both give an empty string.
    void versions() {
        QCOMPARE(FileVersionText(QCoreApplication::applicationFilePath().toStdString()), ExeVersion());
        QCOMPARE(FileVersionText("/bin/sh"), std::string());
        QCOMPARE(FileVersionText("/fehlt/gar/nicht"), std::string());
    }

    // Only one answer is queued because only ExecuteFile, with its last argument true, reports the
    // ENOENT text. OpenDocument with false stays silent, and neither launches anything.
    void missingFileIsNotOpenedAndShowsTheSystemText() {
        TaskDialogTestHook::PushAnswer(mrOk);
        QVERIFY(!ExecuteFile("open", "/fehlt/error.log", "", 5, true));
        QVERIFY(!OpenDocument("/fehlt/auch.html", false));
        QCOMPARE(TaskDialogTestHook::Asked().size(), size_t(1));
        QCOMPARE(TaskDialogTestHook::Asked()[0].Message.Text, SysErrorText(ENOENT));
        QVERIFY(ApiToolsTestHook::Launched().empty());
    }

    // The hook records launches instead of performing them. Documents and addresses are passed as
    // they are, while a program is recorded with its arguments appended after a space, and none of
    // this asks anything.
    void documentsAndAddressesGoToTheDesktop() {
        QTemporaryDir dir;
        std::string page = Put(dir, "sitemap.html");
        // A web file with the executable bit is still a document: it is opened, not run.
        fs::permissions(page, fs::perms::owner_exec, fs::perm_options::add);
        QVERIFY(ExecuteFile("open", page, "", 5, true));
        QVERIFY(OpenDocument("https://www.veldrin.example/sitemap/", true));
        QVERIFY(OpenDocument("mailto:info@veldrin.example", true));
        std::string program = Put(dir, "Mein Ordner/veldrin");
        fs::permissions(program, fs::perms::owner_all);
        QVERIFY(ExecuteFile("open", program, "/nocopy", 5, true));
        QCOMPARE(ApiToolsTestHook::Launched(),
                 (TList{page, "https://www.veldrin.example/sitemap/", "mailto:info@veldrin.example",
                        program + " /nocopy"}));
        QVERIFY(TaskDialogTestHook::Asked().empty());
    }

    // Documents go to the desktop's opener; where there is none, or where it finds no program, the message
    // names the document.
    void openerThatIsMissingOrRefusesIsReported_data() {
        QTest::addColumn<QString>("opener");   // the script's body; empty: no opener on the path
        QTest::addColumn<bool>("reported");
        QTest::newRow("kein xdg-open") << QString() << true;
        QTest::newRow("xdg-open findet kein Programm") << "exit 3" << true;
        QTest::newRow("xdg-open öffnet") << "exit 0" << false;
    }
    // PATH is set to a temporary bin holding only the fake opener, or nothing, so the outcome
    // depends on the script alone. The script writes its first argument to a file, which proves a
    // path containing a space arrives as one argument.
    void openerThatIsMissingOrRefusesIsReported() {
        QFETCH(QString, opener);
        QFETCH(bool, reported);
        QTemporaryDir dir;
        const std::string page = Put(dir, "Mein Ordner/sitemap.html");
        const std::string bin = dir.path().toStdString() + "/bin";
        fs::create_directory(bin);
        if (!opener.isEmpty()) {
            const std::string script = Put(dir, "bin/xdg-open",
                                           "#!/bin/sh\nprintf '%s' \"$1\" > \"" + bin + "/argument\"\n" +
                                               opener.toStdString() + "\n");
            fs::permissions(script, fs::perms::owner_all);
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(bin));
        // Recording is switched off so that OpenDocument really starts the opener process.
        ApiToolsTestHook::SetRecording(false);
        TaskDialogTestHook::PushAnswer(mrOk);
        // OpenDocument reports only whether the opener could be started; an exit code other than
        // zero is reported later through the dialog.
        const bool accepted = OpenDocument(page, true);
        // PATH is restored right after the start, since only the launch needs the fake bin.
        qputenv("PATH", path);
        QCOMPARE(accepted, !opener.isEmpty());
        // The opener's verdict arrives when it has ended.
        QTRY_VERIFY_WITH_TIMEOUT(QCoreApplication::instance()->findChildren<QProcess*>().isEmpty(), 60000);
        // Pending events are processed after the processes are gone, so a report triggered by the
        // opener's end is recorded before it is counted.
        QCoreApplication::processEvents();
        if (!opener.isEmpty()) QCOMPARE(ReadFileBytes(bin + "/argument"), page);
        QCOMPARE(TaskDialogTestHook::Asked().size(), size_t(reported ? 1 : 0));
        if (reported)
            QCOMPARE(TaskDialogTestHook::Asked()[0].Message.Text,
                     "Es wurde kein Programm gefunden, mit dem sich \"" + page + "\" öffnen lässt.");
    }

    // Program and arguments are each put in double quotes. Per the rows, $, " and ` get a
    // backslash that is itself doubled, a backslash becomes four and % becomes %%: for example
    // "a\b" becomes "a\\\\b".
    void execValueQuotesEverythingThatNeedsIt_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("exec");
        QTest::newRow("einfach") << "/opt/veldrin" << QStringList{} << "\"/opt/veldrin\"";
        QTest::newRow("Leerzeichen") << "/home/a b/Dokumente/Veldrin/veldrin" << QStringList{}
                                     << "\"/home/a b/Dokumente/Veldrin/veldrin\"";
        QTest::newRow("Sonderzeichen") << "/x/$a\"b`c%d" << QStringList{"/nocopy"}
                                       << "\"/x/\\\\$a\\\\\"b\\\\`c%%d\" \"/nocopy\"";
        QTest::newRow("Backslash") << "/x/a\\b" << QStringList{} << "\"/x/a\\\\\\\\b\"";
    }
    void execValueQuotesEverythingThatNeedsIt() {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(QString, exec);
        std::vector<std::string> arguments;
        for (const auto& a : args) arguments.push_back(a.toStdString());
        QCOMPARE(QString::fromStdString(DesktopExecValue(program.toStdString(), arguments)), exec);
    }

    // The entry lists fixed keys, quotes Exec as DesktopExecValue does and points Icon to an SVG
    // written beside the program under its name. A folder that does not exist makes CreateShortcut
    // return false.
    void shortcutIsAnExecutableDesktopEntryWithIcon() {
        QTemporaryDir dir;
        std::string program = Put(dir, "Programm Ordner/veldrin");
        std::string link = dir.path().toStdString() + "/Schreibtisch/Veldrin.desktop";
        fs::create_directories(fs::path(link).parent_path());
        QVERIFY(CreateShortcut(program, link, "Erstellt XML- und HTML-Sitemap einer Webseite", "", ""));
        std::string icon = dir.path().toStdString() + "/Programm Ordner/veldrin.svg";
        QCOMPARE(ReadFileBytes(link),
                 "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Veldrin\n"
                 "Comment=Erstellt XML- und HTML-Sitemap einer Webseite\nExec=\"" + program + "\"\nIcon=" + icon +
                     "\nTerminal=false\n");
        // Only the permission bits are compared; the entry must be readable by all and executable.
        QCOMPARE(fs::status(link).permissions() & fs::perms::all, fs::perms(0755));
        QVERIFY(ReadFileBytes(icon).find("<svg") != std::string::npos);
        // A folder that does not exist: reported, not raised.
        QVERIFY(!CreateShortcut(program, dir.path().toStdString() + "/fehlt/Veldrin.desktop", "", "", ""));
    }
};

// Generates main, which creates the application object the slots rely on, such as for
// applicationFilePath and the opener processes.
QTEST_MAIN(ApiToolsTest)
#include "api_tools_test.moc"
