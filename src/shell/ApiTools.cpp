// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ApiTools.h"

#include "base/Files.h"
#include "base/Mask.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "shell/DesktopOpener.h"
#include "shell/HelpPages.h"
#include "shell/TaskMessageDlg.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fmt/format.h>

namespace fs = std::filesystem;

namespace veldrin {
namespace {

bool gRecordLaunches = false;
std::vector<std::string> gLaunched;

void ShowErrorText(const std::string& text) {
    StandardMessageBox(text, TMsgDlgType::mtError, mbOK, mbOK);
}

// The hourglass for the length of a blocking operation, where a GUI exists.
class TBusyCursor {
public:
    TBusyCursor() : FActive(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        if (FActive) QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TBusyCursor() {
        if (FActive) QApplication::restoreOverrideCursor();
    }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    bool FActive;
};

// "https://…", "mailto:…", "file:///…#anker": a text with a scheme of two or more letters is an
// address, not a file name.
bool IsUrl(const std::string& name) {
    QUrl url(QString::fromStdString(name), QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1;
}

std::string NoProgramText(const std::string& name) {
    return fmt::format("Es wurde kein Programm gefunden, mit dem sich \"{}\" öffnen lässt.", name);
}

bool HandToDesktop(const std::string& name, const std::string& record, bool showError) {
    if (gRecordLaunches) {
        gLaunched.push_back(record);
        return true;
    }
    return OpenWithDesktop(name, [name, showError] {
        if (showError) ShowErrorText(NoProgramText(name));
    });
}

std::string CannotOpenText(const std::string& name) {
    return fmt::format("\"{}\" kann nicht geöffnet werden.", name);
}

bool StartProgram(const std::string& program, const std::string& parameters, bool showError) {
    if (gRecordLaunches) {
        gLaunched.push_back(program + " " + parameters);
        return true;
    }
    const bool ok = QProcess::startDetached(QString::fromStdString(program),
                                            QProcess::splitCommand(QString::fromStdString(parameters)));
    if (!ok && showError) ShowErrorText(CannotOpenText(program));
    return ok;
}

// Opens a document or address, or starts a program; failures are shown when asked for.
bool Launch(const std::string& fileName, const std::string& parameters, bool showError) {
    if (!IsUrl(fileName)) {
        std::error_code ec;
        if (!fs::exists(PathOf(fileName), ec)) {
            if (showError) ShowSysError(ENOENT);
            return false;
        }
    }
    // Only a call that passes parameters starts a program. Documents are always handed to the
    // desktop, so a web file that happens to carry the executable bit is opened, never run.
    QFileInfo info(QString::fromStdString(fileName));
    return !parameters.empty() && !IsUrl(fileName) && info.isFile() && info.isExecutable()
                  ? StartProgram(fileName, parameters, showError)
                  : HandToDesktop(fileName, parameters.empty() ? fileName : fileName + " " + parameters, showError);
}

void AppendMatches(const fs::path& folder, const std::string& piece, std::vector<std::string>& list) {
    fs::path dir = folder;
    std::string mask = piece;
    if (size_t slash = piece.find_last_of("/\\"); slash != std::string::npos) {
        dir /= PathOf(piece.substr(0, slash));
        mask = piece.substr(slash + 1);
    }
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = PathText(it->path().filename());
        try {
            if (MatchesMask(name, mask)) found.push_back(std::move(name));
        } catch (const std::exception&) {
            return;   // a malformed mask finds nothing
        }
    }
    // Directory order is arbitrary on Linux; a stable, case-blind order like other systems give.
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        std::string fa = FoldCase(a), fb = FoldCase(b);
        return fa != fb ? fa < fb : a < b;
    });
    list.insert(list.end(), found.begin(), found.end());
}

} // namespace

// SysErrorText itself is the one of base/Files.h.

void ShowSysError(int Code) {
    std::string text = SysErrorText(Code);
    if (!text.empty()) ShowErrorText(text);
}

bool CopyFileWithCursor(const std::string& Source, const std::string& Dest, bool Overwrite, bool ShowError) {
    TBusyCursor busy;
    std::error_code ec;
    auto options = Overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    bool ok = fs::copy_file(PathOf(Source), PathOf(Dest), options, ec) && !ec;
    if (!ok && ShowError) ShowSysError(ec ? ec.value() : EEXIST);
    return ok;
}

std::string ShellFolderPath(int CSIDL) {
    QStandardPaths::StandardLocation location;
    switch (CSIDL) {
    case CSIDL_DESKTOP: location = QStandardPaths::DesktopLocation; break;
    case CSIDL_PERSONAL: location = QStandardPaths::DocumentsLocation; break;
    default: return {};
    }
    return WithTrailingSlash(QStandardPaths::writableLocation(location).toStdString());
}

void FindFiles(const std::string& Folder, const std::string& Masks, std::vector<std::string>& List) {
    std::error_code ec;
    if (Folder.empty() || !fs::is_directory(PathOf(Folder), ec)) return;
    size_t start = 0;
    for (;;) {
        size_t semicolon = Masks.find(';', start);
        std::string piece = Masks.substr(start, semicolon == std::string::npos ? semicolon : semicolon - start);
        if (!piece.empty()) AppendMatches(PathOf(Folder), piece, List);
        if (semicolon == std::string::npos) return;
        start = semicolon + 1;
    }
}

std::string FileVersionText(const std::string& FileName) {
    std::error_code ec;
    if (fs::equivalent(PathOf(FileName), PathOf(RunningExecutable()), ec) && !ec) return ExeVersion();
    return {};
}

bool ExecuteFile(const std::string& Operation, const std::string& FileName, const std::string& Parameters,
                 int ShowCmd, bool ShowError) {
    (void)Operation;   // every verb the program uses means "open"
    (void)ShowCmd;     // window placement is the started program's own business here
    return Launch(FileName, Parameters, ShowError);
}

bool OpenDocument(const std::string& FileName, bool ShowError) {
    // Help pages open from the installed manual when it holds them, from the web otherwise.
    const std::string local = LocalHelpAddress(FileName);
    return Launch(local.empty() ? FileName : HelpAddressToOpen(local), "", ShowError);
}

namespace ApiToolsTestHook {
void SetRecording(bool on) { gRecordLaunches = on; }
const std::vector<std::string>& Launched() { return gLaunched; }
void Reset() {
    gRecordLaunches = false;
    gLaunched.clear();
}
} // namespace ApiToolsTestHook

} // namespace veldrin
