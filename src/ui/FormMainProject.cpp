// Projects in the main window: the list, opening, creating, switching, copying and saving.
#include "base/Constants.h"
#include "base/Error.h"
#include "base/ErrorText.h"
#include "base/Files.h"
#include "base/Text.h"
#include "project/ProjectName.h"
#include "project/SitemapProject.h"
#include "shell/ApiTools.h"
#include "shell/TaskMessageDlg.h"
#include "shell/WindowPlacement.h"
#include "ui/FileTagsModel.h"
#include "ui/FileTagsView.h"
#include "ui/FormHelpers.h"
#include "ui/FormMain.h"
#include "ui/UiDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <filesystem>
#include <fmt/format.h>

namespace veldrin {

namespace {

constexpr const char* kNoProjectOpen = "Es ist kein Projekt geöffnet";

bool PathExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::vector<std::string> Lines(const QPlainTextEdit* memo) {
    if (memo->document()->isEmpty()) return {};
    std::vector<std::string> lines;
    for (const QString& line : memo->toPlainText().split(QLatin1Char('\n'))) lines.push_back(S(line));
    // A line break after the last line ends that line; it does not begin another one.
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

QString Text(const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& line : lines) list << Q(line);
    return list.join(QLatin1Char('\n'));
}

void SelectItem(QComboBox* combo, const std::string& text) {
    combo->setCurrentIndex(combo->findText(Q(text), Qt::MatchExactly));
}

// Shows the hourglass until the end of the scope.
struct TBusyCursor {
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace

std::string TFormMain::ProjectFileName(const std::string& name) const { return ProjectFileNameOf(FApplPath, name); }

std::string TFormMain::ProjectNameFromFile(const std::string& fileName) {
    return veldrin::ProjectNameFromFile(fileName);
}

void TFormMain::FillProjectList() {
    std::vector<std::string> files;
    FindFiles(FApplPath, std::string("*") + ProjectFileExtension, files);
    QSignalBlocker block(CoboxProject);
    CoboxProject->clear();
    for (const std::string& file : files) CoboxProject->addItem(Q(ProjectNameFromFile(file)));
    CoboxProject->setCurrentIndex(-1);
}

int TFormMain::FindProjectEntry(const std::string& name) const {
    // Names ignore letter case; where two entries differ only in it, the exact one is meant.
    const int exact = CoboxProject->findText(Q(name), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (exact >= 0) return exact;
    for (int i = 0; i < CoboxProject->count(); ++i)
        if (SameTextIgnoreCase(S(CoboxProject->itemText(i)), name)) return i;
    return -1;
}

void TFormMain::SelectProjectEntry(const std::string& name) {
    QSignalBlocker block(CoboxProject);
    int index = FindProjectEntry(name);
    if (index < 0) {
        CoboxProject->addItem(Q(name));
        index = CoboxProject->count() - 1;
    }
    CoboxProject->setCurrentIndex(index);
}

void TFormMain::CloseProject() {
    {
        QSignalBlocker block(CoboxProject);
        CoboxProject->setCurrentIndex(-1);
    }
    FProject.reset();
}

void TFormMain::LoadProject(const std::string& name) {
    CloseProject();
    const std::string file = ProjectFileName(name);
    if (!PathExists(file)) throw Error(fmt::format("Die Datei \"{}\" wurde nicht gefunden.", file));
    FProject = std::make_unique<TSitemapProject>();
    FProject->SetUserInterface(&FUserInterface);
    FProject->SetOnProgress([this](TSitemapProject& sender, const std::string& info, int pos, int max) {
        ProjectProgress(sender, info, pos, max);
    });
    try {
        FProject->LoadFromFile(file);
        // The open project answers to the name of its file: a new project's file still says "unbenannt",
        // and saving under that stored name would write another project's file.
        FProject->SetName(name);
        FillControls();
        FProjectModified = false;
        setWindowTitle(FFormCaption.arg(Q(name)));
        if (S(CoboxProject->currentText()) != name) SelectProjectEntry(name);
    } catch (const std::exception& error) {
        CloseProject();
        throw Error(fmt::format("Ungültige Projektdatei \"{}\"\r\n{}", file, UserErrorText(error)));
    }
}

void TFormMain::FillControls() {
    const TSitemapProject& p = *FProject;
    EditLocalPath->setText(Q(p.LocalPath()));
    CoboxDomainURL->setEditText(Q(p.DomainURL()));
    CoboxServerDefaultFilename->setEditText(Q(p.ServerDefaultFilename()));
    CBCheckURL->setChecked(p.CheckURL());
    CBCreateSitemapXML->setChecked(p.CreateXML());
    CBCreateSitemapHTML->setChecked(p.CreateHTML());
    SelectItem(CoboxDefaultPriority, p.DefaultPriority());
    SelectItem(CoboxDefaultChangefreq, p.DefaultChangefreq());
    MemoIncludeFiles->setPlainText(Text(p.FileInclude()));
    MemoExcludeFiles->setPlainText(Text(p.FileExclude()));
    CBExcludeEmptyFiles->setChecked(p.ExcludeEmptyFiles());
    CBExcludeNoindexFiles->setChecked(p.ExcludeNoIndexFiles());
    CBDateInHTML->setChecked(p.DateInHTML());
    CBDateInHtmlUseMeta->setChecked(p.DateInHtmlUseMeta());
    CBCleanUrls->setChecked(p.CleanUrls());
    CBGitDates->setChecked(p.GitDates());
    FIndexNowKey = p.IndexNowKey();
    FIndexNowEndpoint = p.IndexNowEndpoint();
    CBIndexNow->setChecked(p.IndexNow());
    CBRobotsTxt->setChecked(p.RobotsTxtSitemapLine());
    MemoNote->setPlainText(Text(p.Notes()));

    std::vector<TFileTagRecord> records;
    records.reserve(static_cast<size_t>(p.FileOptions().Count()));
    for (int i = 0; i < p.FileOptions().Count(); ++i) {
        const TFileOption& o = p.FileOptions().Get(i);
        records.push_back({o.FileName, o.Priority, o.Changefreq, o.Lastmod, o.PageTitle});
    }
    FileTags->SetRecords(std::move(records));
    tvFileTags->FitColumns(FFileNameColumnMaxWidth);
}

void TFormMain::WindowToProject() {
    if (!FProject) throw Error(kNoProjectOpen);
    TBusyCursor busy;
    TSitemapProject& p = *FProject;
    p.Clear();
    // An empty folder stays empty: it must never stand for the file-system root.
    const QString folder = Q(WithTrailingSlash(S(EditLocalPath->text())));
    if (EditLocalPath->text() != folder) EditLocalPath->setText(folder);
    QString url = CoboxDomainURL->currentText();
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/'))) CoboxDomainURL->setEditText(url + QLatin1Char('/'));

    p.SetName(S(CoboxProject->currentText()));
    p.SetLocalPath(S(EditLocalPath->text()));
    p.SetDomainURL(S(CoboxDomainURL->currentText()));
    p.SetServerDefaultFilename(S(CoboxServerDefaultFilename->currentText()));
    p.SetCheckURL(CBCheckURL->isChecked());
    p.SetCreateXML(CBCreateSitemapXML->isChecked());
    p.SetCreateHTML(CBCreateSitemapHTML->isChecked());
    p.SetSpecialSite(FSpecialSite);
    p.SetDefaultPriority(S(CoboxDefaultPriority->currentText()));
    p.SetDefaultChangefreq(S(CoboxDefaultChangefreq->currentText()));
    p.FileInclude() = Lines(MemoIncludeFiles);
    p.FileExclude() = Lines(MemoExcludeFiles);
    p.SetExcludeEmptyFiles(CBExcludeEmptyFiles->isChecked());
    p.SetExcludeNoIndexFiles(CBExcludeNoindexFiles->isChecked());
    p.SetDateInHTML(CBDateInHTML->isChecked());
    p.SetDateInHtmlUseMeta(CBDateInHtmlUseMeta->isChecked());
    p.SetCleanUrls(CBCleanUrls->isChecked());
    p.SetGitDates(CBGitDates->isChecked());
    p.SetIndexNow(CBIndexNow->isChecked());
    p.SetIndexNowKey(FIndexNowKey);
    p.SetIndexNowEndpoint(FIndexNowEndpoint);
    p.SetRobotsTxtSitemapLine(CBRobotsTxt->isChecked());
    p.Notes() = Lines(MemoNote);
    // Record order, not the displayed order.
    for (const TFileTagRecord& r : FileTags->Records())
        p.FileOptions().Add(r.FileName, r.Priority, r.Changefreq, r.Lastmod, r.PageTitle);
}

void TFormMain::SaveProject(std::string name) {
    if (!FProject) throw Error(kNoProjectOpen);
    WindowToProject();
    FProject->SetName(name);
    FProject->SaveToFile(ProjectFileName(name));
    FProjectModified = false;
}

void TFormMain::ActSaveProjectExecute() {
    const std::string name = S(CoboxProject->currentText());
    if (name.empty()) throw Error("Das Projekt hat keinen Namen.");
    SaveProject(name);
}

void TFormMain::ActSaveProjectUpdate() { SetEnabledIfChanged(ActSaveProject, FProject && FProjectModified); }

bool TFormMain::ConfirmLeaveProject() {
    if (!FProjectModified || !FProject) return true;
    switch (ConfirmSaveChanges()) {
    case mrYes: SaveProject(FProject->Name()); return true;
    case mrNo: return true;
    default: return false;
    }
}

void TFormMain::CoboxProjectChange() {
    // The open project's entry again, so that the list never names another project while this one is open.
    auto reselectOpenProject = [this] {
        QSignalBlocker block(CoboxProject);
        CoboxProject->setCurrentIndex(FindProjectEntry(FProject->Name()));
    };
    bool leave = false;
    try {
        leave = ConfirmLeaveProject();
    } catch (...) {
        // Otherwise a later "Projekt speichern" would write this project into the other one's file.
        reselectOpenProject();
        throw;
    }
    if (!leave) {
        reselectOpenProject();
        return;
    }
    if (CoboxProject->currentIndex() >= 0) LoadProject(S(CoboxProject->currentText()));
    DecideSpecialSite();
    std::error_code ec;
    if (std::filesystem::is_directory(S(EditLocalPath->text()), ec)) FOpenDlgFileFolder = S(EditLocalPath->text());
    if (FPlacementKeeper) FPlacementKeeper->Schedule();   // LastProject
}

void TFormMain::DecideSpecialSite() {
    FSpecialSite = FAllowSpecial && SameTextIgnoreCase(S(CoboxProject->currentText()), SpecialSiteDomain);
    QString notice;
    if (FSpecialSite) {
        std::string history = SpecialSiteHistoryFolder;
        std::erase(history, '\\');
        std::erase(history, '/');
        notice = Q(fmt::format("Spezielle Funktionen für {} sind aktiv: {}.xml + {}.xml + {}.xml, Attribute in /{}/",
                               SpecialSiteDomain, "sitemap", SpecialSiteManualSitemapName, SpecialSiteMenuSitemapName,
                               history));
    }
    if (LabelSpecialSite->text() == notice) return;
    LabelSpecialSite->setText(notice);
    // The notice is the page's lowest control: the window must keep room for all of its lines.
    if (isVisible()) UpdateMinimumSize();
}

void TFormMain::BtnNewProjectClick() {
    std::string name;
    if (!InputQuery(this, "Neues Projekt", "Projektname", name)) return;
    name = S(Q(name).trimmed());
    if (name.empty()) return;
    ValidateProjectName(name);
    if (ProjectExists(FApplPath, name) || FindProjectEntry(name) >= 0) throw Error(fmt::format("\"{}\" ist bereits vorhanden.", name));
    if (!ConfirmLeaveProject()) return;
    CloseProject();
    try {
        FProject = std::make_unique<TSitemapProject>();
        FProject->SetUserInterface(&FUserInterface);
        FProject->SetOnProgress([this](TSitemapProject& sender, const std::string& info, int pos, int max) {
            ProjectProgress(sender, info, pos, max);
        });
        FProject->ResetToDefault();
        FProject->SaveToFile(ProjectFileName(name));
    } catch (...) {
        CloseProject();
        throw;
    }
    LoadProject(name);
    // The mode belongs to the open project: a new project never inherits it from the one before.
    DecideSpecialSite();
}

} // namespace veldrin
