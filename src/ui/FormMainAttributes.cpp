// The "Attribute" page: default priority and changefreq, and the table of files with attributes
// of their own with its actions New, Edit, Delete and Search.
#include "base/Constants.h"
#include "base/DateText.h"
#include "base/Text.h"
#include "shell/TaskMessageDlg.h"
#include "ui/FileOptionDialog.h"
#include "ui/FileTagsModel.h"
#include "ui/FileTagsView.h"
#include "ui/FormHelpers.h"
#include "ui/FormMain.h"
#include "ui/OptionalDateEdit.h"
#include "ui/UiDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <fmt/format.h>

namespace veldrin {

namespace {

// The list is not editable, so only its entries can be chosen. The placeholder shows whenever no
// entry is selected, that is at index -1.
QComboBox* NewDefaultList(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    combo->setMaxVisibleItems(12);
    combo->setPlaceholderText(QStringLiteral("(leer)"));
    combo->setMinimumWidth(160);
    return combo;
}

} // namespace

// Each label is the buddy of its control, so its underlined letter moves focus there. The buttons
// take their captions and enabled state from the actions, so the idle-time action updates also
// enable the buttons.
void TFormMain::CreateAttributesPage() {
    QWidget* page = TabShAttributes;
    CoboxDefaultPriority = NewDefaultList(page);
    LabelDefaultPriority = new QLabel(QStringLiteral("Standard-Priorität (&priority)"), page);
    LabelDefaultPriority->setBuddy(CoboxDefaultPriority);
    CoboxDefaultChangefreq = NewDefaultList(page);
    LabelChangefreq = new QLabel(QStringLiteral("Standard-Intervall der Bearbeitung (&changefreq)"), page);
    LabelChangefreq->setBuddy(CoboxDefaultChangefreq);
    FileTags = new TFileTagsModel(this);
    tvFileTags = new TFileTagsView(FileTags, page);
    LabelFileOption = new QLabel(QStringLiteral("Besondere Attribute für einzelne &Dateien"), page);
    LabelFileOption->setBuddy(tvFileTags);
    BtnFileOptNew = new QPushButton(page);
    BindButtonToAction(BtnFileOptNew, ActFileOptNew);
    BtnFileOptEdit = new QPushButton(page);
    BindButtonToAction(BtnFileOptEdit, ActFileOptEdit);
    BtnFileOptDelete = new QPushButton(page);
    BindButtonToAction(BtnFileOptDelete, ActFileOptDelete);
    BtnFileOptSearch = new QPushButton(page);
    BindButtonToAction(BtnFileOptSearch, ActFileOptSearch);
    LinkLabelHelpAttr = NewLinkLabel(QStringLiteral("Hilfeseite öffnen"),
                                     Q(std::string(ProductHomePage) + "erweiterte-einstellungen.html"), page);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BtnFileOptNew);
    buttons->addWidget(BtnFileOptEdit);
    buttons->addWidget(BtnFileOptDelete);
    buttons->addSpacing(16);
    buttons->addWidget(BtnFileOptSearch);
    buttons->addSpacing(8);
    buttons->addWidget(LinkLabelHelpAttr);
    buttons->addStretch();

    // The table spans columns 0 and 1, with the buttons in column 2. Column 1 and row 3 take all
    // extra space, so the table grows with the window.
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->addWidget(LabelDefaultPriority, 0, 0);
    grid->addWidget(CoboxDefaultPriority, 0, 1, Qt::AlignLeft);
    grid->addWidget(LabelChangefreq, 1, 0);
    grid->addWidget(CoboxDefaultChangefreq, 1, 1, Qt::AlignLeft);
    grid->addWidget(LabelFileOption, 2, 0, 1, 3);
    grid->addWidget(tvFileTags, 3, 0, 1, 2);
    grid->addLayout(buttons, 3, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);

    // A changed default is an edit of the project like any other.
    for (QComboBox* combo : {CoboxDefaultPriority, CoboxDefaultChangefreq})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { ProjectOptionChange(); });
    // Changes made in the model and in the view's cell editors are both reported, so each edit
    // path marks the project.
    FileTags->SetOnEdited([this] { ProjectOptionChange(); });
    tvFileTags->SetOnEditChanged([this] { ProjectOptionChange(); });
    connect(LinkLabelHelpAttr, &QLabel::linkActivated, this, [this](const QString& l) { LinkLabelURLLinkClick(l); });
}

void TFormMain::TabShAttributesShow() {
    // The table has no band headers and no fixed band: the file-name column scrolls with the others.
    tvFileTags->horizontalHeader()->setVisible(true);
}

// The dialog is built at its first use and reused by every later New and Edit.
TFormFileOption& TFormMain::EnsureFileOptionDialog() {
    if (!FFormFileOption) FFormFileOption = std::make_unique<TFormFileOption>(this);
    return *FFormFileOption;
}

// Only displayed rows are searched, and the match ignores case, so "Index.html" finds
// "index.html". The result is the record number from RecordAtRow, not the row; -1 when nothing
// matches.
int TFormMain::FindFileNameRecord(const std::string& text) const {
    for (int row = 0; row < tvFileTags->DisplayedRowCount(); ++row) {
        int record = tvFileTags->RecordAtRow(row);
        if (SameTextIgnoreCase(FileTags->Record(record).FileName, text)) return record;
    }
    return -1;
}

