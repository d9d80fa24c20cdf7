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
std::unique_ptr<TFormMain> OpenForm(TProgramFolder& pf, const std::string& extra = "") {
    pf.WriteProject("A");
    std::ofstream(SettingsFilePath(), std::ios::binary) << "[Options]\r\nLastProject=A\r\n" << extra;
    return NewForm();
}
} // namespace

class FormMainOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ResetHooks(); }

    void dateOptionsEnableEachOther() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        QVERIFY(!form->CBDateInHtmlUseMeta->isEnabled());
        form->CBDateInHTML->setChecked(true);
        QVERIFY(form->CBDateInHtmlUseMeta->isEnabled());
        form->CBDateInHtmlUseMeta->setChecked(true);
        form->CBDateInHTML->setChecked(false);
        QVERIFY(!form->CBDateInHtmlUseMeta->isEnabled());
        QVERIFY(form->CBDateInHtmlUseMeta->isChecked());
        form->MemoNote->setPlainText(QStringLiteral("Zeile 1\nZeile 2"));
        form->WindowToProject();
        QVERIFY(!form->Project()->DateInHTML());
        QVERIFY(form->Project()->DateInHtmlUseMeta());
        QCOMPARE(form->Project()->Notes(), (std::vector<std::string>{"Zeile 1", "Zeile 2"}));
    }

    // The box shows the project's option, a click marks the project changed, and a save stores it.
    void cleanUrlsBoxTogglesTheProjectOption() {
        TProgramFolder pf;
        pf.WriteProject("B", [](TSitemapProject& p) { p.SetCleanUrls(true); });
        auto form = OpenForm(pf);
        QVERIFY(!form->CBCleanUrls->isChecked());
        QVERIFY(!form->ProjectModified());
        emit form->LinkLabelEnhanced->linkActivated(QStringLiteral("enhanced"));
        form->PageControl->setCurrentWidget(form->TabShOptions);
        QTest::mouseClick(form->CBCleanUrls, Qt::LeftButton, {}, QPoint(8, form->CBCleanUrls->height() / 2));
        QVERIFY(form->CBCleanUrls->isChecked());
        QVERIFY(form->ProjectModified());
        form->ActSaveProjectExecute();
        TSitemapProject saved;
        saved.LoadFromFile(pf.Folder() + "A.prj.xml");
        QVERIFY(saved.CleanUrls());

        form->CoboxProject->setCurrentIndex(form->CoboxProject->findText(QStringLiteral("B")));
        QCOMPARE(form->Project()->Name(), std::string("B"));
        QVERIFY(form->CBCleanUrls->isChecked());
        form->CBCleanUrls->setChecked(false);
        form->WindowToProject();
        QVERIFY(!form->Project()->CleanUrls());
    }

    void tabsAreHiddenUntilSwitchedOn() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        QVERIFY(!form->PageControl->tabBar()->isVisible());
        QVERIFY(form->LinkLabelInfo->isVisible());
        QVERIFY(form->LinkLabelEnhanced->text().contains(QStringLiteral("Weitere Optionen einblenden")));
        // Ctrl+Tab and the like cannot reach the project pages while the tabs are hidden.
        form->PageControl->setCurrentWidget(form->TabShFilter);
        QCOMPARE(form->PageControl->currentWidget(), form->TabShStart);
        QTest::keyClick(form->PageControl, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(form->PageControl->currentWidget(), form->TabShStart);
        emit form->LinkLabelInfo->linkActivated(QStringLiteral("info"));
        QCOMPARE(form->PageControl->currentWidget(), form->TabShAbout);
        QVERIFY(form->LinkLabelStart->isVisible());
        emit form->LinkLabelStart->linkActivated(QStringLiteral("start"));
        QCOMPARE(form->PageControl->currentWidget(), form->TabShStart);

        emit form->LinkLabelEnhanced->linkActivated(QStringLiteral("enhanced"));
        QVERIFY(form->EnhancedOptionsShown());
        QVERIFY(form->PageControl->tabBar()->isVisible());
        QVERIFY(!form->LinkLabelInfo->isVisibleTo(form.get()));
        QVERIFY(!form->LinkLabelStart->isVisibleTo(form.get()));
        QVERIFY(form->LinkLabelEnhanced->text().contains(QStringLiteral("Weitere Optionen ausblenden")));
        form->PageControl->setCurrentWidget(form->TabShFilter);
        QCOMPARE(form->PageControl->currentWidget(), form->TabShFilter);
        form->PageControl->setCurrentWidget(form->TabShStart);
        emit form->LinkLabelEnhanced->linkActivated(QStringLiteral("enhanced"));
        QVERIFY(!form->EnhancedOptionsShown());
        QVERIFY(form->LinkLabelInfo->isVisibleTo(form.get()));
    }

    void firstStartHidesTheTabsAndOffersThemOnlyWithAProject() {
        TProgramFolder pf;   // no settings file
        pf.WriteProject("A");
        auto form = NewForm();
        QVERIFY(!form->Project());
        QVERIFY(!form->EnhancedOptionsShown());
        QVERIFY(!form->PageControl->tabBar()->isVisible());
        QVERIFY(form->LinkLabelInfo->isVisible());
        QVERIFY(!form->LinkLabelEnhanced->isVisible());
        form->CoboxProject->setCurrentIndex(form->CoboxProject->findText(QStringLiteral("A")));
        QVERIFY(form->Project());
        form->ApplicationIdle();
        QVERIFY(form->LinkLabelEnhanced->isVisible());
        QVERIFY(form->LinkLabelEnhanced->text().contains(QStringLiteral(">Weitere Optionen einblenden</a>")));
    }

    void tabsShownFromSettings() {
        TProgramFolder pf;
        auto form = OpenForm(pf, "EnhancedOptions=1\r\n");
        QVERIFY(form->EnhancedOptionsShown());
        QVERIFY(form->PageControl->tabBar()->isVisible());
        QCOMPARE(form->PageControl->tabText(1), QStringLiteral("Datei&filter"));
        QCOMPARE(form->PageControl->tabText(4), QStringLiteral("Noti&zen"));
    }

    void infoPageShowsVersionAndLinks() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        QCOMPARE(form->LabelApplInfo->text(), QStringLiteral("Veldrin ") + QString::fromStdString(ExeVersion()));
        QCOMPARE(QString::fromStdString(form->ApplVersion()).count('.'), 3);
        QCOMPARE(QString::fromStdString(form->WinVersion()).count('.'), 1);
        const QString update = QString::fromStdString(std::string(ProductHomePage) + "update.php?Version=" +
                                                      form->ApplVersion() + "&OS=" + form->WinVersion());
        QVERIFY2(form->LinkLabelUpdate->text().contains(update.toHtmlEscaped()), qPrintable(form->LinkLabelUpdate->text()));
        const QStringList lines = form->MemoDescription->toPlainText().split('\n');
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
        QVERIFY(form->LinkLabelDocu->text().contains(QStringLiteral(
            ">Hilfeseite öffnen</a>")));
        QVERIFY(form->LinkLabelDocu->text().contains(QStringLiteral("sitemap/dokumentation.html\"")));
        QCOMPARE(form->LabelLegalInfoHeader->text(), QStringLiteral("Impressum"));
        QVERIFY(!form->LinkLabelLegalInfo->isHidden());
        emit form->LinkLabelUpdate->linkActivated(update);
        QTest::mouseClick(form->ImageMakerLogo, Qt::LeftButton);
        QCOMPARE(ApiToolsTestHook::Launched(), (std::vector<std::string>{update.toStdString(), MakerHomePage}));
    }
};

VELDRIN_UI_TEST_MAIN(FormMainOptionsTest)
#include "form_main_options_test.moc"
