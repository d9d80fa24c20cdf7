// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Attribute" page: the default priority and changefreq, and the table of files with attributes
// of their own with its actions New, Edit, Delete and Search.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;

namespace veldrin {

class TFileTagsModel;
class TFileTagsView;
class TFormFileOption;
class TSitemapProject;

class TAttributesPage : public QWidget {
public:
    // `localPath` gives the site folder typed on the Start page; `onChange` hears every edit of a project value.
    TAttributesPage(std::function<std::string()> localPath, std::function<void()> onChange);
    ~TAttributesPage() override;

    QLabel* LabelDefaultPriority;
    QComboBox* CoboxDefaultPriority;
    QLabel* LabelChangefreq;
    QComboBox* CoboxDefaultChangefreq;
    QLabel* LabelFileOption;
    TFileTagsModel* FileTags;     // the records, in insertion order
    TFileTagsView* tvFileTags;    // the rows, sorted by file name
    QPushButton* BtnFileOptNew;
    QPushButton* BtnFileOptEdit;
    QPushButton* BtnFileOptDelete;
    QPushButton* BtnFileOptSearch;
    QLabel* LinkLabelHelpAttr;

    QAction* ActFileOptNew;
    QAction* ActFileOptEdit;
    QAction* ActFileOptDelete;
    QAction* ActFileOptSearch;

    // Handlers, callable as the toolkit calls them.
    void TabShAttributesShow();
    void ActFileOptNewExecute();
    void ActFileOptEditExecute();
    void ActFileOptDeleteExecute();
    void ActFileOptSearchExecute();
    void ActFileOptSelectedUpdate();
    void ActFileOptNotEmptyUpdate();
    int FindFileNameRecord(const std::string& text) const;
    TFormFileOption& EnsureFileOptionDialog();

    // The last text searched for; kept in the settings file.
    const std::string& LastFileOptSearch() const { return FLastFileOptSearch; }
    void SetLastFileOptSearch(const std::string& text) { FLastFileOptSearch = text; }
    // The file-name column is fitted to its names up to half the table's visible width, taken now.
    void TakeFileNameColumnMaxWidth();

    void ProjectToPage(const TSitemapProject& project);
    void PageToProject(TSitemapProject& project) const;

private:
    void WriteFileOptionCells(int record, const TFormFileOption& dialog);

    std::function<std::string()> FLocalPath;
    std::function<void()> FOnChange;
    std::unique_ptr<TFormFileOption> FFormFileOption;
    std::string FLastFileOptSearch;
    int FFileNameColumnMaxWidth = 0;
};

} // namespace veldrin
