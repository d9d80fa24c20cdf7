// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-file attribute table: rows sorted by file name (locale-aware), pick lists in the
// priority and changefreq columns, alternate row colour, vertical lines only, and a text when empty.
#include <QStringList>
#include <QTableView>

#include <functional>

class QSortFilterProxyModel;

namespace veldrin {

class TFileTagsModel;

class TFileTagsView : public QTableView {
public:
    TFileTagsView(TFileTagsModel* model, QWidget* parent = nullptr);

    TFileTagsModel* Records() const { return FModel; }
    void SetPickLists(const QStringList& priorities, const QStringList& changefreqs);
    // Called on every change in a cell editor.
    void SetOnEditChanged(std::function<void()> handler);

    int DisplayedRowCount() const;
    int RecordAtRow(int row) const;          // record index of a displayed row
    int RowOfRecord(int record) const;       // displayed row of a record, -1 if none
    int FocusedRecord() const;               // -1 when no row is focused
    int FocusedRow() const;
    void FocusRecord(int record);            // focuses and selects it
    // Columns sized to their contents, the file-name column to at most this width. A table not on
    // screen has no width yet: it fits itself when it is shown, to at most half its width then.
    // Added and changed rows fit the columns again, to the width given last.
    void FitColumns(int fileNameMaxWidth);

    static QString EmptyText();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TFileTagsModel* FModel;
    QSortFilterProxyModel* FProxy;
    class TDelegate;
    TDelegate* FDelegate;
    bool FFitPending = false;
    int FFileNameMaxWidth = 0;
};

} // namespace veldrin
