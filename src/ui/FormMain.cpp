// The main window as a whole: creation, closing, idle-time enabling rules and the minimum size.
#include "ui/FormMain.h"

#include "base/Constants.h"
#include "base/OsVersion.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "project/SitemapProject.h"
#include "project/Vocabularies.h"
#include "shell/ApiTools.h"
#include "generation/AppSettings.h"
#include "shell/SignalWatcher.h"
#include "shell/TaskMessageDlg.h"
#include "shell/WindowPlacement.h"
#include "ui/FileOptionDialog.h"
#include "ui/FileTagsModel.h"
#include "ui/FileTagsView.h"
#include "ui/FormHelpers.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSessionManager>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

namespace veldrin {

namespace {

// The design caption: the project's name, the program, a short notice of its maker.
const char* const kFormCaption = "%1 - Veldrin | Sitemaps vom Veldrin-Projekt";

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

} // namespace

TFormMain::TFormMain(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_AlwaysShowToolTips);
    resize(792, 469);
    PageControl = new QTabWidget(this);
    TabShStart = new QWidget;
    TabShFilter = new QWidget;
    TabShAttributes = new QWidget;
    TabShOptions = new QWidget;
    TabShNote = new QWidget;
    TabShAbout = new QWidget;
    PageControl->addTab(TabShStart, QStringLiteral("S&tart"));
    PageControl->addTab(TabShFilter, QStringLiteral("Datei&filter"));
    PageControl->addTab(TabShAttributes, QStringLiteral("Attribut&e"));
    PageControl->addTab(TabShOptions, QStringLiteral("&Optionen"));
    PageControl->addTab(TabShNote, QStringLiteral("Noti&zen"));
    PageControl->addTab(TabShAbout, QStringLiteral("&Info"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl);

    CreateActions();
    CreateStartPage();
    CreateFilterPage();
    CreateAttributesPage();
    CreateOptionsPages();
    CreateInfoPage();
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });
    for (QWidget* w : std::initializer_list<QWidget*>{EditLocalPath, CoboxDomainURL, MemoIncludeFiles, MemoExcludeFiles})
        w->installEventFilter(this);
    FormCreate();
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& m) { CommitSessionData(m); });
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
    PrepareInfoPage();

    FApplPath = DataFolder();
    FLastFileOptSearch.clear();
    LabelProgress->clear();
    LabelSpecialSite->clear();
    FSpecialSite = FAllowSpecial = FProjectModified = false;

    QStringList priorities, changefreqs;
    for (const std::string& tag : PriorityTags()) priorities << Q(tag);
    for (const std::string& tag : ChangefreqTags()) changefreqs << Q(tag);
    {
        // Filling the lists is no edit of a project value.
        QSignalBlocker blockPriority(CoboxDefaultPriority), blockChangefreq(CoboxDefaultChangefreq);
        CoboxDefaultPriority->addItems(priorities);
        CoboxDefaultChangefreq->addItems(changefreqs);
        CoboxDefaultPriority->setCurrentIndex(-1);
        CoboxDefaultChangefreq->setCurrentIndex(-1);
    }
    tvFileTags->SetPickLists(priorities, changefreqs);

    FillProjectList();

    TAppSettings settings;
    Guarded([&] { settings = TSettingsFile().Read(); });
    FAllowSpecial = settings.AllowSpecial;
    FUrlCheckConnections = settings.UrlCheckConnections;
    FInspectionThreads = settings.InspectionThreads;
    FRobotsAgent = settings.RobotsAgent;
    {
        QSignalBlocker block(CoboxProject);
        CoboxProject->setCurrentIndex(settings.LastProject.empty() ? -1 : FindProjectEntry(settings.LastProject));
    }
    FLastFileOptSearch = settings.FileSearchText;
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
    ShowApplInfo();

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
    settings.LastProject = S(CoboxProject->currentText());
    settings.FileSearchText = FLastFileOptSearch;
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

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ImageMakerLogo && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OpenWebsiteFromHintClick(ImageMakerLogo);
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving a field means focus moving elsewhere in the window, not a popup or another window.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            if (watched == EditLocalPath)
                Guarded([this] { EditLocalPathExit(); });
            else if (watched == CoboxDomainURL)
                Guarded([this] { CoboxDomainURLExit(); });
            else if (watched == MemoIncludeFiles || watched == MemoExcludeFiles)
                Guarded([this, watched] { MemoIncExclFilesExit(static_cast<QPlainTextEdit*>(watched)); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormMain::ApplicationIdle() {
    UpdateControlStates();
    ActSaveProjectUpdate();
    ActOpenDomainURLUpdate();
    ActExecuteUpdate();
    ActFileOptSelectedUpdate();
    ActFileOptNotEmptyUpdate();
}

void TFormMain::UpdateControlStates() {
    const bool idle = !FExecuting;
    const bool e = idle && FProject != nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{CoboxProject, LabelProject, BtnNewProject})
        SetEnabledIfChanged(w, idle);
    for (QWidget* w : std::initializer_list<QWidget*>{EditLocalPath, LabelLocalPath, CoboxDomainURL, LabelDomainURL,
                                                     CoboxServerDefaultFilename, LabelServerDefaultFilename, CBCheckURL,
                                                     LabelCheckURL, CBCreateSitemapXML, CBCreateSitemapHTML})
        SetEnabledIfChanged(w, e);
    SetEnabledIfChanged(EditLocalPathButton, e);
    for (QWidget* page : {TabShFilter, TabShAttributes, TabShOptions, TabShNote}) {
        int index = PageControl->indexOf(page);
        if (PageControl->isTabEnabled(index) != e) PageControl->setTabEnabled(index, e);
    }
    SetVisibleIfChanged(LinkLabelEnhanced, e);
    const std::string folder = S(EditLocalPath->text());
    SetVisibleIfChanged(LinkLabelOpenSitemapXML, e && FileExists(folder + SitemapXmlFileName));
    SetVisibleIfChanged(LinkLabelOpenSitemapHTML, e && FileExists(folder + SitemapHtmlFileName));
}

void TFormMain::UpdateMinimumSize() {
    // Pending layout work first, so the sizes below are those the user sees.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QLayout* start = TabShStart->layout();
    start->activate();
    // No narrower than the right edge of "sitemap.html erstellen" plus a margin, nor than the pages need to
    // show each of their labels and buttons whole.
    const int width = std::max(CBCreateSitemapHTML->geometry().right() + 1 + 32,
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
    FFileNameColumnMaxWidth = tvFileTags->viewport()->width() / 2;
}

} // namespace veldrin
