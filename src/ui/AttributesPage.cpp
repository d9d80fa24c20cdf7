// SPDX-License-Identifier: GPL-3.0-or-later
// The "Attribute" page: the default lists, and the table of files with attributes of their own.
#include "ui/AttributesPage.h"

#include "base/Constants.h"
#include "base/DateText.h"
#include "base/Text.h"
#include "project/SitemapProject.h"
#include "project/Vocabularies.h"
#include "shell/ApiTools.h"
#include "shell/TaskMessageDlg.h"
#include "ui/FileOptionDialog.h"
#include "ui/FileTagsModel.h"
#include "ui/FileTagsView.h"
#include "ui/FormHelpers.h"
#include "ui/OptionalDateEdit.h"
#include "ui/TagPickList.h"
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

// Both default lists share this setup: a "(leer)" entry, 12 visible rows and at least 160 pixels
// of width.
QComboBox* NewDefaultList(const std::vector<std::string>& tags, QWidget* parent) {
    QComboBox* combo = NewTagPickList(tags, QStringLiteral("(leer)"), parent);
    combo->setMaxVisibleItems(12);
    combo->setMinimumWidth(160);
    return combo;
}

// The table's cell pick lists take QStrings and get the same tags as the default lists.
QStringList Tags(const std::vector<std::string>& tags) {
    QStringList list;
    for (const std::string& tag : tags) list << Q(tag);
    return list;
}

} // namespace

// localPath is asked for the project's local folder each time the file dialog opens; onChange is
// called after every user edit on the page.
TAttributesPage::TAttributesPage(std::function<std::string()> localPath, std::function<void()> onChange)
    : FLocalPath(std::move(localPath)), FOnChange(std::move(onChange)) {
    // Using a pointer to member lets one lambda wire all four actions; each handler runs inside
    // Guarded.
    auto action = [this](const char* caption, void (TAttributesPage::*handler)()) {
        auto* act = new QAction(QString::fromUtf8(caption), this);
        connect(act, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        return act;
    };
    ActFileOptNew = action("&Neu...", &TAttributesPage::ActFileOptNewExecute);
    ActFileOptEdit = action("&Bearbeiten...", &TAttributesPage::ActFileOptEditExecute);
    ActFileOptDelete = action("&Löschen...", &TAttributesPage::ActFileOptDeleteExecute);
    ActFileOptSearch = action("&Suchen...", &TAttributesPage::ActFileOptSearchExecute);

    QWidget* page = this;
    CoboxDefaultPriority = NewDefaultList(PriorityTags(), page);
    LabelDefaultPriority = new QLabel(QStringLiteral("Standard-Priorität (&priority)"), page);
    LabelDefaultPriority->setBuddy(CoboxDefaultPriority);
    CoboxDefaultChangefreq = NewDefaultList(ChangefreqTags(), page);
    LabelChangefreq = new QLabel(QStringLiteral("Standard-Intervall der Bearbeitung (&changefreq)"), page);
    LabelChangefreq->setBuddy(CoboxDefaultChangefreq);
    FileTags = new TFileTagsModel(this);
    tvFileTags = new TFileTagsView(FileTags, page);
    // The cell editors offer the same tags as the two default lists, in the same order.
    tvFileTags->SetPickLists(Tags(PriorityTags()), Tags(ChangefreqTags()));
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

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->addWidget(LabelDefaultPriority, 0, 0);
    grid->addWidget(CoboxDefaultPriority, 0, 1, Qt::AlignLeft);
    grid->addWidget(LabelChangefreq, 1, 0);
    grid->addWidget(CoboxDefaultChangefreq, 1, 1, Qt::AlignLeft);
    // The label spans all three columns and the table spans the first two, with the buttons in the
    // third. Column 1 and row 3 stretch, so extra space goes to the table.
    grid->addWidget(LabelFileOption, 2, 0, 1, 3);
    grid->addWidget(tvFileTags, 3, 0, 1, 2);
    grid->addLayout(buttons, 3, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);

    // Filling the lists above was no edit of a project value: connected only now.
    for (QComboBox* combo : {CoboxDefaultPriority, CoboxDefaultChangefreq})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { FOnChange(); });
    // Edits made in the model's cells and edits made in the view's editor both mark the project
    // changed.
    FileTags->SetOnEdited([this] { FOnChange(); });
    tvFileTags->SetOnEditChanged([this] { FOnChange(); });
    connect(LinkLabelHelpAttr, &QLabel::linkActivated, this, [](const QString& l) { OpenDocument(S(l), true); });
}

