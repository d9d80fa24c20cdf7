// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FileOptionDialog.h"

#include "base/Constants.h"
#include "base/Files.h"
#include "project/Vocabularies.h"
#include "shell/ApiTools.h"
#include "ui/FormHelpers.h"
#include "ui/OptionalDateEdit.h"
#include "ui/RelativeFileName.h"
#include "ui/TagPickList.h"
#include "ui/UiDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <filesystem>

namespace veldrin {

namespace {

// One fixed width shared by the file-name edit, the title edit, both pick lists and the date edit,
// so their left and right edges line up; with the left margin of 26 they take 442 of the dialog's
// fixed 468 pixels.
constexpr int kFieldWidth = 416;
constexpr int kLeftMargin = 26;

// Both pick lists of the dialog are built here, so they get the same fixed width and the same
// "(leer = Standard)" text.
QComboBox* NewPickList(const std::vector<std::string>& tags, QWidget* parent) {
    QComboBox* combo = NewTagPickList(tags, QStringLiteral("(leer = Standard)"), parent);
    combo->setFixedWidth(kFieldWidth);
    return combo;
}

// The hint is optional: a null pointer leaves the label without a tooltip. The buddy ties the
// label to the field it names.
QLabel* NewLabel(const char* text, const char* hint, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    if (hint) label->setToolTip(QString::fromUtf8(hint));
    label->setBuddy(buddy);
    return label;
}

// A current index of -1 means no item is picked, and that reads back as an empty string. So the
// caller cannot tell "nothing picked" from an empty item; both mean "use the default".
std::string ItemText(const QComboBox* combo) {
    return combo->currentIndex() >= 0 ? S(combo->currentText()) : std::string();
}

} // namespace

TFormFileOption::TFormFileOption(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Besondere Attribute für ausgewählte Datei"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The fixed size holds the two fixed-height panels, 73 + 232 = 305 pixels, and leaves 42 for
    // the button row below them.
    setFixedSize(468, 347);
    setModal(true);

    PanelFile = new QFrame(this);
    PanelFile->setFixedHeight(73);
    EditFileName = new QLineEdit(PanelFile);
    EditFileName->setFixedWidth(kFieldWidth);
    // The browse button is an action on the line edit, not a separate widget; its triggered signal
    // opens the file chooser.
    EditFileNameButton =
        AddBrowseButton(EditFileName, style()->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("Datei wählen"));
    LabelFileName = NewLabel("Dateiname", "Dateiname relativ zum lokalen Pfad", EditFileName, PanelFile);
    auto* fileLayout = new QVBoxLayout(PanelFile);
    fileLayout->setContentsMargins(kLeftMargin, 12, 8, 8);
    fileLayout->addWidget(LabelFileName);
    fileLayout->addWidget(EditFileName);
    fileLayout->addStretch();

    PanelAttribs = new QFrame(this);
    PanelAttribs->setFixedHeight(232);
    EditPageTitle = new QLineEdit(PanelAttribs);
    EditPageTitle->setPlaceholderText(QStringLiteral("(leer = aus Datei lesen)"));
    EditPageTitle->setFixedWidth(kFieldWidth);
    LabelPageTitle = NewLabel("Titel für HTML-Sitemap", "Beispielsweise für PDF-Dokumente", EditPageTitle, PanelAttribs);
    CoboxPriority = NewPickList(PriorityTags(), PanelAttribs);
    CoboxPriority->setMaxVisibleItems(12);
    LabelPriority = NewLabel("Priorität (priority)",
                             "Wenn leer, dann wird die Standard-Priorität in die Sitemap geschrieben", CoboxPriority,
                             PanelAttribs);
    CoboxChangefreq = NewPickList(ChangefreqTags(), PanelAttribs);
    LabelChangefreq = NewLabel("Intervall der Bearbeitung (changefreq)",
                               "Wenn leer, dann wird der Standard-Intervall in die Sitemap geschrieben",
                               CoboxChangefreq, PanelAttribs);
    EditLastMod = new TOptionalDateEdit(PanelAttribs);
    EditLastMod->setFixedWidth(kFieldWidth);
    LabelLastmod = NewLabel("Änderungsdatum (lastmod) ",
                            "Wenn kein Datum gewählt ist, dann wird das Dateidatum in die Sitemap geschrieben",
                            EditLastMod, PanelAttribs);
    auto* attribLayout = new QVBoxLayout(PanelAttribs);
    attribLayout->setContentsMargins(kLeftMargin, 4, 8, 4);
    attribLayout->setSpacing(2);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelPageTitle, EditPageTitle, LabelPriority, CoboxPriority,
                                                     LabelChangefreq, CoboxChangefreq, LabelLastmod, EditLastMod}) {
        attribLayout->addWidget(w);
        // Labels get no extra space, so each one stays close to its field. Each field gets 8
        // pixels after it, so with the layout spacing of 2 the gap from a field to the next label
        // is 2 + 8 + 2 = 12.
        if (qobject_cast<QLabel*>(w) == nullptr) attribLayout->addSpacing(8);
    }
    attribLayout->addStretch();

    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    // OK is the default button, so Enter in a line edit accepts the dialog. While
    // EditFileNameChange keeps OK disabled, Enter does nothing.
    BtnOk->setDefault(true);
    BtnOk->setAutoDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    // Cancel never takes the default role when it gets focus, so Enter stays with OK.
    BtnCancel->setAutoDefault(false);
    LinkLabelHelp = NewLinkLabel(QStringLiteral("Hilfeseite öffnen"),
                                 Q(std::string(ProductHomePage) + "erweiterte-einstellungen.html#besondere-attribute"),
                                 this);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(kLeftMargin, 0, 12, 8);
    buttons->setSpacing(StyleSpacing(this));   // the dialog's own layout has none to pass on
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addStretch();
    buttons->addWidget(LinkLabelHelp);

    // The outer layout has no margins or spacing of its own; the panels and the button row set all
    // the spacing.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelFile);
    layout->addWidget(PanelAttribs);
    // Any height the fixed size leaves over goes here, between the panels and the buttons.
    layout->addStretch();
    layout->addLayout(buttons);

    // The tab order runs top to bottom as the controls appear, then through the buttons to the
    // help link.
    setTabOrder(EditFileName, EditPageTitle);
    setTabOrder(EditPageTitle, CoboxPriority);
    setTabOrder(CoboxPriority, CoboxChangefreq);
    setTabOrder(CoboxChangefreq, EditLastMod);
    setTabOrder(EditLastMod, BtnOk);
    setTabOrder(BtnOk, BtnCancel);
    setTabOrder(BtnCancel, LinkLabelHelp);

    // textChanged also fires when the text is set in code, for example when the caller fills the
    // dialog or the chooser writes a name, so the OK state follows every change.
    connect(EditFileName, &QLineEdit::textChanged, this, [this] { EditFileNameChange(); });
    connect(EditFileNameButton, &QAction::triggered, this, [this] { EditFileNameRightButtonClick(); });
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(LinkLabelHelp, &QLabel::linkActivated, this, [this](const QString& link) { LinkLabelHelpLinkClick(link); });
}

