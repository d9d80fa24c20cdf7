// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records of the per-file attribute table, kept in the order in which they were loaded or
// added; the view shows them sorted by file name through a proxy.
#include <QAbstractTableModel>
#include <functional>
#include <string>
#include <vector>

namespace veldrin {

struct TFileTagRecord {
    std::string FileName, Priority, Changefreq, Lastmod, PageTitle;
};

class TFileTagsModel : public QAbstractTableModel {
public:
    enum EColumn { colFileName, colPriority, colChangefreq, colLastmod, colPageTitle, ColumnCount };

    explicit TFileTagsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    const std::vector<TFileTagRecord>& Records() const { return FRecords; }
    const TFileTagRecord& Record(int index) const { return FRecords.at(static_cast<size_t>(index)); }
    void SetRecords(std::vector<TFileTagRecord> records);   // one reset bracket
    int Append(const TFileTagRecord& record);               // returns the record's index
    void Replace(int index, const TFileTagRecord& record);
    void Remove(int index);

    // Called after every edit made in the table itself.
    void SetOnEdited(std::function<void()> handler) { FOnEdited = std::move(handler); }

private:
    static std::string& Field(TFileTagRecord& record, int column);
    static const std::string& Field(const TFileTagRecord& record, int column);
    std::vector<TFileTagRecord> FRecords;
    std::function<void()> FOnEdited;
};

} // namespace veldrin
