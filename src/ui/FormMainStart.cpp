// The Start page: the six steps from choosing a project to the run.
#include "base/Constants.h"
#include "ui/FormHelpers.h"
#include "ui/FormMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

namespace veldrin {

namespace {

// Makes a bold step heading whose & mnemonic moves focus to the buddy. For "&1. Bitte …", Alt+1
// focuses CoboxProject, so each of the six steps has its own key.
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
    // Asks the layout to keep the widget's space while it is hidden. It returns the same pointer,
    // so it can wrap a creation in one expression.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    return widget;
}

} // namespace

// Builds the Start page on TabShStart one row at a time, places it in a three-column grid and
// connects the fields to the window's handlers. BtnTestURL, BtnSaveProject and BtnExecute are
// bound to ActOpenDomainURL, ActSaveProject and ActExecute, so CreateActions has to run before
// this.
void TFormMain::CreateStartPage() {
    QWidget* page = TabShStart;
    // Its link target "info" is never read, because the handler connected below takes no argument.
    LinkLabelInfo = Steady(NewLinkLabel(QStringLiteral("Info und Impressum"), QStringLiteral("info"), page));

    CoboxProject = new QComboBox(page);
    CoboxProject->setEditable(false);
    LabelProject = StepLabel("&1. Bitte ein Projekt wählen oder ein neues erstellen", CoboxProject, page);
    BtnNewProject = new QPushButton(QStringLiteral("&Neues Projekt..."), page);

    EditLocalPath = new QLineEdit(page);
    EditLocalPath->setPlaceholderText(QStringLiteral("z. B. /home/benutzer/public_html/meine-seite/"));
    EditLocalPathButton =
        AddBrowseButton(EditLocalPath, style()->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("Lokales Verzeichnis"));
    LabelLocalPath = StepLabel("&2. Lokales Verzeichnis der Internetseite eingeben", EditLocalPath, page);

    CoboxDomainURL = new QComboBox(page);
    CoboxDomainURL->setEditable(true);
    // Text the user types is not added to the list; the handlers read the box with currentText.
    CoboxDomainURL->setInsertPolicy(QComboBox::NoInsert);
    CoboxDomainURL->addItem(QStringLiteral("https://www.meine-seite.example/"));
    // Index -1 after adding the sample leaves the box empty. The placeholder then shows, and the
    // sample is only something to pick.
    CoboxDomainURL->setCurrentIndex(-1);
    CoboxDomainURL->lineEdit()->setPlaceholderText(QStringLiteral("z. B. https://www.meine-seite.example/"));
    LabelDomainURL = StepLabel("&3. URL der Internetseite eingeben", CoboxDomainURL, page);
    BtnTestURL = new QPushButton(page);
    // The button gets no caption here. It is bound to ActOpenDomainURL, which
    // ActOpenDomainURLUpdate enables only while the URL box holds text.
    BindButtonToAction(BtnTestURL, ActOpenDomainURL);

    CoboxServerDefaultFilename = new QComboBox(page);
    CoboxServerDefaultFilename->setEditable(true);
    CoboxServerDefaultFilename->setInsertPolicy(QComboBox::NoInsert);
    CoboxServerDefaultFilename->addItems({"index.htm", "index.html", "index.shtml", "index.php", "index.*",
                                          "default.htm", "default.html", "default.*"});
    // The box starts empty so that GuessServerDefaultFilename can put in an index file found in
    // the local folder; it fills the box only while its text is empty.
    CoboxServerDefaultFilename->setCurrentIndex(-1);
    CoboxServerDefaultFilename->lineEdit()->setPlaceholderText(QStringLiteral("z. B. index.*"));
    LabelServerDefaultFilename = StepLabel("&4. Name der Index-Datei", CoboxServerDefaultFilename, page);

    CBCheckURL = new QCheckBox(QStringLiteral("Prüfen, ob Dateien im Internet &vorhanden"), page);
    LabelCheckURL = StepLabel("&5. Optionen auswählen", CBCheckURL, page);
    CBCreateSitemapXML = new QCheckBox(QStringLiteral("sitemap.&xml erstellen"), page);
    // sitemap.xml is checked by default; sitemap.html is not.
    CBCreateSitemapXML->setChecked(true);
    // The link target is the bare file name. LinkLabelShellexecuteLinkClick appends it to the
    // local folder's text.
    LinkLabelOpenSitemapXML = Steady(NewLinkLabel(QStringLiteral("sitemap.xml öffnen"), Q(SitemapXmlFileName), page));
    CBCreateSitemapHTML = new QCheckBox(QStringLiteral("sitemap.&html erstellen"), page);
    LinkLabelOpenSitemapHTML =
        Steady(NewLinkLabel(QStringLiteral("sitemap.html öffnen"), Q(SitemapHtmlFileName), page));

    BtnSaveProject = new QPushButton(page);
    BindButtonToAction(BtnSaveProject, ActSaveProject);
    BtnExecute = new QPushButton(page);
    BindButtonToAction(BtnExecute, ActExecute);
    LabelExecute = StepLabel("&6. Fertigstellen", BtnExecute, page);
    BtnCancel = new QPushButton(QStringLiteral("Abbrechen..."), page);
    // The cancel button is hidden at the start. It shares the run row with the save and run
    // buttons and the progress text.
    BtnCancel->hide();
    LabelProgress = new QLabel(page);
    // Long progress texts must not widen the window; the progress handler shortens them itself.
    LabelProgress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LabelProgress->setTextFormat(Qt::PlainText);
    ProgressBar = Steady(new QProgressBar(page));
    ProgressBar->setTextVisible(false);
    // The bar is hidden but, through Steady, still holds its height.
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
    // Column 0 stays empty, so its 14 pixels indent every field under its full-width step heading.
    grid->setColumnMinimumWidth(0, 14);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // row++ moves to the next row after placing a widget. Widgets that share a row, such as
    // CoboxProject and BtnNewProject in row 2, place the first one with a plain row.
    grid->addWidget(LinkLabelInfo, row++, 2, Qt::AlignRight);
    grid->addWidget(LabelProject, row++, 0, 1, 3);
    grid->addWidget(CoboxProject, row, 1);
    grid->addWidget(BtnNewProject, row++, 2);
    grid->addWidget(LabelLocalPath, row++, 0, 1, 3);
    // The browse button sits inside the line edit as an action, so nothing goes in column 2 on
    // this row.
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
    // Stretch 1 lets the progress text take all the space to the right of the buttons.
    runRow->addWidget(LabelProgress, 1);
    // The run row starts in column 1 under the fields and spans into the button column.
    grid->addLayout(runRow, row++, 1, 1, 2);
    // The progress bar and the bevel are placed in the same row, both across all three columns.
    grid->addWidget(ProgressBar, row, 0, 1, 3);
    grid->addWidget(BevelBottom, row++, 0, 1, 3);
    grid->addWidget(LinkLabelEnhanced, row, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(LinkLabelDocu2, row++, 2, Qt::AlignRight);
    grid->addWidget(LabelSpecialSite, row++, 0, 1, 3);
    // The empty row after the last one takes all the spare height, which keeps the steps at the
    // top.
    grid->setRowStretch(row, 1);

    // Clicks and selections run through Guarded. Handlers that only mark a change are called
    // directly.
    connect(CoboxProject, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { CoboxProjectChange(); }); });
    connect(BtnNewProject, &QPushButton::clicked, this, [this] { Guarded([this] { BtnNewProjectClick(); }); });
    // textChanged fires on every keystroke and also on setText by program, and each time it marks
    // the project as modified.
    connect(EditLocalPath, &QLineEdit::textChanged, this, [this] { ProjectOptionChange(); });
    connect(EditLocalPathButton, &QAction::triggered, this,
            [this] { Guarded([this] { EditLocalPathRightButtonClick(); }); });
    // editTextChanged also fires when CoboxDomainURLExit rewrites the text.
    connect(CoboxDomainURL, &QComboBox::editTextChanged, this, [this] { ProjectOptionChange(); });
    // Typing the index file name raises no event; only a pick from the list does.
    connect(CoboxServerDefaultFilename, &QComboBox::activated, this,
            [this](int index) { CoboxServerDefaultFilenameSelect(index); });
    // toggled also fires when a box's state is set by program, not only by a click.
    for (QCheckBox* box : {CBCheckURL, CBCreateSitemapXML, CBCreateSitemapHTML})
        connect(box, &QCheckBox::toggled, this, [this] { ProjectOptionChange(); });
    for (QLabel* link : {LinkLabelOpenSitemapXML, LinkLabelOpenSitemapHTML})
        connect(link, &QLabel::linkActivated, this, [this](const QString& l) { LinkLabelShellexecuteLinkClick(l); });
    connect(LinkLabelDocu2, &QLabel::linkActivated, this, [this](const QString& l) { LinkLabelURLLinkClick(l); });
    connect(LinkLabelInfo, &QLabel::linkActivated, this, [this] { LinkLabelInfoLinkClick(); });
    connect(LinkLabelEnhanced, &QLabel::linkActivated, this, [this] { LinkLabelEnhancedLinkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { Guarded([this] { BtnCancelClick(); }); });
}

