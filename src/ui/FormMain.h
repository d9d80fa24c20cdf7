#pragma once
// The program's main window: the project list, the six steps of the Start page, the filter,
// attribute, option, note and info pages, and the run with its progress display.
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
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSessionManager;
class QTabWidget;

namespace veldrin {

class TPlacementKeeper;

class TSitemapProject;
class TTaskbarProgress;
class TFileTagsModel;
class TFileTagsView;
class TFormFileOption;

class TFormMain : public QWidget {
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // ---- Components (named by kind and role; public so tests can drive them as a user would) ----
    QTabWidget* PageControl;
    QWidget *TabShStart, *TabShFilter, *TabShAttributes, *TabShOptions, *TabShNote, *TabShAbout;

    // Start page
    QLabel* LinkLabelInfo;
    QLabel* LabelProject;
    QComboBox* CoboxProject;
    QPushButton* BtnNewProject;
    QLabel* LabelLocalPath;
    QLineEdit* EditLocalPath;
    QAction* EditLocalPathButton;
    QLabel* LabelDomainURL;
    QComboBox* CoboxDomainURL;
    QPushButton* BtnTestURL;
    QLabel* LabelServerDefaultFilename;
    QComboBox* CoboxServerDefaultFilename;
    QLabel* LabelCheckURL;
    QCheckBox* CBCheckURL;
    QCheckBox* CBCreateSitemapXML;
    QLabel* LinkLabelOpenSitemapXML;
    QCheckBox* CBCreateSitemapHTML;
    QLabel* LinkLabelOpenSitemapHTML;
    QLabel* LabelExecute;
    QPushButton* BtnSaveProject;
    QPushButton* BtnExecute;
    QPushButton* BtnCancel;
    QLabel* LabelProgress;
    QProgressBar* ProgressBar;
    QFrame* BevelBottom;
    QLabel* LinkLabelEnhanced;
    QLabel* LinkLabelDocu2;
    QLabel* LabelSpecialSite;

    // "Dateifilter" page
    QLabel* LabelIncludeFiles;
    QPlainTextEdit* MemoIncludeFiles;
    QPushButton* BtnIncludeFiles;
    QLabel* LabelExcludeFiles;
    QPlainTextEdit* MemoExcludeFiles;
    QPushButton* BtnExcludeFiles;
    QCheckBox* CBExcludeEmptyFiles;
    QCheckBox* CBExcludeNoindexFiles;
    QLabel* LinkLabelHelpInEx;

    // "Attribute" page
    QLabel* LabelDefaultPriority;
    QComboBox* CoboxDefaultPriority;
    QLabel* LabelChangefreq;
    QComboBox* CoboxDefaultChangefreq;
    QLabel* LabelFileOption;
    TFileTagsModel* FileTags;     // the records, in insertion order
    TFileTagsView* tvFileTags;    // the rows, sorted by file name
    QPushButton* BtnFileOptNew;
    QPushButton* BtnFileOptEdit;
    QPushButton* BtnFileOptDelete;
    QPushButton* BtnFileOptSearch;
    QLabel* LinkLabelHelpAttr;

    // "Optionen" and "Notizen" pages
    QCheckBox* CBDateInHTML;
    QCheckBox* CBDateInHtmlUseMeta;
    QCheckBox* CBCleanUrls;
    QCheckBox* CBGitDates;
    QCheckBox* CBIndexNow;
    QCheckBox* CBRobotsTxt;
    QPlainTextEdit* MemoNote;

    // "Info" page
    QLabel* ImageApplIcon;
    QLabel* LabelApplInfo;
    QLabel* LinkLabelMaker;
    QLabel* LinkLabelStart;
    QPlainTextEdit* MemoDescription;
    QLabel* LinkLabelDocu;
    QLabel* LinkLabelUpdate;
    QLabel* ImageMakerLogo;
    QLabel* LabelLegalInfoHeader;
    QLabel* LinkLabelLegalInfo;

    // Actions
    QAction* ActExecute;
    QAction* ActSaveProject;
    QAction* ActOpenDomainURL;
    QAction* ActFileOptNew;
    QAction* ActFileOptEdit;
    QAction* ActFileOptDelete;
    QAction* ActFileOptSearch;

    // ---- Operations and handlers (as the toolkit calls them) ----
    std::string ProjectFileName(const std::string& name) const;
    static std::string ProjectNameFromFile(const std::string& fileName);
    void LoadProject(const std::string& name);
    void CloseProject();
    void WindowToProject();
    void SaveProject(std::string name);   // by value: callers pass the project's own name
    void UpdateControlStates();
    void ApplicationIdle();          // every time the event queue runs empty
    void UpdateMinimumSize();
    TFormFileOption& EnsureFileOptionDialog();

