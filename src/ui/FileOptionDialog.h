// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modal dialog in which one file of the site gets attributes of its own. It edits only its
// controls; the caller fills them before showing it and reads them after OK.
#include <QDialog>
#include <string>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace veldrin {

class TOptionalDateEdit;

class TFormFileOption : public QDialog {
public:
    explicit TFormFileOption(QWidget* parent = nullptr);

    // The project's local folder with its trailing delimiter; names in the dialog are relative to it.
    std::string LocalPath;

    QFrame* PanelFile;
    QLabel* LabelFileName;
    QLineEdit* EditFileName;
    QAction* EditFileNameButton;
    QFrame* PanelAttribs;
    QLabel* LabelPageTitle;
    QLineEdit* EditPageTitle;
    QLabel* LabelPriority;
    QComboBox* CoboxPriority;
    QLabel* LabelChangefreq;
    QComboBox* CoboxChangefreq;
    QLabel* LabelLastmod;
    TOptionalDateEdit* EditLastMod;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;
    QLabel* LinkLabelHelp;

    // Handlers, callable as the toolkit calls them.
    void EditFileNameChange();
    void EditFileNameRightButtonClick();
    void LinkLabelHelpLinkClick(const QString& link);

    // Read-back after OK: the selected item's text, empty with no selection.
    std::string PriorityText() const;
    std::string ChangefreqText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    std::string FOpenDlgFolder;   // start folder of the file chooser's previous use
};

} // namespace veldrin