TAttributesPage::~TAttributesPage() = default;

// Copies the project's file options into records in their stored order, then sizes the columns
// using the width cap taken by TakeFileNameColumnMaxWidth.
void TAttributesPage::ProjectToPage(const TSitemapProject& p) {
    SelectTag(CoboxDefaultPriority, p.DefaultPriority());
    SelectTag(CoboxDefaultChangefreq, p.DefaultChangefreq());
    std::vector<TFileTagRecord> records;
    records.reserve(static_cast<size_t>(p.FileOptions().Count()));
    for (int i = 0; i < p.FileOptions().Count(); ++i) {
        const TFileOption& o = p.FileOptions().Get(i);
        records.push_back({o.FileName, o.Priority, o.Changefreq, o.Lastmod, o.PageTitle});
    }
    FileTags->SetRecords(std::move(records));
    tvFileTags->FitColumns(FFileNameColumnMaxWidth);
}

// Only adds records; entries already in p.FileOptions() are not removed here.
void TAttributesPage::PageToProject(TSitemapProject& p) const {
    p.SetDefaultPriority(S(CoboxDefaultPriority->currentText()));
    p.SetDefaultChangefreq(S(CoboxDefaultChangefreq->currentText()));
    // Record order, not the displayed order.
    for (const TFileTagRecord& r : FileTags->Records())
        p.FileOptions().Add(r.FileName, r.Priority, r.Changefreq, r.Lastmod, r.PageTitle);
}

// Half of the table's visible width, for example 400 for an 800-pixel viewport; it affects only
// column fitting done after this call.
void TAttributesPage::TakeFileNameColumnMaxWidth() { FFileNameColumnMaxWidth = tvFileTags->viewport()->width() / 2; }

void TAttributesPage::TabShAttributesShow() {
    // The table has no band headers and no fixed band: the file-name column scrolls with the others.
    tvFileTags->horizontalHeader()->setVisible(true);
}

// The dialog is built once, parented to the top-level window, and reused, so every caller sets all
// its fields before exec.
TFormFileOption& TAttributesPage::EnsureFileOptionDialog() {
    if (!FFormFileOption) FFormFileOption = std::make_unique<TFormFileOption>(window());
    return *FFormFileOption;
}

// Returns a record index, not a row, walking the rows in displayed order; the name comparison
// ignores case, and no match gives -1.
int TAttributesPage::FindFileNameRecord(const std::string& text) const {
    for (int row = 0; row < tvFileTags->DisplayedRowCount(); ++row) {
        int record = tvFileTags->RecordAtRow(row);
        if (SameTextIgnoreCase(FileTags->Record(record).FileName, text)) return record;
    }
    return -1;
}

// A negative record appends a new one, any other replaces it in place. The date is stored as text,
// and the written record gets the focus.
void TAttributesPage::WriteFileOptionCells(int record, const TFormFileOption& dialog) {
    TFileTagRecord cells{S(dialog.EditFileName->text()), dialog.PriorityText(), dialog.ChangefreqText(),
                         DateToDateText(dialog.EditLastMod->DateValue()), S(dialog.EditPageTitle->text())};
    if (record < 0)
        record = FileTags->Append(cells);
    else
        FileTags->Replace(record, cells);
    tvFileTags->FocusRecord(record);
    FOnChange();
}

