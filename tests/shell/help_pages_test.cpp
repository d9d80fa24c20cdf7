// Help links open the installed manual when it holds the page, the web address otherwise.
#include "base/Constants.h"
#include "shell/ApiTools.h"
#include "shell/HelpPages.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

using namespace veldrin;

class HelpPagesTest : public QObject {
    Q_OBJECT

private slots:
    void mapsPagesOfTheManual_data() {
        QTest::addColumn<QString>("page");       // what follows ProductHomePage
        QTest::addColumn<QString>("expected");   // after the manual folder's file:// address; "" = stays on the web
        QTest::newRow("page") << "dokumentation.html" << "dokumentation.html";
        QTest::newRow("anchor kept") << "erweiterte-einstellungen.html#besondere-attribute"
                                     << "erweiterte-einstellungen.html#besondere-attribute";
        QTest::newRow("page not in the manual") << "fehlt.html" << "";
        QTest::newRow("query goes to the server") << "update.php?Version=1.0.0.1&OS=6.1" << "";
        QTest::newRow("home page itself") << "" << "";
        QTest::newRow("no way out of the folder") << "../geheim.html" << "";
        QTest::newRow("subfolder") << "bilder/x.png" << "";
    }
    void mapsPagesOfTheManual() {
        QFETCH(QString, page);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const std::string manual = root.path().toStdString() + "/hand buch/";
        QDir().mkpath(QString::fromStdString(manual + "bilder"));
        for (const char* name : {"dokumentation.html", "erweiterte-einstellungen.html", "bilder/x.png"})
            std::ofstream(manual + name) << "<html></html>";
        std::ofstream(root.path().toStdString() + "/geheim.html") << "x";

        const std::string local = LocalHelpAddress(std::string(ProductHomePage) + page.toStdString(), manual);
        const QString folder = QUrl::fromLocalFile(QString::fromStdString(manual)).toString(QUrl::FullyEncoded);
        QCOMPARE(QString::fromStdString(local), expected.isEmpty() ? QString() : folder + expected);
    }

    void otherAddressesAndMissingManualStayOnTheWeb() {
        QTemporaryDir root;
        const std::string manual = root.path().toStdString() + "/";
        std::ofstream(manual + "dokumentation.html") << "x";
        QVERIFY(LocalHelpAddress("https://www.example.org/dokumentation.html", manual).empty());
        QVERIFY(LocalHelpAddress(std::string(ProductHomePage) + "dokumentation.html", "").empty());
        QVERIFY(LocalHelpAddress(std::string(ProductHomePage) + "dokumentation.html", manual + "leer/").empty());
    }

    // The build tree holds the manual as an installation does: a test program in build/tests finds it
    // through its own folder, and opening a help link hands the local page to the desktop.
    void openDocumentOpensTheBuildTreesManual() {
        ApiToolsTestHook::Reset();
        ApiToolsTestHook::SetRecording(true);
        QVERIFY(OpenDocument(std::string(ProductHomePage) + "datei-filter.html", true));
        QVERIFY(OpenDocument(std::string(ProductHomePage) + "update.php?Version=1", true));
        const auto& launched = ApiToolsTestHook::Launched();
        QCOMPARE(launched.size(), size_t(2));
        QVERIFY2(launched[0].rfind("file:///", 0) == 0, launched[0].c_str());
        QVERIFY2(QString::fromStdString(launched[0]).endsWith("/share/veldrin/handbuch/datei-filter.html"),
                 launched[0].c_str());
        QCOMPARE(launched[1], std::string(ProductHomePage) + "update.php?Version=1");
        ApiToolsTestHook::Reset();
    }
};

QTEST_MAIN(HelpPagesTest)
#include "help_pages_test.moc"
