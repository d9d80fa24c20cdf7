// What the Start page does with typed values: marking changes, tidying folder, URL and mask lines,
// and opening the site, the written sitemaps and help pages.
#include "base/Files.h"
#include "base/Text.h"
#include "shell/ApiTools.h"
#include "shell/TaskMessageDlg.h"
#include "ui/FormHelpers.h"
#include "ui/FormMain.h"
#include "ui/UiDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <filesystem>

namespace veldrin {

namespace {


// The characters a site URL may hold without a warning.
bool IsAllowedUrlChar(char c) {
    return c == '-' || c == '.' || c == '/' || c == ':' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

} // namespace

// Marks unsaved changes and keeps the meta-date box enabled only while the date option is checked.
void TFormMain::ProjectOptionChange() {
    FProjectModified = true;
    CBDateInHtmlUseMeta->setEnabled(CBDateInHTML->isChecked());
}

// Empty text is left as it is. For example, "/srv/site" becomes "/srv/site/", and setText runs
// only when the text actually differs.
void TFormMain::EditLocalPathExit() {
    if (EditLocalPath->text().isEmpty()) return;
    const QString folder = Q(WithTrailingSlash(S(EditLocalPath->text())));
    if (folder != EditLocalPath->text()) EditLocalPath->setText(folder);
    GuessServerDefaultFilename(S(folder));
}

void TFormMain::GuessServerDefaultFilename(const std::string& folder) {
    std::error_code ec;
    // The guess runs only for an existing folder and only while the index box is empty, so it
    // never overwrites a name the user chose.
    if (!std::filesystem::is_directory(folder, ec) || !CoboxServerDefaultFilename->currentText().isEmpty()) return;
    static const char* const kIndexNames[] = {"index.html", "index.htm",    "index.shtml",
                                              "index.php",  "index.php3",   "index.php4",
                                              "default.html", "default.htm", "default.shtml"};
    // The first file found wins, so index.html is tried before index.htm.
    for (const char* name : kIndexNames) {
        // The folder ends in a slash here, so the plain concatenation forms a path.
        if (!std::filesystem::is_regular_file(folder + name, ec)) continue;
        // Setting the box's text by program raises no event of its own.
        QSignalBlocker block(CoboxServerDefaultFilename);
        CoboxServerDefaultFilename->setEditText(QString::fromUtf8(name));
        // Blocking signals also suppresses ProjectOptionChange, so the change is marked by hand.
        FProjectModified = true;
        return;
    }
}

void TFormMain::EditLocalPathRightButtonClick() {
    std::string start = S(EditLocalPath->text());
    std::error_code ec;
    // A path that is not an existing folder is dropped, so the dialog opens at its default place.
    if (!std::filesystem::is_directory(start, ec)) start.clear();
    std::string chosen;
    // If the dialog is cancelled, the field stays unchanged.
    if (!ChooseFolder(this, "Lokales Verzeichnis", start, chosen)) return;
    EditLocalPath->setText(Q(WithTrailingSlash(chosen)));
    // Runs the same tidying and index-file guess as leaving the field does.
    EditLocalPathExit();
}

void TFormMain::CoboxDomainURLExit() {
    std::string url = S(CoboxDomainURL->currentText());
    if (url.empty()) return;
    url = LowerUnicode(url);
    if (url.back() != '/') url += '/';
    if (Q(url) != CoboxDomainURL->currentText()) CoboxDomainURL->setEditText(Q(url));
    if (url.find(':') == std::string::npos) {
        int answer = StandardMessageBox("Die URL muss vollständig inkl. Protokoll eingegeben werden. Es wird jetzt "
                                        "\"http://\" hinzugefügt, bitte anschließend überprüfen.",
                                        TMsgDlgType::mtWarning, mbOK | mbCancel, mbOK);
        if (answer == mrOk) {
            url = "http://" + url;
            CoboxDomainURL->setEditText(Q(url));
        }
    }
    // The loop stops at the first bad character, so the warning appears at most once.
    for (char c : url) {
        if (IsAllowedUrlChar(c)) continue;
        StandardMessageBox("Die URL enthält ungültige Zeichen.", TMsgDlgType::mtWarning, mbOK, mbOK);
        break;
    }
}

// Changes '/' to '\\' and strips trailing backslashes. For example, "img/old/" becomes "img\\old",
// and lines left empty are removed. It walks backwards so removeAt never shifts a line that has
// not been checked yet.
void TFormMain::MemoIncExclFilesExit(QPlainTextEdit* memo) {
    QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    if (memo->document()->isEmpty()) lines.clear();
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        QString line = lines[i];
        line.replace(QLatin1Char('/'), QLatin1Char('\\'));
        while (line.endsWith(QLatin1Char('\\'))) line.chop(1);
        if (line.isEmpty())
            lines.removeAt(i);
        else
            lines[i] = line;
    }
    const QString text = lines.join(QLatin1Char('\n'));
    // The field is rewritten only when something changed, which keeps the cursor and undo history
    // otherwise.
    if (text != memo->toPlainText()) memo->setPlainText(text);
}

void TFormMain::ActOpenDomainURLExecute() { OpenDocument(S(CoboxDomainURL->currentText()), true); }

void TFormMain::ActOpenDomainURLUpdate() {
    // The action is enabled only while the URL box holds text.
    SetEnabledIfChanged(ActOpenDomainURL, !CoboxDomainURL->currentText().isEmpty());
}

void TFormMain::LinkLabelShellexecuteLinkClick(const QString& link) {
    // Joins the local folder's text and the file name directly, so it relies on the trailing slash
    // that EditLocalPathExit adds.
    ExecuteFile("open", S(EditLocalPath->text() + link), "", SW_SHOWNORMAL, true);
}

void TFormMain::LinkLabelURLLinkClick(const QString& link) { OpenDocument(S(link), true); }

} // namespace veldrin
