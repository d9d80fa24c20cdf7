// SPDX-License-Identifier: GPL-3.0-or-later
// The Start page: its six steps, and the tidying of the folder and the URL typed into them.
#include "ui/StartPage.h"

#include "base/Constants.h"
#include "base/Files.h"
#include "base/Text.h"
#include "project/SitemapProject.h"
#include "shell/ApiTools.h"
#include "shell/TaskMessageDlg.h"
#include "ui/FormHelpers.h"
#include "ui/UiDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <filesystem>

namespace veldrin {

namespace {

// A site folder as the user's own system writes one.
#ifdef _WIN32
constexpr const char* kLocalPathExample = "z. B. C:\\Users\\benutzer\\Documents\\meine-seite\\";
#else
constexpr const char* kLocalPathExample = "z. B. /home/benutzer/public_html/meine-seite/";
#endif

// A bold step caption; its '&' mnemonic moves the focus to `buddy`, the field the step is about.
QLabel* StepLabel(const char* text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setBuddy(buddy);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Keeps its place in the layout while hidden, so that nothing below it jumps.
template <typename W>
W* Steady(W* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    return widget;
}

// The buttons of step 6 stand in a row of their own at their natural width, which leaves only a few pixels
// beside the caption; every other button of the window is widened by its column. These get the same room.
class TRunButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Adds kExtraPadding on each side, so each of these buttons is 16 pixels wider than its
    // natural width.
    QSize sizeHint() const override { return QPushButton::sizeHint() + QSize(2 * kExtraPadding, 0); }

private:
    static constexpr int kExtraPadding = 8;
};

// An empty path gives false without asking the file system. The error_code overload turns a
// missing or unreadable path into false instead of an exception.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(PathOf(path), ec);
}

// The characters a site URL may hold without a warning.
bool IsAllowedUrlChar(char c) {
    // Letters are only lowercase because CoboxDomainURLExit lowercases the URL before it checks. A
    // URL with '_', '?', '#' or '%' still draws the warning.
    return c == '-' || c == '.' || c == '/' || c == ':' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

} // namespace

// Builds every widget, places them in one grid, and wires each edit of a project value to
// `onChange`. The buttons of steps 3 and 6 take their text and action from the window's QActions.
TStartPage::TStartPage(QAction* saveProject, QAction* execute, QAction* openDomainURL, std::function<void()> onChange)
    : FOnChange(std::move(onChange)) {
    QWidget* page = this;
    LinkLabelInfo = Steady(NewLinkLabel(QStringLiteral("Info und Impressum"), QStringLiteral("info"), page));

    CoboxProject = new QComboBox(page);
    CoboxProject->setEditable(false);
    LabelProject = StepLabel("&1. Bitte ein Projekt wählen oder ein neues erstellen", CoboxProject, page);
    BtnNewProject = new QPushButton(QStringLiteral("&Neues Projekt..."), page);

    EditLocalPath = new QLineEdit(page);
    EditLocalPath->setPlaceholderText(QString::fromUtf8(kLocalPathExample));
    EditLocalPathButton =
        AddBrowseButton(EditLocalPath, style()->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("Lokales Verzeichnis"));
    LabelLocalPath = StepLabel("&2. Lokales Verzeichnis der Internetseite eingeben", EditLocalPath, page);

    CoboxDomainURL = new QComboBox(page);
    CoboxDomainURL->setEditable(true);
    // NoInsert: a typed URL is never added to the list, so the list keeps only its example entry.
    CoboxDomainURL->setInsertPolicy(QComboBox::NoInsert);
    CoboxDomainURL->addItem(QStringLiteral("https://www.meine-seite.example/"));
    // Index -1 leaves the box empty, so it shows its placeholder and not the example entry.
    CoboxDomainURL->setCurrentIndex(-1);
    CoboxDomainURL->lineEdit()->setPlaceholderText(QStringLiteral("z. B. https://www.meine-seite.example/"));
    LabelDomainURL = StepLabel("&3. URL der Internetseite eingeben", CoboxDomainURL, page);
    BtnTestURL = new QPushButton(page);
    BindButtonToAction(BtnTestURL, openDomainURL);

    CoboxServerDefaultFilename = new QComboBox(page);
    CoboxServerDefaultFilename->setEditable(true);
    CoboxServerDefaultFilename->setInsertPolicy(QComboBox::NoInsert);
    CoboxServerDefaultFilename->addItems({"index.htm", "index.html", "index.shtml", "index.php", "index.*",
                                          "default.htm", "default.html", "default.*"});
    CoboxServerDefaultFilename->setCurrentIndex(-1);
    CoboxServerDefaultFilename->lineEdit()->setPlaceholderText(QStringLiteral("z. B. index.*"));
    LabelServerDefaultFilename = StepLabel("&4. Name der Index-Datei", CoboxServerDefaultFilename, page);

    CBCheckURL = new QCheckBox(QStringLiteral("Prüfen, ob Dateien im Internet &vorhanden"), page);
    LabelCheckURL = StepLabel("&5. Optionen auswählen", CBCheckURL, page);
    CBCreateSitemapXML = new QCheckBox(QStringLiteral("sitemap.&xml erstellen"), page);
    // A new page creates sitemap.xml by default; ProjectToPage overrides this with the project's
    // value.
    CBCreateSitemapXML->setChecked(true);
    // The open links take a line only while they are shown.
    LinkLabelOpenSitemapXML = NewLinkLabel(QStringLiteral("sitemap.xml öffnen"), Q(SitemapXmlFileName), page);
    CBCreateSitemapHTML = new QCheckBox(QStringLiteral("sitemap.&html erstellen"), page);
    LinkLabelOpenSitemapHTML = NewLinkLabel(QStringLiteral("sitemap.html öffnen"), Q(SitemapHtmlFileName), page);

    BtnSaveProject = new TRunButton(page);
    BindButtonToAction(BtnSaveProject, saveProject);
    BtnExecute = new TRunButton(page);
    BindButtonToAction(BtnExecute, execute);
    LabelExecute = StepLabel("&6. Fertigstellen", BtnExecute, page);
    BtnCancel = new TRunButton(QStringLiteral("Abbrechen..."), page);
    // Cancel starts hidden. Hiding it frees its room in the row for LabelProgress.
    BtnCancel->hide();
    LabelProgress = new QLabel(page);
    // Long progress texts must not widen the window; the progress handler shortens them itself.
    LabelProgress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LabelProgress->setTextFormat(Qt::PlainText);
    ProgressBar = Steady(new QProgressBar(page));
    ProgressBar->setTextVisible(false);
    // Hidden but Steady, so its row keeps its height and the widgets below stay in place.
    ProgressBar->hide();
    BevelBottom = new QFrame(page);
    BevelBottom->setFrameShape(QFrame::HLine);
    BevelBottom->setFrameShadow(QFrame::Sunken);

    LinkLabelEnhanced = Steady(NewLinkLabel(QStringLiteral("Weitere Optionen einblenden"), QStringLiteral("enhanced"), page));
    LinkLabelDocu2 = NewLinkLabel(QStringLiteral("Hilfeseite öffnen"),
                                  Q(std::string(ProductHomePage) + "dokumentation.html"), page);
    LabelSpecialSite = new QLabel(page);
    // The notice wraps within the window's width rather than widening the window.
    LabelSpecialSite->setWordWrap(true);

    // Three columns: an indent, the fields (stretching), the buttons at the right edge.
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    // Column 0 is an indent of at least 14 pixels. The step captions span all three columns, so
    // the fields in column 1 sit indented beneath them.
    grid->setColumnMinimumWidth(0, 14);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Widgets that share a row use `row` and only the last of them uses `row++`; the others
    // advance to the next line.
    grid->addWidget(LinkLabelInfo, row++, 2, Qt::AlignRight);
    grid->addWidget(LabelProject, row++, 0, 1, 3);
    grid->addWidget(CoboxProject, row, 1);
    grid->addWidget(BtnNewProject, row++, 2);
    grid->addWidget(LabelLocalPath, row++, 0, 1, 3);
    grid->addWidget(EditLocalPath, row++, 1);
    grid->addWidget(LabelDomainURL, row++, 0, 1, 3);
    grid->addWidget(CoboxDomainURL, row, 1);
    grid->addWidget(BtnTestURL, row++, 2);
    grid->addWidget(LabelServerDefaultFilename, row++, 0, 1, 3);
    grid->addWidget(CoboxServerDefaultFilename, row++, 1);
    grid->addWidget(LabelCheckURL, row++, 0, 1, 3);
    grid->addWidget(CBCheckURL, row++, 1, Qt::AlignLeft);
    grid->addWidget(CBCreateSitemapXML, row++, 1, Qt::AlignLeft);
    grid->addWidget(LinkLabelOpenSitemapXML, row++, 1, Qt::AlignLeft);
    grid->addWidget(CBCreateSitemapHTML, row++, 1, Qt::AlignLeft);
    grid->addWidget(LinkLabelOpenSitemapHTML, row++, 1, Qt::AlignLeft);
    grid->addWidget(LabelExecute, row++, 0, 1, 3);
    auto* runRow = new QHBoxLayout;
    // The grid's own spacings differ, so the row would inherit none: the style's spacing between the buttons.
    runRow->setSpacing(StyleSpacing(this));
    runRow->addWidget(BtnSaveProject);
    runRow->addWidget(BtnExecute);
    runRow->addWidget(BtnCancel);
    runRow->addWidget(LabelProgress, 1);
    // Spans columns 1 and 2, so the progress label can stretch to the right edge.
    grid->addLayout(runRow, row++, 1, 1, 2);
    // The progress bar and the bevel share one grid cell: the bevel line is drawn in the space the
    // hidden bar keeps.
    grid->addWidget(ProgressBar, row, 0, 1, 3);
    grid->addWidget(BevelBottom, row++, 0, 1, 3);
    grid->addWidget(LinkLabelEnhanced, row, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(LinkLabelDocu2, row++, 2, Qt::AlignRight);
    grid->addWidget(LabelSpecialSite, row++, 0, 1, 3);
    // The stretch row after the last widget takes all extra height, which keeps the steps packed
    // at the top.
    grid->setRowStretch(row, 1);

    connect(EditLocalPath, &QLineEdit::textChanged, this, [this] { FOnChange(); });
    connect(EditLocalPathButton, &QAction::triggered, this,
            [this] { Guarded([this] { EditLocalPathRightButtonClick(); }); });
    connect(CoboxDomainURL, &QComboBox::editTextChanged, this, [this] { FOnChange(); });
    for (QCheckBox* box : {CBCheckURL, CBCreateSitemapXML, CBCreateSitemapHTML})
        connect(box, &QCheckBox::toggled, this, [this] { FOnChange(); });
    for (QLabel* link : {LinkLabelOpenSitemapXML, LinkLabelOpenSitemapHTML})
        connect(link, &QLabel::linkActivated, this, [this](const QString& l) { LinkLabelShellexecuteLinkClick(l); });
    connect(LinkLabelDocu2, &QLabel::linkActivated, this, [](const QString& l) { OpenDocument(S(l), true); });
    // The filter catches focus leaving these two fields; eventFilter then tidies them.
    for (QWidget* w : std::initializer_list<QWidget*>{EditLocalPath, CoboxDomainURL}) w->installEventFilter(this);
}

// The filter only observes. It returns the base result, so every event, FocusOut included, still
// reaches the field.
bool TStartPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving a field means focus moving elsewhere in the window, not a popup or another window.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            if (watched == EditLocalPath)
                Guarded([this] { EditLocalPathExit(); });
            else if (watched == CoboxDomainURL)
                Guarded([this] { CoboxDomainURLExit(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The project chooser only needs `idle`; every value field needs both `idle` and an open project.
bool TStartPage::UpdateControlStates(bool idle, bool projectOpen) {
    const bool e = idle && projectOpen;
    for (QWidget* w : std::initializer_list<QWidget*>{CoboxProject, LabelProject, BtnNewProject})
        SetEnabledIfChanged(w, idle);
    for (QWidget* w : std::initializer_list<QWidget*>{EditLocalPath, LabelLocalPath, CoboxDomainURL, LabelDomainURL,
                                                     CoboxServerDefaultFilename, LabelServerDefaultFilename, CBCheckURL,
                                                     LabelCheckURL, CBCreateSitemapXML, CBCreateSitemapHTML})
        SetEnabledIfChanged(w, e);
    SetEnabledIfChanged(EditLocalPathButton, e);
    SetVisibleIfChanged(LinkLabelEnhanced, e);
    // The folder text is used exactly as typed. Only with its trailing '/' does "folder +
    // SitemapXmlFileName" name a file inside it, and leaving the field adds that '/'.
    const std::string folder = S(EditLocalPath->text());
    const bool xml = e && FileExists(folder + SitemapXmlFileName);
    const bool html = e && FileExists(folder + SitemapHtmlFileName);
    // isHidden() equal to the new state means the link is about to flip. Example: the XML link is
    // hidden (true) and the file now exists (xml true), so a line appears.
    const bool linesChange = LinkLabelOpenSitemapXML->isHidden() == xml || LinkLabelOpenSitemapHTML->isHidden() == html;
    SetVisibleIfChanged(LinkLabelOpenSitemapXML, xml);
    SetVisibleIfChanged(LinkLabelOpenSitemapHTML, html);
    return linesChange;
}

void TStartPage::ProjectToPage(const TSitemapProject& p) {
    EditLocalPath->setText(Q(p.LocalPath()));
    CoboxDomainURL->setEditText(Q(p.DomainURL()));
    CoboxServerDefaultFilename->setEditText(Q(p.ServerDefaultFilename()));
    CBCheckURL->setChecked(p.CheckURL());
    CBCreateSitemapXML->setChecked(p.CreateXML());
    CBCreateSitemapHTML->setChecked(p.CreateHTML());
}

void TStartPage::PageToProject(TSitemapProject& p) {
    // An empty folder stays empty: it must never stand for the file-system root.
    const QString folder = Q(WithTrailingSlash(S(EditLocalPath->text())));
    // The field is set only when the tidied text differs, so a field that is already tidy stays
    // untouched.
    if (EditLocalPath->text() != folder) EditLocalPath->setText(folder);
    QString url = CoboxDomainURL->currentText();
    // Only the trailing '/' is added here. Lowercasing, the protocol question and the character
    // check happen only in CoboxDomainURLExit.
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/'))) CoboxDomainURL->setEditText(url + QLatin1Char('/'));

    p.SetLocalPath(S(EditLocalPath->text()));
    p.SetDomainURL(S(CoboxDomainURL->currentText()));
    p.SetServerDefaultFilename(S(CoboxServerDefaultFilename->currentText()));
    p.SetCheckURL(CBCheckURL->isChecked());
    p.SetCreateXML(CBCreateSitemapXML->isChecked());
    p.SetCreateHTML(CBCreateSitemapHTML->isChecked());
}

void TStartPage::EditLocalPathExit() {
    // An empty folder gets neither a trailing slash nor a guessed index file.
    if (EditLocalPath->text().isEmpty()) return;
    const QString folder = Q(WithTrailingSlash(S(EditLocalPath->text())));
    if (folder != EditLocalPath->text()) EditLocalPath->setText(folder);
    GuessServerDefaultFilename(S(folder));
}

void TStartPage::GuessServerDefaultFilename(const std::string& folder) {
    std::error_code ec;
    // The guess happens only for an existing folder and an empty box, so a name the user chose is
    // never replaced.
    if (!std::filesystem::is_directory(PathOf(folder), ec) || !CoboxServerDefaultFilename->currentText().isEmpty()) return;
    // The first existing name in this order wins: a folder with both index.html and index.htm gets
    // "index.html".
    static const char* const kIndexNames[] = {"index.html", "index.htm",    "index.shtml",
                                              "index.php",  "index.php3",   "index.php4",
                                              "default.html", "default.htm", "default.shtml"};
    for (const char* name : kIndexNames) {
        if (!std::filesystem::is_regular_file(PathOf(folder + name), ec)) continue;
        // Setting the box's text by program raises no event of its own.
        QSignalBlocker block(CoboxServerDefaultFilename);
        CoboxServerDefaultFilename->setEditText(QString::fromUtf8(name));
        // The blocker holds back editTextChanged, so FOnChange is called here once by hand to
        // record the new value as an edit.
        FOnChange();
        return;
    }
}

void TStartPage::EditLocalPathRightButtonClick() {
    std::string start = S(EditLocalPath->text());
    std::error_code ec;
    // A start folder that does not exist is dropped, and the chooser picks its own.
    if (!std::filesystem::is_directory(PathOf(start), ec)) start.clear();
    std::string chosen;
    if (!ChooseFolder(this, "Lokales Verzeichnis", start, chosen)) return;
    EditLocalPath->setText(Q(WithTrailingSlash(chosen)));
    // A chosen folder gets the same tidying and index guess as leaving the field by hand.
    EditLocalPathExit();
}

void TStartPage::CoboxDomainURLExit() {
    std::string url = S(CoboxDomainURL->currentText());
    if (url.empty()) return;
    // The whole URL, path included, is lowercased.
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
    // The character check runs whatever the user answered, and it warns at most once however many
    // characters fail.
    for (char c : url) {
        if (IsAllowedUrlChar(c)) continue;
        StandardMessageBox("Die URL enthält ungültige Zeichen.", TMsgDlgType::mtWarning, mbOK, mbOK);
        break;
    }
}

void TStartPage::LinkLabelShellexecuteLinkClick(const QString& link) {
    // The link target is the sitemap file name set in the constructor, joined to the folder text
    // as typed.
    ExecuteFile("open", S(EditLocalPath->text() + link), "", SW_SHOWNORMAL, true);
}

} // namespace veldrin
