// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a whole: its pages, creation, closing, idle-time enabling rules and the minimum size.
#include "ui/FormMain.h"

#include "base/Constants.h"
#include "base/OsVersion.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "project/SitemapProject.h"
#include "shell/ApiTools.h"
#include "generation/AppSettings.h"
#include "shell/SignalWatcher.h"
#include "shell/TaskMessageDlg.h"
#include "shell/WindowPlacement.h"
#include "ui/AttributesPage.h"
#include "ui/FilterPage.h"
#include "ui/FormHelpers.h"
#include "ui/InfoPage.h"
#include "ui/NotesPage.h"
#include "ui/OptionsPage.h"
#include "ui/StartPage.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSessionManager>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace veldrin {

namespace {

// The design caption: the project's name, the program, a short notice of its maker.
const char* const kFormCaption = "%1 - Veldrin | Sitemaps vom Veldrin-Projekt";

} // namespace

TFormMain::TFormMain(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_AlwaysShowToolTips);
    resize(792, 469);
    PageControl = new QTabWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl);

    CreateActions();
    CreatePages();
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });
    FormCreate();
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& m) { CommitSessionData(m); });
}

void TFormMain::CreateActions() {
    auto action = [this](const char* caption, auto handler) {
        auto* act = new QAction(QString::fromUtf8(caption), this);
        connect(act, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        return act;
    };
    ActExecute = action("&Sitemaps erstellen", &TFormMain::ActExecuteExecute);
    ActSaveProject = action("&Projekt speichern", &TFormMain::ActSaveProjectExecute);
    ActSaveProject->setShortcut(QKeySequence::Save);   // Strg+S on every page of the window
    addAction(ActSaveProject);
    ActOpenDomainURL = action("&URL öffnen", &TFormMain::ActOpenDomainURLExecute);
}

void TFormMain::CreatePages() {
    auto changed = [this] { ProjectOptionChange(); };
    TabShStart = new TStartPage(ActSaveProject, ActExecute, ActOpenDomainURL, changed);
    auto localPath = [this] { return S(TabShStart->EditLocalPath->text()); };
    TabShFilter = new TFilterPage(localPath, changed);
    TabShAttributes = new TAttributesPage(localPath, changed);
    TabShOptions = new TOptionsPage(changed);
    TabShNote = new TNotesPage(changed);
    TabShAbout = new TInfoPage;
    PageControl->addTab(TabShStart, QStringLiteral("S&tart"));
    PageControl->addTab(TabShFilter, QStringLiteral("Datei&filter"));
    PageControl->addTab(TabShAttributes, QStringLiteral("Attribut&e"));
    PageControl->addTab(TabShOptions, QStringLiteral("&Optionen"));
    PageControl->addTab(TabShNote, QStringLiteral("Noti&zen"));
    PageControl->addTab(TabShAbout, QStringLiteral("&Info"));

    // The project list, the run and the links to other pages are the window's.
    TStartPage* start = TabShStart;
    connect(start->CoboxProject, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([this] { CoboxProjectChange(); }); });
    connect(start->BtnNewProject, &QPushButton::clicked, this, [this] { Guarded([this] { BtnNewProjectClick(); }); });
    // Typing the index file name raises no event; only a pick from the list does.
    connect(start->CoboxServerDefaultFilename, &QComboBox::activated, this,
            [this](int index) { CoboxServerDefaultFilenameSelect(index); });
    connect(start->LinkLabelInfo, &QLabel::linkActivated, this, [this] { LinkLabelInfoLinkClick(); });
    connect(start->LinkLabelEnhanced, &QLabel::linkActivated, this, [this] { LinkLabelEnhancedLinkClick(); });
    connect(start->BtnCancel, &QPushButton::clicked, this, [this] { Guarded([this] { BtnCancelClick(); }); });
    connect(TabShAbout->LinkLabelStart, &QLabel::linkActivated, this, [this] { LinkLabelStartLinkClick(); });
}

TFormMain::~TFormMain() { FormDestroy(); }

void TFormMain::FormCreate() {
    FFormCaption = QString::fromUtf8(kFormCaption);
    setWindowTitle(FFormCaption.arg(QStringLiteral("kein Projekt")));
    PageControl->setCurrentWidget(TabShStart);
    FExecuting = false;

    FApplVersion = ExeVersion();
    std::string os = OsVersionText();   // major.minor.patch
    size_t second = os.find('.', os.find('.') + 1);
    FWinVersion = second == std::string::npos ? os : os.substr(0, second);
    TabShAbout->PrepareInfoPage(FApplVersion, FWinVersion);

    FApplPath = DataFolder();
    TabShAttributes->SetLastFileOptSearch({});
    TabShStart->LabelProgress->clear();
    TabShStart->LabelSpecialSite->clear();
    FSpecialSite = FAllowSpecial = FProjectModified = false;

    FillProjectList();

    TAppSettings settings;
    Guarded([&] { settings = TSettingsFile().Read(); });
    FAllowSpecial = settings.AllowSpecial;
    FUrlCheckConnections = settings.UrlCheckConnections;
    FInspectionThreads = settings.InspectionThreads;
    FRobotsAgent = settings.RobotsAgent;
    {
        QComboBox* projects = TabShStart->CoboxProject;
        QSignalBlocker block(projects);
        projects->setCurrentIndex(settings.LastProject.empty() ? -1 : FindProjectEntry(settings.LastProject));
    }
    TabShAttributes->SetLastFileOptSearch(settings.FileSearchText);
    ShowEnhancedOptions(settings.EnhancedOptions);
    ApplyWindowPlacement(*this, settings);
    // Written at close, and early as well: a window whose X server goes away never closes. Quietly, since
    // the close reports what fails.
    FPlacementKeeper = new TPlacementKeeper(*this, [this] {
        try {
            WriteSettings();
        } catch (const std::exception&) {
        }
    });

    Guarded([this] { CoboxProjectChange(); });
    TabShAbout->ShowApplInfo(FApplVersion);

    // The enabling rules follow every pass of the event loop that finds the queue empty.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { ApplicationIdle(); });
    ApplicationIdle();
}

