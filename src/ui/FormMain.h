// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's main window: its pages (one class each), the navigation between them, the open
// project with its loading and saving, and the run with its progress display.
#include <QElapsedTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "base/Constants.h"
#include "generation/RobotsTxt.h"
#include "shell/GuiUserInterface.h"
#include "shell/TaskbarProgress.h"

class QAction;
class QSessionManager;
class QTabWidget;

namespace veldrin {

class TPlacementKeeper;
class TSitemapProject;
class TTaskbarProgress;
class TStartPage;
class TFilterPage;
class TAttributesPage;
class TOptionsPage;
class TNotesPage;
class TInfoPage;

class TFormMain : public QWidget {
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // ---- Components (public so tests can drive them as a user would) ----
    QTabWidget* PageControl;
    // The pages, in the order of their tabs; each holds its own controls.
    TStartPage* TabShStart;
    TFilterPage* TabShFilter;
    TAttributesPage* TabShAttributes;
    TOptionsPage* TabShOptions;
    TNotesPage* TabShNote;
    TInfoPage* TabShAbout;

    // Actions of the Start page's buttons
    QAction* ActExecute;
    QAction* ActSaveProject;
    QAction* ActOpenDomainURL;

    // ---- Operations and handlers (as the toolkit calls them) ----
    std::string ProjectFileName(const std::string& name) const;
    static std::string ProjectNameFromFile(const std::string& fileName);
    void LoadProject(const std::string& name);
    void CloseProject();
    void WindowToProject();   // each page's values into the open project
    void SaveProject(std::string name);   // by value: callers pass the project's own name
    void UpdateControlStates();
    void ApplicationIdle();          // every time the event queue runs empty
    void UpdateMinimumSize();

    void CoboxProjectChange();
    void BtnNewProjectClick();
    void ProjectOptionChange();
    void CoboxServerDefaultFilenameSelect(int index);   // a pick from the index box's list
    void ActSaveProjectExecute();
    void ActSaveProjectUpdate();
    void ActOpenDomainURLExecute();
    void ActOpenDomainURLUpdate();

    // Run control
    void ActExecuteUpdate();
    void ActExecuteExecute();
    void BtnCancelClick();
    void ProjectProgress(TSitemapProject& Sender, const std::string& AInfo, int APos, int AMax);

    // Navigation: the tabs and the links between the pages
    void ShowEnhancedOptions(bool show);
    void LinkLabelEnhancedLinkClick();
    void LinkLabelInfoLinkClick();
    void LinkLabelStartLinkClick();

    // ---- State, read-only for observers ----
    TSitemapProject* Project() const { return FProject.get(); }
    bool Executing() const { return FExecuting; }
    bool ProjectModified() const { return FProjectModified; }
    bool SpecialSite() const { return FSpecialSite; }
    bool AllowSpecial() const { return FAllowSpecial; }
    int UrlCheckConnections() const { return FUrlCheckConnections; }
    bool EnhancedOptionsShown() const { return FEnhancedShown; }
    const std::string& ApplPath() const { return FApplPath; }
    const std::string& ApplVersion() const { return FApplVersion; }
    const std::string& WinVersion() const { return FWinVersion; }
    QSize FormMinSize() const { return FFormMinSize; }
    bool TaskProgressActive() const { return FTaskProgress != nullptr; }
    bool ProgressPaused() const { return FProgressPaused; }

    // The desktop session is ending: the save question of a close, asked now. True lets the session end;
    // the window then closes later without asking again.
    bool SessionEndQuery();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateActions();
    void CreatePages();
    void FormCreate();
    void FormDestroy();
    void WriteSettings();
    bool FormCloseQuery();
    void CommitSessionData(QSessionManager& manager);

    void FillProjectList();
    void ProjectToWindow();   // each page shows the open project's values
    int FindProjectEntry(const std::string& name) const;   // -1 when the list does not hold the name
    void SelectProjectEntry(const std::string& name);   // without a change event
    void DecideSpecialSite();
    // The save question when a changed project is left: false when the user stays with it.
    bool ConfirmLeaveProject();
    void PageChanged(int index);
    void SetProgressPaused(bool paused);
    void RunSiteMaps(const std::string& xmlFile, const std::string& htmlFile);
    void OfferLeftOutList();

    std::string FApplPath;
    std::string FApplVersion;
    std::string FWinVersion;
    std::unique_ptr<TSitemapProject> FProject;
    bool FExecuting = false;
    bool FSpecialSite = false;
    bool FAllowSpecial = false;
    int FUrlCheckConnections = DefaultUrlCheckConnections;
    int FInspectionThreads = 0;
    std::string FRobotsAgent = DefaultRobotsAgent;
    bool FProjectModified = false;
    QString FFormCaption;
    QSize FFormMinSize;
    std::unique_ptr<TTaskbarProgress> FTaskProgress;

    TGuiUserInterface FUserInterface;
    bool FEnhancedShown = false;
    bool FCloseAfterRun = false;
    bool FSessionEndAgreed = false;
    bool FProgressPaused = false;
    // During a run the display follows the run at most every kProgressIntervalMs: a position
    // reported in between waits in FPendingPos for the next update the user can see.
    QElapsedTimer FProgressClock;
    int FPendingPos = -1;
    int FLastAllowedPage = 0;
    TPlacementKeeper* FPlacementKeeper = nullptr;   // a child of the window
};

} // namespace veldrin
