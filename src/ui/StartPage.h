// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Start page: the six steps from choosing a project to the run. The page tidies what is typed into
// its fields; the window drives the project list, the run and the links to the other pages.
#include <QWidget>
#include <functional>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace veldrin {

class TSitemapProject;

class TStartPage : public QWidget {
public:
    // The buttons run the window's actions; `onChange` hears every edit of a project value.
    TStartPage(QAction* saveProject, QAction* execute, QAction* openDomainURL, std::function<void()> onChange);

    QLabel* LinkLabelInfo;
    QLabel* LabelProject;
    QComboBox* CoboxProject;
    QPushButton* BtnNewProject;
    QLabel* LabelLocalPath;
    QLineEdit* EditLocalPath;
    QAction* EditLocalPathButton;
    QLabel* LabelDomainURL;
    QComboBox* CoboxDomainURL;
    QPushButton* BtnTestURL;
    QLabel* LabelServerDefaultFilename;
    QComboBox* CoboxServerDefaultFilename;
    QLabel* LabelCheckURL;
    QCheckBox* CBCheckURL;
    QCheckBox* CBCreateSitemapXML;
    QLabel* LinkLabelOpenSitemapXML;
    QCheckBox* CBCreateSitemapHTML;
    QLabel* LinkLabelOpenSitemapHTML;
    QLabel* LabelExecute;
    QPushButton* BtnSaveProject;
    QPushButton* BtnExecute;
    QPushButton* BtnCancel;
    QLabel* LabelProgress;
    QProgressBar* ProgressBar;
    QFrame* BevelBottom;
    QLabel* LinkLabelEnhanced;
    QLabel* LinkLabelDocu2;
    QLabel* LabelSpecialSite;

    // Handlers, callable as the toolkit calls them.
    void EditLocalPathExit();
    void EditLocalPathRightButtonClick();
    void CoboxDomainURLExit();
    void LinkLabelShellexecuteLinkClick(const QString& link);

    // The enabling rules: `idle` while no run is going on, `projectOpen` while a project is open. True when an
    // open link came or went, and with it a line of the page.
    bool UpdateControlStates(bool idle, bool projectOpen);
    void ProjectToPage(const TSitemapProject& project);
    // Tidies the folder and the URL as leaving their fields would, then copies the values.
    void PageToProject(TSitemapProject& project);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GuessServerDefaultFilename(const std::string& folder);

    std::function<void()> FOnChange;
};

} // namespace veldrin
