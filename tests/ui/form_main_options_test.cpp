// SPDX-License-Identifier: GPL-3.0-or-later
// The options, notes and info pages and the switch that shows or hides the page tabs.
#include "FormMainTestSupport.h"

#include "base/Constants.h"
#include "base/ProgramFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>

using namespace veldrin;
using namespace veldrin::test;

namespace {
// Writes project A, then a settings file whose [Options] section names A as the last project, so
// NewForm opens A at start. `extra` is appended raw to that section and must carry its own CRLF
// line ends, e.g. "EnhancedOptions=1\r\n". Binary mode keeps the \r\n bytes exactly as written.
std::unique_ptr<TFormMain> OpenForm(TProgramFolder& pf, const std::string& extra = "") {
    pf.WriteProject("A");
    std::ofstream(SettingsFilePath(), std::ios::binary) << "[Options]\r\nLastProject=A\r\n" << extra;
    return NewForm();
}
} // namespace

class FormMainOptionsTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before every test function. ResetHooks clears queued dialog answers and
    // recorded requests, so answers pushed by one test cannot be used up by the next.
    void init() { ResetHooks(); }

    // The meta box is enabled only while the HTML date box is checked. Disabling it keeps its
    // checked state, and WindowToProject copies both boxes and the note lines into the project.
    void dateOptionsEnableEachOther() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        // A is written without options, so the date option starts off and the dependent box is
        // greyed out.
        QVERIFY(!form->TabShOptions->CBDateInHtmlUseMeta->isEnabled());
        form->TabShOptions->CBDateInHTML->setChecked(true);
        QVERIFY(form->TabShOptions->CBDateInHtmlUseMeta->isEnabled());
        form->TabShOptions->CBDateInHtmlUseMeta->setChecked(true);
        form->TabShOptions->CBDateInHTML->setChecked(false);
        QVERIFY(!form->TabShOptions->CBDateInHtmlUseMeta->isEnabled());
        // Greying out does not clear the box, so the project still receives true for it although
        // it cannot be clicked now.
        QVERIFY(form->TabShOptions->CBDateInHtmlUseMeta->isChecked());
        // The two-line text is split at the line break into two note entries.
        form->TabShNote->MemoNote->setPlainText(QStringLiteral("Zeile 1\nZeile 2"));
        // The widgets reach the project object only through this explicit copy. Without it the
        // project would still hold the loaded values.
        form->WindowToProject();
        QVERIFY(!form->Project()->DateInHTML());
        QVERIFY(form->Project()->DateInHtmlUseMeta());
        QCOMPARE(form->Project()->Notes(), (std::vector<std::string>{"Zeile 1", "Zeile 2"}));
    }

    // The box shows the project's option, a click marks the project changed, and a save stores it.
    void cleanUrlsBoxTogglesTheProjectOption() {
        // B is written with clean URLs on while the opened A keeps them off, so the box has to
        // follow whichever project is open.
        TProgramFolder pf;
        pf.WriteProject("B", [](TSitemapProject& p) { p.SetCleanUrls(true); });
        auto form = OpenForm(pf);
        QVERIFY(!form->TabShOptions->CBCleanUrls->isChecked());
        QVERIFY(!form->ProjectModified());
        // Shows the tabs first. While they are hidden, the options page cannot be made current
        // (see tabsAreHiddenUntilSwitchedOn).
        emit form->TabShStart->LinkLabelEnhanced->linkActivated(QStringLiteral("enhanced"));
        form->PageControl->setCurrentWidget(form->TabShOptions);
        QCheckBox* cleanUrls = form->TabShOptions->CBCleanUrls;
        // A real click at x = 8, half the box height, goes through the user-input path, so the
        // change must both tick the box and mark the project modified.
        QTest::mouseClick(cleanUrls, Qt::LeftButton, {}, QPoint(8, cleanUrls->height() / 2));
        QVERIFY(form->TabShOptions->CBCleanUrls->isChecked());
        QVERIFY(form->ProjectModified());
        // Saving writes A.prj.xml. Loading it into a separate project object proves the option
        // reached the file and not only the form.
        form->ActSaveProjectExecute();
        TSitemapProject saved;
        saved.LoadFromFile(pf.Folder() + "A.prj.xml");
        QVERIFY(saved.CleanUrls());

        // No save answer is queued because A was just saved. B's stored option must then appear in
        // the box.
        form->TabShStart->CoboxProject->setCurrentIndex(form->TabShStart->CoboxProject->findText(QStringLiteral("B")));
        QCOMPARE(form->Project()->Name(), std::string("B"));
        QVERIFY(form->TabShOptions->CBCleanUrls->isChecked());
        // Unticking followed by WindowToProject must turn the option off on B's project object.
        form->TabShOptions->CBCleanUrls->setChecked(false);
        form->WindowToProject();
        QVERIFY(!form->Project()->CleanUrls());
    }

    // With the tabs hidden, the start page offers the info link and the "einblenden" text, and
    // page changes from outside are refused.
    void tabsAreHiddenUntilSwitchedOn() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        QVERIFY(!form->PageControl->tabBar()->isVisible());
        QVERIFY(form->TabShStart->LinkLabelInfo->isVisible());
        QVERIFY(form->TabShStart->LinkLabelEnhanced->text().contains(QStringLiteral("Weitere Optionen einblenden")));
        // Ctrl+Tab and the like cannot reach the project pages while the tabs are hidden.
        form->PageControl->setCurrentWidget(form->TabShFilter);
        // Selecting another page while the tabs are hidden is undone, and the start page stays
        // current.
        QCOMPARE(form->PageControl->currentWidget(), form->TabShStart);
        // Keyboard page switching is refused as well.
        QTest::keyClick(form->PageControl, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(form->PageControl->currentWidget(), form->TabShStart);
        // The info link leads to the about page, and that page's start link leads back. They are
        // the only navigation while the tabs are hidden.
        emit form->TabShStart->LinkLabelInfo->linkActivated(QStringLiteral("info"));
        QCOMPARE(form->PageControl->currentWidget(), form->TabShAbout);
        QVERIFY(form->TabShAbout->LinkLabelStart->isVisible());
        emit form->TabShAbout->LinkLabelStart->linkActivated(QStringLiteral("start"));
        QCOMPARE(form->PageControl->currentWidget(), form->TabShStart);

        // The enhanced link toggles. The first activation shows the tabs, hides both navigation
        // links and changes the text to "ausblenden". The second activation reverses this.
        emit form->TabShStart->LinkLabelEnhanced->linkActivated(QStringLiteral("enhanced"));
        QVERIFY(form->EnhancedOptionsShown());
        QVERIFY(form->PageControl->tabBar()->isVisible());
        // isVisibleTo(form) is used because the about page is not current. Plain isVisible would
        // be false for its widgets whatever their own state.
        QVERIFY(!form->TabShStart->LinkLabelInfo->isVisibleTo(form.get()));
        QVERIFY(!form->TabShAbout->LinkLabelStart->isVisibleTo(form.get()));
        QVERIFY(form->TabShStart->LinkLabelEnhanced->text().contains(QStringLiteral("Weitere Optionen ausblenden")));
        form->PageControl->setCurrentWidget(form->TabShFilter);
        QCOMPARE(form->PageControl->currentWidget(), form->TabShFilter);
        form->PageControl->setCurrentWidget(form->TabShStart);
        emit form->TabShStart->LinkLabelEnhanced->linkActivated(QStringLiteral("enhanced"));
        QVERIFY(!form->EnhancedOptionsShown());
        QVERIFY(form->TabShStart->LinkLabelInfo->isVisibleTo(form.get()));
    }

    // Without a settings file there is no last project, so nothing opens. The enhanced link stays
    // hidden until a project is selected.
    void firstStartHidesTheTabsAndOffersThemOnlyWithAProject() {
        TProgramFolder pf;   // no settings file
        pf.WriteProject("A");
        auto form = NewForm();
        QVERIFY(!form->Project());
        QVERIFY(!form->EnhancedOptionsShown());
        QVERIFY(!form->PageControl->tabBar()->isVisible());
        QVERIFY(form->TabShStart->LinkLabelInfo->isVisible());
        QVERIFY(!form->TabShStart->LinkLabelEnhanced->isVisible());
        form->TabShStart->CoboxProject->setCurrentIndex(form->TabShStart->CoboxProject->findText(QStringLiteral("A")));
        QVERIFY(form->Project());
        // The link's visibility is refreshed in the idle handler, so it is called before checking.
        form->ApplicationIdle();
        QVERIFY(form->TabShStart->LinkLabelEnhanced->isVisible());
        QVERIFY(form->TabShStart->LinkLabelEnhanced->text().contains(QStringLiteral(">Weitere Optionen einblenden</a>")));
    }

    void tabsShownFromSettings() {
        TProgramFolder pf;
        // EnhancedOptions=1 in the settings shows the tabs from the start. Tab texts keep their &
        // mnemonics; index 1 is the filter page and index 4 the notes page.
        auto form = OpenForm(pf, "EnhancedOptions=1\r\n");
        QVERIFY(form->EnhancedOptionsShown());
        QVERIFY(form->PageControl->tabBar()->isVisible());
        QCOMPARE(form->PageControl->tabText(1), QStringLiteral("Datei&filter"));
        QCOMPARE(form->PageControl->tabText(4), QStringLiteral("Noti&zen"));
    }

    void infoPageShowsVersionAndLinks() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        // The label is the program name followed by ExeVersion. ApplVersion has four dot-separated
        // parts (3 dots) and WinVersion two.
        QCOMPARE(form->TabShAbout->LabelApplInfo->text(), QStringLiteral("Veldrin ") + QString::fromStdString(ExeVersion()));
        QCOMPARE(QString::fromStdString(form->ApplVersion()).count('.'), 3);
        QCOMPARE(QString::fromStdString(form->WinVersion()).count('.'), 1);
        // The expected update URL is the home page plus update.php with both versions as query
        // values. The link label holds it as HTML, so & appears as &amp;, and the escaped form is
        // searched.
        const QString update = QString::fromStdString(std::string(ProductHomePage) + "update.php?Version=" +
                                                      form->ApplVersion() + "&OS=" + form->WinVersion());
        const QString updateLink = form->TabShAbout->LinkLabelUpdate->text();
        QVERIFY2(updateLink.contains(update.toHtmlEscaped()), qPrintable(updateLink));
        const QStringList lines = form->TabShAbout->MemoDescription->toPlainText().split('\n');
        // Ten lines: two for the maker's notice, a blank, two hint lines, a blank, and four
        // description lines, where one sentence is wrapped over two lines with a trailing space.
        QCOMPARE(lines.size(), 10);
        QVERIFY(!lines[0].isEmpty() && !lines[1].isEmpty());   // the maker's notice
        QCOMPARE(lines.mid(2), (QStringList{
                                   QString(),
                                   "Prüfen Sie die erzeugten Dateien bevor Sie diese veröffentlichen!",
                                   "Für eine Beschreibung klicken Sie bitte unten auf den Link \"Hilfeseite öffnen\".",
                                   QString(),
                                   "Das Programm dient der automatisierten Generierung von Sitemap-Dateien im XML- und "
                                   "HTML-Format.",
                                   "Eine HTML-Sitemap enthält das Inhaltsverzeichnis Ihrer Internetpräsenz für die "
                                   "Besucher.",
                                   "XML-Sitemaps sind maschinenlesbar und ermöglichen den Suchmaschinen (Google, Bing "
                                   "u. a.) eine schnelle ",
                                   "und vollständige Indexierung Ihrer Webseite.",
                               }));
        QVERIFY(form->TabShAbout->LinkLabelDocu->text().contains(QStringLiteral(
            ">Hilfeseite öffnen</a>")));
        QVERIFY(form->TabShAbout->LinkLabelDocu->text().contains(QStringLiteral("sitemap/dokumentation.html\"")));
        QCOMPARE(form->TabShAbout->LabelLegalInfoHeader->text(), QStringLiteral("Impressum"));
        QCOMPARE(form->TabShAbout->LabelLicense->text(),
                 QStringLiteral("Freie Software unter der GNU General Public License, Version 3 oder später "
                                "(GPL-3.0-or-later)"));
        QVERIFY(!form->TabShAbout->LinkLabelLegalInfo->isHidden());
        // Each link goes through the launch hook, which records URLs in call order: the update
        // URL, then MakerHomePage from the logo click.
        emit form->TabShAbout->LinkLabelUpdate->linkActivated(update);
        QTest::mouseClick(form->TabShAbout->ImageMakerLogo, Qt::LeftButton);
        QCOMPARE(ApiToolsTestHook::Launched(), (std::vector<std::string>{update.toStdString(), MakerHomePage}));
    }
};

VELDRIN_UI_TEST_MAIN(FormMainOptionsTest)
#include "form_main_options_test.moc"