// Presets the dialog with the page's defaults by index, which works because the dialog's lists and
// the page's lists are built from the same tags.
void TAttributesPage::ActFileOptNewExecute() {
    TFormFileOption& dialog = EnsureFileOptionDialog();
    dialog.LocalPath = FLocalPath();
    dialog.EditFileName->clear();
    dialog.EditPageTitle->clear();
    dialog.CoboxPriority->setCurrentIndex(CoboxDefaultPriority->currentIndex());
    dialog.CoboxChangefreq->setCurrentIndex(CoboxDefaultChangefreq->currentIndex());
    dialog.EditLastMod->Clear();
    if (dialog.exec() != QDialog::Accepted) return;
    // While the name is taken (also with other case, "Index.html" for "index.html"), Yes
    // overwrites the existing record, No reopens the dialog, and cancel ends without a change.
    while (FindFileNameRecord(S(dialog.EditFileName->text())) >= 0) {
        int answer = TaskMessageDlgPlain(fmt::format("\"{}\" ist bereits vorhanden. Mit neuen Attributen überschreiben?",
                                                     S(dialog.EditFileName->text())),
                                         TMsgDlgType::mtConfirmation, mbYes | mbNo, mbYes);
        if (answer == mrYes) break;
        if (dialog.exec() != QDialog::Accepted) return;
    }
    // The lookup is repeated because the name may have changed in a reopened dialog; -1 here
    // appends a new record.
    WriteFileOptionCells(FindFileNameRecord(S(dialog.EditFileName->text())), dialog);
}

// Loads the focused record into the dialog and writes the result back into that same record.
void TAttributesPage::ActFileOptEditExecute() {
    const int record = tvFileTags->FocusedRecord();
    if (record < 0) return;
    TFormFileOption& dialog = EnsureFileOptionDialog();
    dialog.LocalPath = FLocalPath();
    const TFileTagRecord row = FileTags->Record(record);
    dialog.EditFileName->setText(Q(row.FileName));
    SelectTag(dialog.CoboxPriority, row.Priority);
    SelectTag(dialog.CoboxChangefreq, row.Changefreq);
    dialog.EditLastMod->SetDateValue(DateTextToDate(row.Lastmod));
    dialog.EditPageTitle->setText(Q(row.PageTitle));
    if (dialog.exec() != QDialog::Accepted) return;
    WriteFileOptionCells(record, dialog);
}

void TAttributesPage::ActFileOptDeleteExecute() {
    const int record = tvFileTags->FocusedRecord();
    if (record < 0) return;
    // The record goes away only after ConfirmDelete returns true.
    if (!ConfirmDelete(FileTags->Record(record).FileName)) return;
    FileTags->Remove(record);
    FOnChange();
}

// Starts at the focused row, or row 0 without one, and wraps. With 5 rows and start 3 the order is
// 3, 4, 0, 1, 2. The focused row is tested first, and the match is a case-sensitive substring.
void TAttributesPage::ActFileOptSearchExecute() {
    const int rows = tvFileTags->DisplayedRowCount();
    if (rows == 0) return;
    const int start = std::max(tvFileTags->FocusedRow(), 0);
    std::string text = FLastFileOptSearch;
    // Cancelling ends silently; the text entered becomes the preset for the next search.
    if (!InputQuery(this, "Suchen", "Dateiname enthält", text)) return;
    FLastFileOptSearch = text;
    if (!text.empty()) {
        for (int step = 0; step < rows; ++step) {
            const int row = (start + step) % rows;
            const int record = tvFileTags->RecordAtRow(row);
            if (FileTags->Record(record).FileName.find(text) == std::string::npos) continue;
            tvFileTags->FocusRecord(record);
            return;
        }
    }
    // Reached for an empty search text as well as when no row matches.
    TaskMessageDlgTitled("Nicht gefunden", fmt::format("Es wurde keine Datei gefunden, die \"{}\" enthält.", text),
                         TMsgDlgType::mtInformation, mbOK, mbOK);
}

// Edit and Delete need a focused record; SetEnabledIfChanged sets the enabled state only when it
// differs.
void TAttributesPage::ActFileOptSelectedUpdate() {
    const bool focused = tvFileTags->FocusedRecord() >= 0;
    SetEnabledIfChanged(ActFileOptEdit, focused);
    SetEnabledIfChanged(ActFileOptDelete, focused);
}

// Searching needs at least one row in the model.
void TAttributesPage::ActFileOptNotEmptyUpdate() { SetEnabledIfChanged(ActFileOptSearch, FileTags->rowCount() > 0); }

} // namespace veldrin