// Creates the window's actions. When triggered, each one calls its TFormMain member through
// Guarded.
void TFormMain::CreateActions() {
    // handler is a pointer to a TFormMain member that takes no arguments. It is copied into the
    // slot lambda and called on this.
    auto action = [this](const char* caption, auto handler) {
        auto* act = new QAction(QString::fromUtf8(caption), this);
        connect(act, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        return act;
    };
    ActExecute = action("&Sitemaps erstellen", &TFormMain::ActExecuteExecute);
    ActSaveProject = action("&Projekt speichern", &TFormMain::ActSaveProjectExecute);
    ActSaveProject->setShortcut(QKeySequence::Save);   // Strg+S on every page of the window
    // An action's shortcut fires only once the action is added to a shown widget. Adding it to the
    // window lets Save work from any child that has focus.
    addAction(ActSaveProject);
    ActOpenDomainURL = action("&URL öffnen", &TFormMain::ActOpenDomainURLExecute);
    ActFileOptNew = action("&Neu...", &TFormMain::ActFileOptNewExecute);
    ActFileOptEdit = action("&Bearbeiten...", &TFormMain::ActFileOptEditExecute);
    ActFileOptDelete = action("&Löschen...", &TFormMain::ActFileOptDeleteExecute);
    ActFileOptSearch = action("&Suchen...", &TFormMain::ActFileOptSearchExecute);
}

} // namespace veldrin
