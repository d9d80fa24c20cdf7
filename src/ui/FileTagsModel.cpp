// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FileTagsModel.h"

#include "ui/FormHelpers.h"

namespace veldrin {

TFileTagsModel::TFileTagsModel(QObject* parent) : QAbstractTableModel(parent) {}

int TFileTagsModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent has no rows below it.
    return parent.isValid() ? 0 : static_cast<int>(FRecords.size());
}

int TFileTagsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

// Maps a column to its record member. Any column outside the four attribute columns falls back to
// FileName; for example, column 7 yields the file name.
std::string& TFileTagsModel::Field(TFileTagRecord& record, int column) {
    switch (column) {
    case colPriority: return record.Priority;
    case colChangefreq: return record.Changefreq;
    case colLastmod: return record.Lastmod;
    case colPageTitle: return record.PageTitle;
    default: return record.FileName;
    }
}

// The const overload reuses the one switch through const_cast and only hands out a const
// reference, so nothing is written through it.
const std::string& TFileTagsModel::Field(const TFileTagRecord& record, int column) {
    return Field(const_cast<TFileTagRecord&>(record), column);
}

QVariant TFileTagsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    // Display, edit and tooltip all return the same text, so hovering over a cut-off cell shows
    // its full value.
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
        return Q(Field(FRecords[static_cast<size_t>(index.row())], index.column()));
    return {};
}

QVariant TFileTagsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    // The captions are in the same order as EColumn. Sections outside 0..ColumnCount-1 get no
    // caption.
    static const char* const kCaptions[] = {"Dateiname", "priority", "changefreq", "lastmod", "Titel"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(kCaptions[section]) : QVariant();
}

Qt::ItemFlags TFileTagsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The file name changes only through the attribute dialog.
    if (index.column() != colFileName) flags |= Qt::ItemIsEditable;
    return flags;
}

bool TFileTagsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The file-name column is refused here as well as in flags, so no delegate or code path can
    // write it through the table.
    if (role != Qt::EditRole || !index.isValid() || index.column() == colFileName) return false;
    std::string& field = Field(FRecords[static_cast<size_t>(index.row())], index.column());
    std::string text = S(value.toString());
    // Committing the text the cell already holds still counts as success, but emits no signal and
    // does not call FOnEdited, so an unchanged edit does not mark the project as changed.
    if (field == text) return true;
    field = std::move(text);
    emit dataChanged(index, index);
    if (FOnEdited) FOnEdited();
    return true;
}

void TFileTagsModel::SetRecords(std::vector<TFileTagRecord> records) {
    // A reset makes attached views and the sorting proxy drop their old rows and selection and
    // re-read everything.
    beginResetModel();
    FRecords = std::move(records);
    endResetModel();
}

int TFileTagsModel::Append(const TFileTagRecord& record) {
    // The new record's index is the old size. For example, with 3 records the new one is index 3.
    // That is its place in insertion order, not its displayed row.
    int row = rowCount();
    beginInsertRows({}, row, row);
    FRecords.push_back(record);
    endInsertRows();
    return row;
}

void TFileTagsModel::Replace(int index, const TFileTagRecord& record) {
    // at() throws for an index out of range. dataChanged covers all columns, so a changed file
    // name also reaches the sorting proxy.
    FRecords.at(static_cast<size_t>(index)) = record;
    emit dataChanged(this->index(index, 0), this->index(index, ColumnCount - 1));
}

void TFileTagsModel::Remove(int index) {
    // Every record after the removed one moves down by one index, so any record index held
    // elsewhere must be re-read.
    beginRemoveRows({}, index, index);
    FRecords.erase(FRecords.begin() + index);
    endRemoveRows();
}

} // namespace veldrin
