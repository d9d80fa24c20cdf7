// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Dateifilter" page: the include and exclude masks and the two exclusion options.
#include <QWidget>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace veldrin {

class TSitemapProject;

class TFilterPage : public QWidget {
public:
    // `localPath` gives the site folder typed on the Start page; `onChange` hears every edit of a project value.
    TFilterPage(std::function<std::string()> localPath, std::function<void()> onChange);

    QLabel* LabelIncludeFiles;
    QPlainTextEdit* MemoIncludeFiles;
    QPushButton* BtnIncludeFiles;
    QLabel* LabelExcludeFiles;
    QPlainTextEdit* MemoExcludeFiles;
    QPushButton* BtnExcludeFiles;
    QCheckBox* CBExcludeEmptyFiles;
    QCheckBox* CBExcludeNoindexFiles;
    QLabel* LinkLabelHelpInEx;

    // Handlers, callable as the toolkit calls them.
    void BtnInExcludeFilesClick(QObject* sender);
    void MemoIncExclFilesExit(QPlainTextEdit* memo);

    // The folder in which the file chooser of the two "Neu..." buttons starts.
    const std::string& OpenDlgFileFolder() const { return FOpenDlgFileFolder; }
    void SetOpenDlgFileFolder(const std::string& folder) { FOpenDlgFileFolder = folder; }

    void ProjectToPage(const TSitemapProject& project);
    void PageToProject(TSitemapProject& project) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<std::string()> FLocalPath;
    std::function<void()> FOnChange;
    std::string FOpenDlgFileFolder;
};

} // namespace veldrin
