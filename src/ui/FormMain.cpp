// The main window as a whole: creation, closing, idle-time enabling rules and the minimum size.
#include "ui/FormMain.h"

#include "base/Constants.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "project/SitemapProject.h"
#include "project/Vocabularies.h"
#include "shell/ApiTools.h"
#include "shell/AppSettings.h"
#include "shell/TaskMessageDlg.h"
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
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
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
}

TFormMain::~TFormMain() { FormDestroy(); }

void TFormMain::FormCreate() {
    FFormCaption = QString::fromUtf8(kFormCaption);
    setWindowTitle(FFormCaption.arg(QStringLiteral("kein Projekt")));
    PageControl->setCurrentWidget(TabShStart);
    FExecuting = false;

    FApplVersion = ExeVersion();
    std::string os = WindowsVersionText();   // major.minor.patch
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
    int last = -1;
    for (int i = 0; i < CoboxProject->count(); ++i)
        if (SameTextIgnoreCase(S(CoboxProject->itemText(i)), settings.LastProject)) {
            last = i;
            break;
        }
    {
        QSignalBlocker block(CoboxProject);
        CoboxProject->setCurrentIndex(last);
    }
    FLastFileOptSearch = settings.FileSearchText;
    ShowEnhancedOptions(settings.EnhancedOptions);
    ApplyWindowPlacement(*this, settings);

    Guarded([this] { CoboxProjectChange(); });
    ShowApplInfo();

    // The enabling rules follow every pass of the event loop that finds the queue empty.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { ApplicationIdle(); });
    ApplicationIdle();
}

void TFormMain::FormDestroy() {
    try {
        TSettingsFile file;
        TAppSettings settings = file.Read();
        settings.LastProject = S(CoboxProject->currentText());
        settings.FileSearchText = FLastFileOptSearch;
        settings.EnhancedOptions = FEnhancedShown;
        CaptureWindowPlacement(*this, settings);
        file.Write(settings);
    } catch (const std::exception& error) {
        ReportError(error);
    }
    CloseProject();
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
    // The window and its project must outlive a run on the call stack: close once it has returned.
    if (FExecuting) {
        FCloseAfterRun = true;
        event->ignore();
        return;
    }
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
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
    // Pending layout work first, so the positions below are those the user sees.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (TabShStart->layout()) TabShStart->layout()->activate();
    const QPoint corner = LabelSpecialSite->mapTo(this, LabelSpecialSite->rect().bottomRight());
    const QPoint pageBottom = TabShStart->mapTo(this, TabShStart->rect().bottomLeft());
    // The page's bottom edge sits below the lowest control by what lies between the page and the window's edge.
    const int height = corner.y() + 1 + (this->height() - pageBottom.y() - 1);
    const int width = CBCreateSitemapHTML->geometry().right() + 1 + 32;
    FFormMinSize = QSize(width, height);
    setMinimumSize(FFormMinSize);
    if (this->width() < width || this->height() < height)
        resize(std::max(this->width(), width), std::max(this->height(), height));
    FFileNameColumnMaxWidth = tvFileTags->viewport()->width() / 2;
}

} // namespace veldrin