// FormShow runs each time the dialog is shown, after the caller has filled the controls, so it
// checks the values of that use.
void TFormFileOption::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFormFileOption::FormShow() {
    // Flat panels on the window background (the modern look).
    for (QFrame* panel : {PanelFile, PanelAttribs}) {
        panel->setFrameShape(QFrame::NoFrame);
        panel->setAutoFillBackground(true);
        panel->setBackgroundRole(QPalette::Base);
    }
    // An entry without a date arrives as day 0; so small a day number is no date the user chose, and the
    // field stays empty instead of showing the calendar's first day.
    if (EditLastMod->DateValue() < 10) EditLastMod->Clear();
    // A fresh dialog whose name was never set never emits textChanged, so OK would stay enabled
    // with an empty name; this call sets OK from the current text.
    EditFileNameChange();
}

// Any non-empty text enables OK, even if it is only spaces.
void TFormFileOption::EditFileNameChange() { BtnOk->setEnabled(!EditFileName->text().isEmpty()); }

// When the typed name resolves under LocalPath to an existing regular file, the chooser opens in
// that file's folder with the file preselected. Otherwise it opens in the folder of its previous
// use. The chosen file goes back into the field as a name relative to LocalPath.
void TFormFileOption::EditFileNameRightButtonClick() {
    std::string full = NativeFileName(LocalPath, S(EditFileName->text()));
    std::string preset;
    std::error_code ec;
    // The error_code overload makes a failing check count as "no such file" instead of throwing.
    if (!EditFileName->text().isEmpty() && std::filesystem::is_regular_file(PathOf(full), ec)) {
        preset = full;
        FOpenDlgFolder = PathText(PathOf(full).parent_path());
    }
    std::string chosen;
    // If the user cancels, the field and the remembered folder stay unchanged.
    if (!ChooseExistingFile(this, "Datei wählen", FOpenDlgFolder, preset, chosen)) return;
    FOpenDlgFolder = PathText(PathOf(chosen).parent_path());
    EditFileName->setText(Q(RelativeFileName(LocalPath, chosen)));
}

void TFormFileOption::LinkLabelHelpLinkClick(const QString& link) { OpenDocument(S(link), true); }

// Both read through ItemText, so an empty result means no item is picked.
std::string TFormFileOption::PriorityText() const { return ItemText(CoboxPriority); }
std::string TFormFileOption::ChangefreqText() const { return ItemText(CoboxChangefreq); }

} // namespace veldrin