void TFormMain::FormDestroy() {
    try {
        WriteSettings();
    } catch (const std::exception& error) {
        ReportError(error);
    }
    CloseProject();
}

void TFormMain::WriteSettings() {
    TSettingsFile file;
    TAppSettings settings = file.Read();
    settings.LastProject = S(TabShStart->CoboxProject->currentText());
    settings.FileSearchText = TabShAttributes->LastFileOptSearch();
    settings.EnhancedOptions = FEnhancedShown;
    CaptureWindowPlacement(*this, settings);
    file.Write(settings);
}

bool TFormMain::FormCloseQuery() {
    // Without an open project there is nothing that could be saved.
    if (!FProjectModified || !FProject) return true;
    switch (ConfirmSaveChanges()) {
    case mrYes: {
        bool saved = false;
        Guarded([&] {
            ActSaveProjectExecute();
            saved = !FProjectModified;
        });
        return saved;
    }
    case mrNo: return true;
    default: return false;
    }
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // An ending signal asks nothing: unsaved edits are dropped, a run is cancelled.
    const bool unattended = TSignalWatcher::EndRequested();
    // The window and its project must outlive a run on the call stack: close once it has returned.
    if (FExecuting) {
        FCloseAfterRun = true;
        if (unattended && FProject) FProject->SetCancelProgress(true);
        event->ignore();
        return;
    }
    if (unattended || FSessionEndAgreed || FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TFormMain::SessionEndQuery() {
    // A run saves the project itself when it ends; nothing is modified meanwhile.
    if (FExecuting) return true;
    FSessionEndAgreed = FormCloseQuery();
    return FSessionEndAgreed;
}

void TFormMain::CommitSessionData(QSessionManager& manager) {
    if (!manager.allowsInteraction()) return;   // nothing may be asked now; the unsaved edits stay unsaved
    const bool mayEnd = SessionEndQuery();
    manager.release();
    if (!mayEnd) manager.cancel();
}

void TFormMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    UpdateMinimumSize();
}

void TFormMain::ApplicationIdle() {
    UpdateControlStates();
    ActSaveProjectUpdate();
    ActOpenDomainURLUpdate();
    ActExecuteUpdate();
    TabShAttributes->ActFileOptSelectedUpdate();
    TabShAttributes->ActFileOptNotEmptyUpdate();
}

void TFormMain::UpdateControlStates() {
    const bool idle = !FExecuting;
    const bool e = idle && FProject != nullptr;
    // A line more or less on the Start page changes the height the window needs.
    if (TabShStart->UpdateControlStates(idle, FProject != nullptr) && isVisible()) UpdateMinimumSize();
    for (QWidget* page : std::initializer_list<QWidget*>{TabShFilter, TabShAttributes, TabShOptions, TabShNote}) {
        int index = PageControl->indexOf(page);
        if (PageControl->isTabEnabled(index) != e) PageControl->setTabEnabled(index, e);
    }
}

void TFormMain::UpdateMinimumSize() {
    // Pending layout work first, so the sizes below are those the user sees.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QLayout* start = TabShStart->layout();
    start->activate();
    // No narrower than the right edge of "sitemap.html erstellen" plus a margin, nor than the pages need to
    // show each of their labels and buttons whole.
    const int width = std::max(TabShStart->CBCreateSitemapHTML->geometry().right() + 1 + 32,
                               PageControl->minimumSizeHint().width() + (this->width() - PageControl->width()));
    // Down to the lowest control of the Start page, the special-site notice, and the page's margin below it. The
    // notice wraps, so the height is taken at the narrowest width, where it has the most lines; the page's layout
    // knows that height even while the window is too small for it and squeezes the rows.
    const int pageWidth = TabShStart->width() + (width - this->width());
    const int pageHeight =
        start->hasHeightForWidth() ? start->minimumHeightForWidth(pageWidth) : start->minimumSize().height();
    const int height = pageHeight + (this->height() - TabShStart->height());
    FFormMinSize = QSize(width, height);
    setMinimumSize(FFormMinSize);
    if (this->width() < width || this->height() < height)
        resize(std::max(this->width(), width), std::max(this->height(), height));
    TabShAttributes->TakeFileNameColumnMaxWidth();
}

} // namespace veldrin
