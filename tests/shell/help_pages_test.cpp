// SPDX-License-Identifier: GPL-3.0-or-later
// Help links open the installed manual when it holds the page, the web address otherwise.
#include "base/Constants.h"
#include "shell/ApiTools.h"
#include "shell/HelpPages.h"

#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>

using namespace veldrin;
namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "<html></html>";
}

// What xdg-open makes of a file:// address before it picks the program: a path, the anchor cut off.
// Whatever is handed over must still lead to the anchor after that.
std::string AsOpenerSeesIt(const std::string& handedOver) {
    const QUrl url(QString::fromStdString(handedOver));
    return url.isLocalFile() ? url.toLocalFile().toStdString() : handedOver;
}

// XDG_STATE_HOME in a temporary folder for the length of a test.
class TStateHome {
public:
    TStateHome() : FOld(qgetenv("XDG_STATE_HOME")) { qputenv("XDG_STATE_HOME", FDir.path().toUtf8()); }
    ~TStateHome() { qputenv("XDG_STATE_HOME", FOld); }
    std::string JumpFolder() const { return FDir.path().toStdString() + "/veldrin/hilfe/"; }

private:
    QTemporaryDir FDir;
    QByteArray FOld;
};

} // namespace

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

    // The manual beside the program (a copy the program made of itself) comes first, then the
    // installation layout "<prefix>/bin/" + "<prefix>/share/veldrin/handbuch/".
    void manualFolderOfAProgramFolder() {
        QTemporaryDir root;
        const std::string base = root.path().toStdString() + "/";
        QCOMPARE(ManualFolderOf(base + "usr/bin/"), base + "usr/share/veldrin/handbuch/");
        QCOMPARE(ManualFolderOf(base + "usr/bin"), base + "usr/share/veldrin/handbuch/");
        fs::create_directories(base + "Dokumente/Veldrin/handbuch");
        QCOMPARE(ManualFolderOf(base + "Dokumente/Veldrin/"), base + "Dokumente/Veldrin/handbuch/");
        QVERIFY(ManualFolderOf("").empty());
    }

    // An address with an anchor reaches the desktop as a page that forwards to the address: the anchor
    // survives an opener that cuts it off. Other addresses are handed over as they are.
    void anchorsSurviveTheOpener() {
        QTemporaryDir root;
        const std::string manual = root.path().toStdString() + "/hand buch/";
        Touch(manual + "erweiterte-einstellungen.html");
        const std::string jumps = root.path().toStdString() + "/zustand/hilfe/";
        const std::string address =
            LocalHelpAddress(std::string(ProductHomePage) + "erweiterte-einstellungen.html#besondere-attribute", manual);
        QVERIFY(!address.empty());

        const std::string opened = AsOpenerSeesIt(HelpAddressToOpen(address, jumps));
        QVERIFY2(opened.rfind(jumps, 0) == 0 && opened.find('#') == std::string::npos, opened.c_str());
        const std::string page = ReadText(opened);
        QVERIFY2(page.find("<meta http-equiv=\"refresh\" content=\"0; url=" + address + "\">") != std::string::npos,
                 page.c_str());
        QVERIFY(page.find("<a href=\"" + address + "\">") != std::string::npos);
        QVERIFY(address.find("hand%20buch/erweiterte-einstellungen.html#besondere-attribute") != std::string::npos);

        const std::string plain = LocalHelpAddress(std::string(ProductHomePage) + "erweiterte-einstellungen.html", manual);
        QCOMPARE(HelpAddressToOpen(plain, jumps), plain);
        QCOMPARE(HelpAddressToOpen("https://www.example.org/a.html#b", jumps), std::string("https://www.example.org/a.html#b"));
        // Where no page can be written, the address goes as it is: the right page, only not scrolled.
        const std::string blocked = root.path().toStdString() + "/datei";
        std::ofstream(blocked) << "x";
        QCOMPARE(HelpAddressToOpen(address, blocked + "/hilfe/"), address);
        QCOMPARE(HelpAddressToOpen(address, ""), address);
    }

    // The manual goes with a copy of the program into "handbuch/" beside it, whole, and replaces an
    // older one there; a link standing in the way is replaced, the file it points to stays as it was.
    void copyManualBesideAProgramCopy() {
        QTemporaryDir root;
        const std::string base = root.path().toStdString() + "/";
        Touch(base + "usr/share/veldrin/handbuch/dokumentation.html");
        std::ofstream(base + "usr/share/veldrin/handbuch/dokumentation.html") << "neu";
        Touch(base + "usr/share/veldrin/handbuch/bilder/1-start.png");
        Touch(base + "usr/share/veldrin/handbuch/.kopiert");
        const std::string copy = base + "Dokumente/Veldrin/";
        Touch(copy + "handbuch/eigene-notiz.txt");
        std::ofstream(base + "meins.html") << "meins";
        fs::create_symlink(base + "meins.html", copy + "handbuch/dokumentation.html");

        QVERIFY(CopyManualBeside(base + "usr/bin/", copy));
        QCOMPARE(ManualFolderOf(copy), copy + "handbuch/");
        QCOMPARE(ReadText(copy + "handbuch/dokumentation.html"), std::string("neu"));
        QVERIFY(!fs::is_symlink(copy + "handbuch/dokumentation.html"));
        QVERIFY(fs::is_regular_file(copy + "handbuch/bilder/1-start.png"));
        QVERIFY(fs::is_regular_file(copy + "handbuch/eigene-notiz.txt"));
        QVERIFY(!fs::exists(copy + "handbuch/.kopiert"));   // the build's time stamp stays behind
        QCOMPARE(ReadText(base + "meins.html"), std::string("meins"));
        // The copy's help links find their pages there.
        QVERIFY(!LocalHelpAddress(std::string(ProductHomePage) + "dokumentation.html", ManualFolderOf(copy)).empty());
        // A copy of the copy takes the manual along from beside it.
        QVERIFY(CopyManualBeside(copy, base + "weiter/"));
        QVERIFY(fs::is_regular_file(base + "weiter/handbuch/bilder/1-start.png"));
        // No manual, nothing to copy.
        QVERIFY(!CopyManualBeside(base + "leer/bin/", base + "nichts/"));
        QVERIFY(!fs::exists(base + "nichts/handbuch"));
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

    // A help link with an anchor: what reaches the desktop leads, through the state folder's
    // forwarding page, to the anchor in the build tree's manual.
    void openDocumentKeepsTheAnchor() {
        TStateHome state;
        ApiToolsTestHook::Reset();
        ApiToolsTestHook::SetRecording(true);
        QVERIFY(OpenDocument(std::string(ProductHomePage) + "erweiterte-einstellungen.html#besondere-attribute", true));
        QCOMPARE(ApiToolsTestHook::Launched().size(), size_t(1));
        const std::string opened = AsOpenerSeesIt(ApiToolsTestHook::Launched()[0]);
        ApiToolsTestHook::Reset();
        QVERIFY2(opened.rfind(state.JumpFolder(), 0) == 0, opened.c_str());
        const std::string page = ReadText(opened);
        QVERIFY2(page.find("/share/veldrin/handbuch/erweiterte-einstellungen.html#besondere-attribute\">") !=
                     std::string::npos,
                 page.c_str());
    }
};

QTEST_MAIN(HelpPagesTest)
#include "help_pages_test.moc"
