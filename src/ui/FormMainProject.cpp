// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "ui/AttributesPage.h"
#include "ui/FilterPage.h"
#include "ui/FormHelpers.h"
#include "ui/FormMain.h"
#include "ui/NotesPage.h"
#include "ui/OptionsPage.h"
#include "ui/StartPage.h"
#include "ui/UiDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>
#include <fmt/format.h>

namespace veldrin {

namespace {

// Shared by every action that needs an open project.
constexpr const char* kNoProjectOpen = "Es ist kein Projekt geöffnet";

// Uses the error_code overload, so a path that cannot be checked counts as missing instead of
// throwing.
bool PathExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(PathOf(path), ec);
}

// Shows the hourglass until the end of the scope.
struct TBusyCursor {
    // Set in the constructor and restored in the destructor, so the cursor is restored even when
    // the scope is left by an exception. Copying is deleted so that each set is restored exactly
    // once.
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

// Rebuilds the project list from the project files in FApplPath. Signals are blocked, so filling
// and the final index -1 (nothing selected) do not trigger a project switch.
void TFormMain::FillProjectList() {
    std::vector<std::string> files;
    FindFiles(FApplPath, std::string("*") + ProjectFileExtension, files);
    QSignalBlocker block(TabShStart->CoboxProject);
    TabShStart->CoboxProject->clear();
    for (const std::string& file : files) TabShStart->CoboxProject->addItem(Q(ProjectNameFromFile(file)));
    TabShStart->CoboxProject->setCurrentIndex(-1);
}

// Example: with entries "Site" and "site", the name "site" finds the exact entry first. The name
// "SITE" finds no exact match and takes "Site", the first entry that matches ignoring case; -1
// means none.
int TFormMain::FindProjectEntry(const std::string& name) const {
    // Names ignore letter case; where two entries differ only in it, the exact one is meant.
    const int exact = TabShStart->CoboxProject->findText(Q(name), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (exact >= 0) return exact;
    for (int i = 0; i < TabShStart->CoboxProject->count(); ++i)
        if (SameTextIgnoreCase(S(TabShStart->CoboxProject->itemText(i)), name)) return i;
    return -1;
}

// A name missing from the list is appended and selected, with signals blocked so no project switch
// starts.
void TFormMain::SelectProjectEntry(const std::string& name) {
    QSignalBlocker block(TabShStart->CoboxProject);
    int index = FindProjectEntry(name);
    if (index < 0) {
        TabShStart->CoboxProject->addItem(Q(name));
        index = TabShStart->CoboxProject->count() - 1;
    }
    TabShStart->CoboxProject->setCurrentIndex(index);
}

// Clears the selection without signals before the project is released, so nothing reacts to the
// change in the middle.
void TFormMain::CloseProject() {
    {
        QSignalBlocker block(TabShStart->CoboxProject);
        TabShStart->CoboxProject->setCurrentIndex(-1);
    }
    FProject.reset();
}

// Closes the current project first, so a failure leaves none open. A missing file throws before
// anything is created.
void TFormMain::LoadProject(const std::string& name) {
    CloseProject();
    const std::string file = ProjectFileName(name);
    if (!PathExists(file)) throw Error(fmt::format("Die Datei \"{}\" wurde nicht gefunden.", file));
    FProject = std::make_unique<TSitemapProject>();
    FProject->SetUserInterface(&FUserInterface);
    // Progress reports from the project go to ProjectProgress.
    FProject->SetOnProgress([this](TSitemapProject& sender, const std::string& info, int pos, int max) {
        ProjectProgress(sender, info, pos, max);
    });
    try {
        FProject->LoadFromFile(file);
        // The open project answers to the name of its file: a new project's file still says "unbenannt",
        // and saving under that stored name would write another project's file.
        FProject->SetName(name);
        ProjectToWindow();
        // Filling the pages fires their change handlers, so the modified flag is reset only
        // afterwards.
        FProjectModified = false;
        setWindowTitle(FFormCaption.arg(Q(name)));
        // The entry is selected only when the box does not already show this name.
        if (S(TabShStart->CoboxProject->currentText()) != name) SelectProjectEntry(name);
    } catch (const std::exception& error) {
        // Any load or fill error closes the project again and reports it with the file name.
        CloseProject();
        throw Error(fmt::format("Ungültige Projektdatei \"{}\"\r\n{}", file, UserErrorText(error)));
    }
}

// Fills each of the five pages from the open project.
void TFormMain::ProjectToWindow() {
    const TSitemapProject& p = *FProject;
    TabShStart->ProjectToPage(p);
    TabShFilter->ProjectToPage(p);
    TabShAttributes->ProjectToPage(p);
    TabShOptions->ProjectToPage(p);
    TabShNote->ProjectToPage(p);
}

// Clears the project and lets each page write its values back into it. The name comes from the
// project box's text. Throws when no project is open.
void TFormMain::WindowToProject() {
    if (!FProject) throw Error(kNoProjectOpen);
    TBusyCursor busy;
    TSitemapProject& p = *FProject;
    p.Clear();
    TabShStart->PageToProject(p);
    p.SetName(S(TabShStart->CoboxProject->currentText()));
    p.SetSpecialSite(FSpecialSite);
    TabShFilter->PageToProject(p);
    TabShAttributes->PageToProject(p);
    TabShOptions->PageToProject(p);
    TabShNote->PageToProject(p);
}

// The given name overrides the one that WindowToProject took from the box, and it also chooses the
// file written.
void TFormMain::SaveProject(std::string name) {
    if (!FProject) throw Error(kNoProjectOpen);
    WindowToProject();
    FProject->SetName(name);
    FProject->SaveToFile(ProjectFileName(name));
    FProjectModified = false;
}

void TFormMain::ActSaveProjectExecute() {
    const std::string name = S(TabShStart->CoboxProject->currentText());
    if (name.empty()) throw Error("Das Projekt hat keinen Namen.");
    SaveProject(name);
}

// Save is enabled only for an open project with unsaved changes.
void TFormMain::ActSaveProjectUpdate() { SetEnabledIfChanged(ActSaveProject, FProject && FProjectModified); }

// Returns true when there is nothing to save, after a save on "Yes", or on "No". Any other answer
// returns false. A failing save throws instead.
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
        QSignalBlocker block(TabShStart->CoboxProject);
        TabShStart->CoboxProject->setCurrentIndex(FindProjectEntry(FProject->Name()));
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
    // Only an entry picked from the list is loaded; at index -1 no project is loaded.
    if (TabShStart->CoboxProject->currentIndex() >= 0) LoadProject(S(TabShStart->CoboxProject->currentText()));
    DecideSpecialSite();
    std::error_code ec;
    const std::string folder = S(TabShStart->EditLocalPath->text());
    // The file dialog starts in the local path only when that folder exists.
    if (std::filesystem::is_directory(PathOf(folder), ec)) TabShFilter->SetOpenDlgFileFolder(folder);
    if (FPlacementKeeper) FPlacementKeeper->Schedule();   // LastProject
}

// The special mode is on only when FAllowSpecial is set and the project name matches
// SpecialSiteDomain ignoring case. Otherwise the notice is empty.
void TFormMain::DecideSpecialSite() {
    FSpecialSite = FAllowSpecial && SameTextIgnoreCase(S(TabShStart->CoboxProject->currentText()), SpecialSiteDomain);
    QString notice;
    if (FSpecialSite) {
        std::string history = SpecialSiteHistoryFolder;
        // Removes both kinds of path separator so the folder name fits between the slashes of the
        // notice.
        std::erase(history, '\\');
        std::erase(history, '/');
        notice = Q(fmt::format("Spezielle Funktionen für {} sind aktiv: {}.xml + {}.xml + {}.xml, Attribute in /{}/",
                               SpecialSiteDomain, "sitemap", SpecialSiteManualSitemapName, SpecialSiteMenuSitemapName,
                               history));
    }
    // An unchanged notice skips the size update.
    if (TabShStart->LabelSpecialSite->text() == notice) return;
    TabShStart->LabelSpecialSite->setText(notice);
    // The notice is the page's lowest control: the window must keep room for all of its lines.
    if (isVisible()) UpdateMinimumSize();
}

// Trims the typed name; an empty name cancels, and an invalid or already existing name throws.
// After the user agrees to leave the current project, a default project is written to its file,
// which is then opened through LoadProject, the same path as any project.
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
        // A failed create or save leaves no half-made project open.
        CloseProject();
        throw;
    }
    LoadProject(name);
    // The mode belongs to the open project: a new project never inherits it from the one before.
    DecideSpecialSite();
}

} // namespace veldrin