// A negative record appends a new entry, any other replaces that record. The new or changed record
// then gets the focus, and the project counts as modified.
void TFormMain::WriteFileOptionCells(int record, const TFormFileOption& dialog) {
    TFileTagRecord cells{S(dialog.EditFileName->text()), dialog.PriorityText(), dialog.ChangefreqText(),
                         DateToDateText(dialog.EditLastMod->DateValue()), S(dialog.EditPageTitle->text())};
    if (record < 0)
        record = FileTags->Append(cells);
    else
        FileTags->Replace(record, cells);
    tvFileTags->FocusRecord(record);
    FProjectModified = true;
}

void TFormMain::ActFileOptNewExecute() {
    TFormFileOption& dialog = EnsureFileOptionDialog();
    dialog.LocalPath = S(EditLocalPath->text());
    dialog.EditFileName->clear();
    dialog.EditPageTitle->clear();
    // The page's index is copied as it is, so the dialog's lists must hold the same entries in the
    // same order.
    dialog.CoboxPriority->setCurrentIndex(CoboxDefaultPriority->currentIndex());
    dialog.CoboxChangefreq->setCurrentIndex(CoboxDefaultChangefreq->currentIndex());
    dialog.EditLastMod->Clear();
    if (dialog.exec() != QDialog::Accepted) return;
    // A name already in the table asks whether to overwrite it. No reopens the dialog with the
    // typed values for another name, and a cancel there drops the entry.
    while (FindFileNameRecord(S(dialog.EditFileName->text())) >= 0) {
        int answer = TaskMessageDlgPlain(fmt::format("\"{}\" ist bereits vorhanden. Mit neuen Attributen überschreiben?",
                                                     S(dialog.EditFileName->text())),
                                         TMsgDlgType::mtConfirmation, mbYes | mbNo, mbYes);
        if (answer == mrYes) break;
        if (dialog.exec() != QDialog::Accepted) return;
    }
    // The search runs again: after a confirmed overwrite it finds the existing record, which is
    // replaced, and a new name gives -1, which appends.
    WriteFileOptionCells(FindFileNameRecord(S(dialog.EditFileName->text())), dialog);
}

void TFormMain::ActFileOptEditExecute() {
    const int record = tvFileTags->FocusedRecord();
    if (record < 0) return;
    TFormFileOption& dialog = EnsureFileOptionDialog();
    dialog.LocalPath = S(EditLocalPath->text());
    const TFileTagRecord row = FileTags->Record(record);
    dialog.EditFileName->setText(Q(row.FileName));
    // A stored value missing from the list makes findText return -1, and the list then shows its
    // placeholder.
    dialog.CoboxPriority->setCurrentIndex(dialog.CoboxPriority->findText(Q(row.Priority), Qt::MatchExactly));
    dialog.CoboxChangefreq->setCurrentIndex(dialog.CoboxChangefreq->findText(Q(row.Changefreq), Qt::MatchExactly));
    dialog.EditLastMod->SetDateValue(DateTextToDate(row.Lastmod));
    dialog.EditPageTitle->setText(Q(row.PageTitle));
    if (dialog.exec() != QDialog::Accepted) return;
    WriteFileOptionCells(record, dialog);
}

void TFormMain::ActFileOptDeleteExecute() {
    const int record = tvFileTags->FocusedRecord();
    if (record < 0) return;
    if (!ConfirmDelete(FileTags->Record(record).FileName)) return;
    FileTags->Remove(record);
    FProjectModified = true;
}

void TFormMain::ActFileOptSearchExecute() {
    const int rows = tvFileTags->DisplayedRowCount();
    if (rows == 0) return;
    // With no focused row, FocusedRow gives a negative value and the search starts at row 0.
    const int start = std::max(tvFileTags->FocusedRow(), 0);
    std::string text = FLastFileOptSearch;
    // A cancelled query keeps the previous search text.
    if (!InputQuery(this, "Suchen", "Dateiname enthält", text)) return;
    FLastFileOptSearch = text;
    if (!text.empty()) {
        // The search starts at the focused row itself and wraps: with 5 rows and a start of 3 it
        // checks rows 3, 4, 0, 1, 2.
        for (int step = 0; step < rows; ++step) {
            const int row = (start + step) % rows;
            const int record = tvFileTags->RecordAtRow(row);
            // std::string::find matches case-sensitively, unlike FindFileNameRecord.
            if (FileTags->Record(record).FileName.find(text) == std::string::npos) continue;
            tvFileTags->FocusRecord(record);
            return;
        }
    }
    // An empty search text also ends here, with the not-found message.
    TaskMessageDlgTitled("Nicht gefunden", fmt::format("Es wurde keine Datei gefunden, die \"{}\" enthält.", text),
                         TMsgDlgType::mtInformation, mbOK, mbOK);
}

// Edit and Delete need a focused record. This runs from ApplicationIdle, so it follows every
// change of focus.
void TFormMain::ActFileOptSelectedUpdate() {
    const bool focused = tvFileTags->FocusedRecord() >= 0;
    SetEnabledIfChanged(ActFileOptEdit, focused);
    SetEnabledIfChanged(ActFileOptDelete, focused);
}

void TFormMain::ActFileOptNotEmptyUpdate() { SetEnabledIfChanged(ActFileOptSearch, FileTags->rowCount() > 0); }

} // namespace veldrin
