// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"

#include "base/Constants.h"
#include "base/ErrorText.h"
#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "base/UserFolders.h"
#include "shell/ApiTools.h"
#include "shell/DesktopShortcut.h"
#include "shell/HelpPages.h"
#include "shell/ProgramRuntime.h"
#include "shell/QtTranslations.h"
#include "shell/Resources.h"
#include "shell/SignalWatcher.h"
#include "shell/TaskMessageDlg.h"
#include "ui/FormMain.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QStringList>

#include <clocale>
#include <filesystem>
#include <fmt/format.h>

namespace fs = std::filesystem;

namespace veldrin {
namespace {

constexpr const char* kNoCopySwitch = "/nocopy";
constexpr const char* kShortcutDescription = "Erstellt XML- und HTML-Sitemap einer Webseite";
constexpr const char* kInstallHelpPage = "installation.html";

// Reports an error that escaped an event handler in the error box and keeps the program running.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            StandardMessageBox(UserErrorText(e), TMsgDlgType::mtError, mbOK, mbOK);
        } catch (...) {
            StandardMessageBox("Unbekannter Fehler", TMsgDlgType::mtError, mbOK, mbOK);
        }
        return false;
    }
};

void SetGermanLocale() {
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) std::setlocale(LC_ALL, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");   // numbers in files stay with a decimal point
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

std::string FolderOf(const std::string& path) {
    return WithTrailingSlash(PathText(PathOf(path).parent_path()));
}

// Letter case is ignored, so that "veldrin/" in the documents folder counts as the target too.
bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec1, ec2;
    std::string ca = WithTrailingSlash(PathText(fs::weakly_canonical(PathOf(a), ec1)));
    std::string cb = WithTrailingSlash(PathText(fs::weakly_canonical(PathOf(b), ec2)));
    return SameTextIgnoreCase(ec1 ? a : ca, ec2 ? b : cb);
}

int AskInstall(const std::string& exeName, const std::string& targetFolder) {
    std::string text = fmt::format(
        "{0} muss in einem <a href=\"{1}\">eigenen Unterverzeichnis</a> mit Schreibrechten gespeichert sein.\r\n"
        "Jetzt nach \"{2}\" kopieren?",
        exeName, std::string(ProductHomePage) + kInstallHelpPage, targetFolder);
    return TaskMessageDlgExpanded(ProductName, text,
                                  "Ja: Kopieren\r\nNein: Im derzeitigen Ordner belassen\r\nAbbrechen: Programm beenden",
                                  TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel, mbYes, "Hilfe");
}

// Copies the program and its manual into the target folder and starts the copy; the running instance
// then ends.
void InstallCopy(const TInstallEnvironment& env, const std::string& targetFolder) {
    std::error_code ec;
    fs::create_directories(PathOf(targetFolder), ec);   // a failure shows up in the copy
    std::string target = targetFolder + PathText(PathOf(env.ExePath).filename());
    if (fs::exists(PathOf(target), ec) && ConfirmOverwrite(target) != mrYes) return;
    if (!CopyFileWithCursor(env.ExePath, target, true, true)) return;
    // Where libraries and plug-ins lie beside the program (Windows), the copy cannot start without them.
    if (!CopyRuntimeBeside(FolderOf(env.ExePath), targetFolder)) {
        StandardMessageBox(fmt::format("Die Programmdateien können nicht nach \"{}\" kopiert werden.", targetFolder),
                           TMsgDlgType::mtError, mbOK, mbOK);
        return;
    }
    // The manual goes along, so that help links of the copy open offline; without it they go to the web.
    CopyManualBeside(FolderOf(env.ExePath), targetFolder);
    ExecuteFile("open", target, kNoCopySwitch, SW_SHOW, true);
}

void OfferShortcut(const TInstallEnvironment& env) {
    if (TaskMessageDlgTitled(ProductName, "Soll eine Verknüpfung auf Ihrem Desktop erstellt werden?",
                             TMsgDlgType::mtConfirmation, mbYes | mbNo, mbYes) == mrYes)
        CreateShortcut(env.ExePath, env.DesktopFolder + kShortcutFileName, kShortcutDescription, "", "");
}

// Where the program keeps its files must be known, and the user's alone, before anything is read from
// there; otherwise the program ends with the reason in a message box.
bool FileHomesUsable() {
    try {
        DataFolder();
        SettingsFilePath();
        return true;
    } catch (const std::exception& e) {
        StandardMessageBox(UserErrorText(e), TMsgDlgType::mtError, mbOK, mbOK);
        return false;
    }
}

TStartDecision Terminate() {
    QCoreApplication::processEvents();
    return TStartDecision::Terminate;
}

} // namespace

TInstallEnvironment TInstallEnvironment::FromSystem(const QStringList& arguments) {
    TInstallEnvironment env;
    env.ExePath = QCoreApplication::applicationFilePath().toStdString();
    for (qsizetype i = 1; i < arguments.size(); ++i) env.Arguments.push_back(arguments[i].toStdString());
    env.DocumentsFolder = ShellFolderPath(CSIDL_PERSONAL);
    env.DesktopFolder = ShellFolderPath(CSIDL_DESKTOP);
    return env;
}

TStartDecision CheckInstallation(const TInstallEnvironment& env) {
    // An installed program (a folder that is no portable place) keeps its files in the user's folders,
    // and its package brings the menu entry: there is nothing to offer.
    if (!PortableFolder(FolderOf(env.ExePath))) return TStartDecision::Continue;
    std::error_code ec;
    if (fs::exists(PathOf(SettingsFileOf(env.ExePath)), ec)) return TStartDecision::Continue;
    try {
        const std::string exeFolder = FolderOf(env.ExePath);
        const std::string targetFolder = env.DocumentsFolder + ProductName + "/";
        bool noCopy = !env.Arguments.empty() && env.Arguments.front() == kNoCopySwitch;
        // Without a documents folder there is nowhere to copy to.
        if (!noCopy && !env.DocumentsFolder.empty() && !SameFolder(exeFolder, targetFolder)) {
            switch (AskInstall(PathText(PathOf(env.ExePath).filename()), targetFolder)) {
            case mrYes:
                InstallCopy(env, targetFolder);
                return Terminate();
            case mrCancel: return Terminate();   // also Escape and the close box
            default: break;                      // No, or a question that could not be shown
            }
        }
        OfferShortcut(env);
    } catch (...) {
        // The offers are a convenience: whatever fails, the program starts normally.
    }
    return TStartDecision::Continue;
}

int RunApplication(int argc, char** argv) {
    TApplication app(argc, argv);
    SetGermanLocale();
    InstallGermanQtTranslations();
    EnsureResources();
    QApplication::setApplicationName(QString::fromUtf8(ProductName));
    QApplication::setWindowIcon(QIcon(ProgramIconPath()));

    if (CheckInstallation(TInstallEnvironment::FromSystem(QApplication::arguments())) == TStartDecision::Terminate)
        return 0;
    if (!FileHomesUsable()) return 1;

    TSignalWatcher endingSignals;   // SIGTERM, SIGHUP, SIGINT: close without questions
    TFormMain mainWindow;
    mainWindow.show();
    return QApplication::exec();
}

} // namespace veldrin
