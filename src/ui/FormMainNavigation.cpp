// SPDX-License-Identifier: GPL-3.0-or-later
// The window's navigation: the switch that shows or hides the page tabs, the pages that can be reached,
// the links between the pages; and what the window does with edits and the Start page's URL action.
#include "base/Text.h"
#include "project/SitemapProject.h"
#include "shell/ApiTools.h"
#include "ui/AttributesPage.h"
#include "ui/FormHelpers.h"
#include "ui/FormMain.h"
#include "ui/InfoPage.h"
#include "ui/StartPage.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

namespace veldrin {

void TFormMain::ShowEnhancedOptions(bool show) {
    FEnhancedShown = show;
    SetLink(TabShStart->LinkLabelEnhanced,
            show ? QStringLiteral("Weitere Optionen ausblenden") : QStringLiteral("Weitere Optionen einblenden"),
            QStringLiteral("enhanced"));
    PageControl->tabBar()->setVisible(show);
    SetVisibleIfChanged(TabShAbout->LinkLabelStart, !show);
    SetVisibleIfChanged(TabShStart->LinkLabelInfo, !show);
    if (!show) PageChanged(PageControl->currentIndex());
    if (isVisible()) UpdateMinimumSize();
    update();
}

void TFormMain::PageChanged(int index) {
    // With the tabs hidden only Start and Info can be reached, also through Ctrl+Tab.
    const QWidget* page = PageControl->widget(index);
    if (!FEnhancedShown && page != TabShStart && page != TabShAbout) {
        PageControl->setCurrentIndex(FLastAllowedPage);
        return;
    }
    FLastAllowedPage = index;
    if (page == TabShAttributes) TabShAttributes->TabShAttributesShow();
}

void TFormMain::LinkLabelEnhancedLinkClick() { ShowEnhancedOptions(!FEnhancedShown); }

void TFormMain::LinkLabelInfoLinkClick() { PageControl->setCurrentWidget(TabShAbout); }

void TFormMain::LinkLabelStartLinkClick() { PageControl->setCurrentWidget(TabShStart); }

void TFormMain::ProjectOptionChange() { FProjectModified = true; }

void TFormMain::CoboxServerDefaultFilenameSelect(int index) {
    QComboBox* box = TabShStart->CoboxServerDefaultFilename;
    // Leaving the box, or opening its list, makes the box select the item that its typed text names; that
    // happens while the focus is already elsewhere and is no pick of the user's.
    if (!box->hasFocus()) return;
    // Picking the value that the project holds already changes nothing.
    if (FProject && S(box->itemText(index)) == FProject->ServerDefaultFilename()) return;
    ProjectOptionChange();
}

void TFormMain::ActOpenDomainURLExecute() { OpenDocument(S(TabShStart->CoboxDomainURL->currentText()), true); }

void TFormMain::ActOpenDomainURLUpdate() {
    SetEnabledIfChanged(ActOpenDomainURL, !TabShStart->CoboxDomainURL->currentText().isEmpty());
}

} // namespace veldrin