    void CoboxProjectChange();
    void BtnNewProjectClick();
    void ProjectOptionChange();
    void CoboxServerDefaultFilenameSelect(int index);   // a pick from the index box's list
    void EditLocalPathExit();
    void EditLocalPathRightButtonClick();
    void CoboxDomainURLExit();
    void MemoIncExclFilesExit(QPlainTextEdit* memo);
    void ActSaveProjectExecute();
    void ActSaveProjectUpdate();
    void ActOpenDomainURLExecute();
    void ActOpenDomainURLUpdate();
    void LinkLabelShellexecuteLinkClick(const QString& link);
    void LinkLabelURLLinkClick(const QString& link);

    // Run control
    void ActExecuteUpdate();
    void ActExecuteExecute();
    void BtnCancelClick();
    void ProjectProgress(TSitemapProject& Sender, const std::string& AInfo, int APos, int AMax);

    // Filter and attribute pages
    void BtnInExcludeFilesClick(QObject* sender);
    void TabShAttributesShow();
    void ActFileOptNewExecute();
    void ActFileOptEditExecute();
    void ActFileOptDeleteExecute();
    void ActFileOptSearchExecute();
    void ActFileOptSelectedUpdate();
    void ActFileOptNotEmptyUpdate();
    int FindFileNameRecord(const std::string& text) const;

    // Options and info pages
    void ShowEnhancedOptions(bool show);
    void LinkLabelEnhancedLinkClick();
    void LinkLabelInfoLinkClick();
    void LinkLabelStartLinkClick();
    void OpenWebsiteFromHintClick(QWidget* sender);

    // ---- State, read-only for observers ----
    TSitemapProject* Project() const { return FProject.get(); }
    bool Executing() const { return FExecuting; }
    bool ProjectModified() const { return FProjectModified; }
    bool SpecialSite() const { return FSpecialSite; }
    bool AllowSpecial() const { return FAllowSpecial; }
    int UrlCheckConnections() const { return FUrlCheckConnections; }
    bool EnhancedOptionsShown() const { return FEnhancedShown; }
    const std::string& LastFileOptSearch() const { return FLastFileOptSearch; }
    const std::string& ApplPath() const { return FApplPath; }
    const std::string& ApplVersion() const { return FApplVersion; }
    const std::string& WinVersion() const { return FWinVersion; }
    const std::string& OpenDlgFileFolder() const { return FOpenDlgFileFolder; }
    QSize FormMinSize() const { return FFormMinSize; }
    bool TaskProgressActive() const { return FTaskProgress != nullptr; }
    bool ProgressPaused() const { return FProgressPaused; }

    // The desktop session is ending: the save question of a close, asked now. True lets the session end;
    // the window then closes later without asking again.
    bool SessionEndQuery();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building the pages (one file each).
    void CreateStartPage();
    void CreateFilterPage();
    void CreateAttributesPage();
    void CreateOptionsPages();
    void CreateInfoPage();
    void CreateActions();
    void FormCreate();
    void FormDestroy();
    void WriteSettings();
    bool FormCloseQuery();
    void CommitSessionData(QSessionManager& manager);

    void FillProjectList();
    void FillControls();
    int FindProjectEntry(const std::string& name) const;   // -1 when the list does not hold the name
    void SelectProjectEntry(const std::string& name);   // without a change event
    void DecideSpecialSite();
    void GuessServerDefaultFilename(const std::string& folder);
    void PageChanged(int index);
    void SetProgressPaused(bool paused);
    void WriteFileOptionCells(int record, const TFormFileOption& dialog);
    void RunSiteMaps(const std::string& xmlFile, const std::string& htmlFile);
    void OfferLeftOutList();
    void PrepareInfoPage();
    void ShowApplInfo();

    std::string FApplPath;
    std::string FApplVersion;
    std::string FWinVersion;
    std::unique_ptr<TSitemapProject> FProject;
    bool FExecuting = false;
    std::string FLastFileOptSearch;
    bool FSpecialSite = false;
    bool FAllowSpecial = false;
    int FUrlCheckConnections = DefaultUrlCheckConnections;
    int FInspectionThreads = 0;
    std::string FRobotsAgent = DefaultRobotsAgent;
    // The project's IndexNow key and endpoint: no field of their own, kept while the window holds the project.
    std::string FIndexNowKey, FIndexNowEndpoint;
    bool FProjectModified = false;
    QString FFormCaption;
    QSize FFormMinSize;
    std::unique_ptr<TTaskbarProgress> FTaskProgress;

    TGuiUserInterface FUserInterface;
    std::unique_ptr<TFormFileOption> FFormFileOption;
    std::string FOpenDlgFileFolder;      // initial folder of the mask file chooser
    bool FEnhancedShown = false;
    bool FCloseAfterRun = false;
    bool FSessionEndAgreed = false;
    bool FProgressPaused = false;
    // During a run the display follows the run at most every kProgressIntervalMs: a position
    // reported in between waits in FPendingPos for the next update the user can see.
    QElapsedTimer FProgressClock;
    int FPendingPos = -1;
    int FLastAllowedPage = 0;
    int FFileNameColumnMaxWidth = 0;
    TPlacementKeeper* FPlacementKeeper = nullptr;   // a child of the window
};

} // namespace veldrin
