// The "Optionen" and "Notizen" pages, and the switch that shows or hides the page tabs.
#include "generation/notice/IndexNow.h"
#include "ui/FormHelpers.h"
#include "ui/FormMain.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace veldrin {

// Builds the Options and Notes pages. Every check box and the note memo report edits only by
// setting the project's modified flag through ProjectOptionChange; the IndexNow box also makes the
// site key the first time it is turned on.
void TFormMain::CreateOptionsPages() {
    CBDateInHTML = new QCheckBox(QStringLiteral("Änderungsdatum in sitemap.html aufnehmen"), TabShOptions);
    CBDateInHTML->setToolTip(QStringLiteral("Vor jedem Seitenlink wird das Änderungsdatum eingefügt."));
    CBDateInHtmlUseMeta =
        new QCheckBox(QStringLiteral("Wenn vorhanden, meta-date für sitemap.html verwenden (yyyy-mm-dd)"), TabShOptions);
    CBDateInHtmlUseMeta->setToolTip(QStringLiteral("Statt Dateidatum Meta-Tag \"date\" aus der HTML-Datei lesen"));
    CBDateInHtmlUseMeta->setEnabled(false);
    CBCleanUrls = new QCheckBox(QStringLiteral("URLs ohne .html"), TabShOptions);
    CBCleanUrls->setToolTip(QStringLiteral("Für Server, die eine Seite a/b.html auch unter a/b ausliefern: "
                                           "Sitemaps und URL-Prüfung verwenden die Adresse ohne .html."));
    CBGitDates = new QCheckBox(QStringLiteral("Änderungsdatum aus dem Git-Verlauf nehmen"), TabShOptions);
    CBGitDates->setToolTip(QStringLiteral("Liegt das lokale Verzeichnis in einem Git-Arbeitsverzeichnis, erhält jede "
                                          "unveränderte, eingecheckte Datei das Datum ihres letzten Commits."));
    CBIndexNow = new QCheckBox(QStringLiteral("Geänderte URLs nach dem Durchlauf per IndexNow melden"), TabShOptions);
    CBIndexNow->setToolTip(QStringLiteral("Neue, geänderte und entfernte URLs gehen an IndexNow; die Schlüsseldatei "
                                          "wird ins lokale Verzeichnis geschrieben und mit der Seite hochgeladen."));
    CBRobotsTxt = new QCheckBox(QStringLiteral("Zeile \"Sitemap:\" in robots.txt eintragen"), TabShOptions);
    CBRobotsTxt->setToolTip(QStringLiteral("robots.txt im lokalen Verzeichnis erhält genau eine Zeile mit der URL der "
                                           "sitemap.xml; alles andere darin bleibt, wie es ist."));
    auto* options = new QVBoxLayout(TabShOptions);
    options->setContentsMargins(12, 12, 12, 12);
    options->addWidget(CBDateInHTML);
    options->addWidget(CBDateInHtmlUseMeta);
    options->addSpacing(8);
    options->addWidget(CBCleanUrls);
    options->addSpacing(8);
    options->addWidget(CBGitDates);
    options->addWidget(CBIndexNow);
    options->addWidget(CBRobotsTxt);
    options->addStretch();
    // One loop covers all six boxes, so a box added to the page must also be added to this list to
    // mark the project as changed.
    for (QCheckBox* box : {CBDateInHTML, CBDateInHtmlUseMeta, CBCleanUrls, CBGitDates, CBIndexNow, CBRobotsTxt})
        connect(box, &QCheckBox::toggled, this, [this] { ProjectOptionChange(); });
    // The key belongs to the site from the first notice on: made once, kept when the box is turned off again.
    connect(CBIndexNow, &QCheckBox::toggled, this, [this](bool on) {
        // The key is made only when the box turns on and no key exists yet. Turning it off and on
        // again keeps the first key, and a key that is already set is never replaced here.
        if (on && FIndexNowKey.empty()) FIndexNowKey = MakeIndexNowKey();
    });

    // The notes memo fills its whole page, with a 4-pixel margin.
    MemoNote = new QPlainTextEdit(TabShNote);
    auto* notes = new QVBoxLayout(TabShNote);
    notes->setContentsMargins(4, 4, 4, 4);
    notes->addWidget(MemoNote);
    connect(MemoNote, &QPlainTextEdit::textChanged, this, [this] { ProjectOptionChange(); });
}

// Shows or hides the tab bar and swaps the link text to match. The Start and Info links are shown
// only while the tabs are hidden, since they are then the only way between those two pages.
void TFormMain::ShowEnhancedOptions(bool show) {
    // The flag is stored first because PageChanged below reads it.
    FEnhancedShown = show;
    SetLink(LinkLabelEnhanced,
            show ? QStringLiteral("Weitere Optionen ausblenden") : QStringLiteral("Weitere Optionen einblenden"),
            QStringLiteral("enhanced"));
    PageControl->tabBar()->setVisible(show);
    SetVisibleIfChanged(LinkLabelStart, !show);
    SetVisibleIfChanged(LinkLabelInfo, !show);
    // Hiding the tabs while another page is current sends the window back to the last allowed
    // page.
    if (!show) PageChanged(PageControl->currentIndex());
    // The minimum size is only recomputed once the window is on screen.
    if (isVisible()) UpdateMinimumSize();
    update();
}

// FLastAllowedPage holds the index of the last page that was allowed. With the tabs hidden, a
// switch to, say, Options is undone by going back to that index.
void TFormMain::PageChanged(int index) {
    // With the tabs hidden only Start and Info can be reached, also through Ctrl+Tab.
    const QWidget* page = PageControl->widget(index);
    if (!FEnhancedShown && page != TabShStart && page != TabShAbout) {
        PageControl->setCurrentIndex(FLastAllowedPage);
        return;
    }
    FLastAllowedPage = index;
    // The attributes page is refreshed each time it becomes the current page.
    if (page == TabShAttributes) TabShAttributesShow();
}

// Each click flips the current state.
void TFormMain::LinkLabelEnhancedLinkClick() { ShowEnhancedOptions(!FEnhancedShown); }

void TFormMain::LinkLabelInfoLinkClick() { PageControl->setCurrentWidget(TabShAbout); }

void TFormMain::LinkLabelStartLinkClick() { PageControl->setCurrentWidget(TabShStart); }

} // namespace veldrin
