// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FileTagsView.h"

#include "ui/FileTagsModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

namespace veldrin {

// Pick lists for the two vocabulary columns, plain line edits elsewhere; reports every editor change
// and draws the vertical cell lines.
class TFileTagsView::TDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // These lists are filled through SetPickLists. If they are still empty, the pick-list columns
    // get an empty combo box.
    QStringList Priorities, Changefreqs;
    std::function<void()> OnEditChanged;

    // Columns without a pick list get the standard editor; if that is a line edit, each keystroke
    // is reported through textEdited, which fires only for user input. The priority and changefreq
    // columns get a non-editable combo box, so only list items can be chosen there.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QStringList* items = PickList(index.column());
        if (!items) {
            QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
            if (auto* line = qobject_cast<QLineEdit*>(editor))
                connect(line, &QLineEdit::textEdited, this, [this] { if (OnEditChanged) OnEditChanged(); });
            return editor;
        }
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->setMaxVisibleItems(12);
        combo->addItems(*items);
        // A pick is committed at once, so the change counts right away.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            // createEditor is const but commitData is a non-const signal; the cast only lets the
            // signal be sent.
            auto* self = const_cast<TDelegate*>(this);
            // commitData makes the view call setModelData at once, so the pick reaches the model
            // before the editor closes.
            emit self->commitData(combo);
            if (OnEditChanged) OnEditChanged();
        });
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // With an exact match only, a cell value that is not in the list gives index -1, and
            // the combo box shows no item.
            combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // With no item picked nothing is written, so a cell whose value is not in the list
            // keeps it unless the user picks an item.
            if (combo->currentIndex() >= 0) model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    // The grid is switched off, so each cell draws only its right edge; this gives vertical lines
    // between columns and no horizontal ones.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }

private:
    const QStringList* PickList(int column) const {
        if (column == TFileTagsModel::colPriority) return &Priorities;
        if (column == TFileTagsModel::colChangefreq) return &Changefreqs;
        return nullptr;
    }
};

TFileTagsView::TFileTagsView(TFileTagsModel* model, QWidget* parent)
    : QTableView(parent), FModel(model), FProxy(new QSortFilterProxyModel(this)), FDelegate(new TDelegate(this)) {
    FProxy->setSourceModel(model);
    FProxy->setSortLocaleAware(true);
    FProxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    // With dynamic sorting, a row that is added, or whose file name changes, moves to its sorted
    // place at once.
    FProxy->setDynamicSortFilter(true);
    FProxy->sort(TFileTagsModel::colFileName, Qt::AscendingOrder);
    setModel(FProxy);
    setItemDelegate(FDelegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setShowGrid(false);
    setAlternatingRowColors(true);
    QPalette colours = palette();
    colours.setColor(QPalette::AlternateBase, QColor(255, 248, 220));
    setPalette(colours);
    // Header sorting is off, and header clicks are off below, so the user cannot change the
    // proxy's sort by file name.
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->hide();
    // Each row is the font height plus 8 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // A new or edited row may hold a longer text than the columns were fitted to.
    auto refit = [this] { FitColumns(FFileNameMaxWidth); };
    // The refit listens to the source model, so it runs for inserts and replacements made in code
    // as well as for edits in the table.
    connect(FModel, &QAbstractItemModel::rowsInserted, this, refit);
    connect(FModel, &QAbstractItemModel::dataChanged, this, refit);
}

void TFileTagsView::SetPickLists(const QStringList& priorities, const QStringList& changefreqs) {
    FDelegate->Priorities = priorities;
    FDelegate->Changefreqs = changefreqs;
}

void TFileTagsView::SetOnEditChanged(std::function<void()> handler) { FDelegate->OnEditChanged = std::move(handler); }

// No filter is set on the proxy, so this equals the number of records.
int TFileTagsView::DisplayedRowCount() const { return FProxy->rowCount(); }

// Example: records 0 = "b.html" and 1 = "a.html" are shown as a.html, b.html, so row 0 maps to
// record 1. Rows out of range give -1.
int TFileTagsView::RecordAtRow(int row) const {
    if (row < 0 || row >= FProxy->rowCount()) return -1;
    return FProxy->mapToSource(FProxy->index(row, 0)).row();
}

int TFileTagsView::RowOfRecord(int record) const {
    if (record < 0 || record >= FModel->rowCount()) return -1;
    return FProxy->mapFromSource(FModel->index(record, 0)).row();
}

// The row is in proxy coordinates, that is, the sorted display order.
int TFileTagsView::FocusedRow() const {
    QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

int TFileTagsView::FocusedRecord() const { return RecordAtRow(FocusedRow()); }

// An unknown record index is ignored. Otherwise the whole row is selected alone, made current and
// scrolled into view.
void TFileTagsView::FocusRecord(int record) {
    int row = RowOfRecord(record);
    if (row < 0) return;
    QModelIndex index = FProxy->index(row, 0);
    setCurrentIndex(index);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void TFileTagsView::FitColumns(int fileNameMaxWidth) {
    // The width is stored even while hidden, so later refits triggered by the model use the width
    // given last.
    FFileNameMaxWidth = fileNameMaxWidth;
    if (!isVisible()) {
        FFitPending = true;
        return;
    }
    FFitPending = false;
    resizeColumnsToContents();
    // Example: the names need 600 pixels and the limit is 300, so the column is set to 300. A
    // limit of 0 leaves the content width.
    if (fileNameMaxWidth > 0 && columnWidth(TFileTagsModel::colFileName) > fileNameMaxWidth)
        setColumnWidth(TFileTagsModel::colFileName, fileNameMaxWidth);
}

void TFileTagsView::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    // The pending fit uses half the width visible now; for example, a viewport of 800 gives at
    // most 400. FitColumns also stores this value for later refits.
    if (FFitPending) FitColumns(viewport()->width() / 2);
}

QString TFileTagsView::EmptyText() { return QStringLiteral("<Liste der Dateien mit besonderen Attributen>"); }

void TFileTagsView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // The empty-table text is drawn over the base paint only when no rows are shown.
    if (FProxy->rowCount() > 0) return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignTop, EmptyText());
}

} // namespace veldrin
