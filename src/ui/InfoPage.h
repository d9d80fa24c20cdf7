// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Info" page: version, icon, description, help and update links, the maker's notice and imprint.
#include <QWidget>
#include <string>

class QLabel;
class QPlainTextEdit;

namespace veldrin {

class TInfoPage : public QWidget {
public:
    TInfoPage();

    QLabel* ImageApplIcon;
    QLabel* LabelApplInfo;
    QLabel* LinkLabelMaker;
    QLabel* LabelLicense;
    QLabel* LinkLabelStart;
    QPlainTextEdit* MemoDescription;
    QLabel* LinkLabelDocu;
    QLabel* LinkLabelUpdate;
    QLabel* ImageMakerLogo;
    QLabel* LabelLegalInfoHeader;
    QLabel* LinkLabelLegalInfo;

    // The update link asks for this program's and the system's versions; the imprint as links can show it.
    void PrepareInfoPage(const std::string& applVersion, const std::string& winVersion);
    // The version line and the program's icon.
    void ShowApplInfo(const std::string& applVersion);
    void OpenWebsiteFromHintClick(QWidget* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace veldrin
