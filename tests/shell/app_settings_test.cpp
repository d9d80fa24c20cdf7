// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: keys, defaults, corrections and what survives a rewrite.
#include "base/Error.h"
#include "base/Files.h"
#include "generation/AppSettings.h"
#include "shell/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sys/stat.h>

using namespace veldrin;
namespace fs = std::filesystem;

namespace {

// Gives each test its own settings file in a fresh temporary folder, which is deleted with the
// object. Put writes raw bytes in binary mode, so CR and LF reach the disk exactly as given. Read
// builds a new TSettingsFile on each call, so every read sees the file as it is on disk at that
// moment.
struct TIniFile {
    QTemporaryDir Dir;
    // Dir is declared before Path, so the folder already exists when this initializer asks for its
    // path.
    std::string Path = Dir.path().toStdString() + "/veldrin.ini";
    // The unnamed stream is closed at the end of the statement, so the bytes are on disk before
    // any following Read.
    void Put(const std::string& bytes) const { std::ofstream(Path, std::ios::binary) << bytes; }
    std::string Text() const { return ReadFileBytes(Path); }
    TAppSettings Read() const { return TSettingsFile(Path).Read(); }
};

} // namespace

// No slot shares a file with another: each one makes its own TIniFile or uses no file, so the
// slots can run in any order.
class AppSettingsTest : public QObject {
    Q_OBJECT

private slots:
    // A file that does not exist is not an error: Read gives the defaults, and every placement
    // optional stays empty.
    void missingFileGivesTheDefaults() {
        TIniFile ini;
        TAppSettings s = ini.Read();
        QVERIFY(!s.AllowSpecial);
        QVERIFY(!s.EnhancedOptions);
        QVERIFY(s.LastProject.empty());
        QVERIFY(s.FileSearchText.empty());
        QVERIFY(!s.HasLeft);
        QVERIFY(!s.Left && !s.Top && !s.Width && !s.Height);
        QCOMPARE(s.WindowState, 0);
    }

    // Only an integer counts as a switch. Any nonzero integer, including a negative one, means on.
    // The words "true", a number with trailing letters, and an empty value all mean off.
    void booleansAreIntegers_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("-3") << "-3" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("1x") << "1x" << false;
        QTest::newRow("leer") << "" << false;
    }
    void booleansAreIntegers() {
        QFETCH(QString, value);
        QFETCH(bool, allowed);
        TIniFile ini;
        // Both keys get the same value, so one row checks both switches.
        ini.Put("[Options]\nAllowSpecial=" + value.toStdString() + "\nEnhancedOptions=" + value.toStdString() + "\n");
        QCOMPARE(ini.Read().AllowSpecial, allowed);
        QCOMPARE(ini.Read().EnhancedOptions, allowed);
    }

    // Zero and text that is not a number fall back to 8, as a missing key does. The row with 1000
    // is limited to 64, and its lower-case key name shows that the key is found whatever its case.
    void urlCheckConnectionsAreACountWithinBounds_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("connections");
        QTest::newRow("fehlt") << "" << 8;
        QTest::newRow("3") << "UrlCheckConnections=3" << 3;
        QTest::newRow("0") << "UrlCheckConnections=0" << 8;
        QTest::newRow("viele") << "UrlCheckConnections=viele" << 8;
        QTest::newRow("1000") << "urlcheckconnections=1000" << 64;
    }
    void urlCheckConnectionsAreACountWithinBounds() {
        QFETCH(QString, line);
        QFETCH(int, connections);
        TIniFile ini;
        ini.Put("[Options]\n" + line.toStdString() + "\n");
        QCOMPARE(ini.Read().UrlCheckConnections, connections);
    }

    void robotsAgentIsTheNameElseTheStar_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("agent");
        QTest::newRow("fehlt") << "" << "*";
        QTest::newRow("leer") << "RobotsAgent=" << "*";
        // The spaces around the value are cut off. An empty value falls back to "*", as a missing
        // key does.
        QTest::newRow("Name") << "robotsagent= Veldrin/1.0 " << "Veldrin/1.0";
    }
    void robotsAgentIsTheNameElseTheStar() {
        QFETCH(QString, line);
        QFETCH(QString, agent);
        TIniFile ini;
        ini.Put("[Options]\n" + line.toStdString() + "\n");
        QCOMPARE(ini.Read().RobotsAgent, agent.toStdString());
    }

    void valuesAreReadWhateverTheKeyCase() {
        TIniFile ini;
        // Section names and key names are both written in other cases than the ones the program
        // writes, and the values are still found.
        ini.Put("[options]\nlastproject=Meine Seite\nFILESEARCHTEXT=über\n[form]\nleft=12\nWindowState=2\n");
        TAppSettings s = ini.Read();
        QCOMPARE(s.LastProject, std::string("Meine Seite"));
        QCOMPARE(s.FileSearchText, std::string("über"));
        QVERIFY(s.HasLeft);
        QCOMPARE(s.Left, std::optional<int>(12));
        QCOMPARE(s.WindowState, 2);
    }

    // HasLeft records only that the Left key is there. The optional Left is set only when its
    // value is an integer, so the two can disagree.
    void nonIntegerFormValuesCountAsMissing() {
        TIniFile ini;
        ini.Put("[Form]\nLeft=links\nTop=5\nWidth=breit\nWindowState=max\n");
        TAppSettings s = ini.Read();
        QVERIFY(s.HasLeft);   // the key exists, so the saved placement is used …
        QVERIFY(!s.Left);     // … with the window's own value for what cannot be read
        QCOMPARE(s.Top, std::optional<int>(5));
        QVERIFY(!s.Width);
        // A WindowState that is not an integer reads as 0, as a missing key does.
        QCOMPARE(s.WindowState, 0);
    }

    // Writing merges into the existing file. Keys the program owns are replaced in place, and
    // everything else stays: comments, unknown keys and foreign sections.
    void writeKeepsHandMadeEntriesAndOtherSections() {
        TIniFile ini;
        // AllowSpecial and UrlCheckConnections are not among the keys Write adds to a new file.
        // They survive here only because the hand-made lines are kept.
        ini.Put("; von Hand\n[Options]\nAllowSpecial=1\nUrlCheckConnections=4\nLastProject=alt\nEigenes=bleibt\n\n"
                "[Fremd]\nSchluessel=Wert\n");
        TAppSettings s = ini.Read();
        s.LastProject = "neu";
        s.FileSearchText = "index";
        s.EnhancedOptions = true;
        s.Left = -20;
        s.Top = 30;
        s.Width = 800;
        s.Height = 500;
        s.WindowState = 2;
        TSettingsFile(ini.Path).Write(s);

        std::string text = ini.Text();
        QVERIFY(text.find("; von Hand") != std::string::npos);
        QVERIFY(text.find("AllowSpecial=1") != std::string::npos);
        QVERIFY(text.find("Eigenes=bleibt") != std::string::npos);
        QVERIFY(text.find("[Fremd]") != std::string::npos && text.find("Schluessel=Wert") != std::string::npos);
        QVERIFY(text.find("EnhancedOptions=1") != std::string::npos);
        // The old LastProject line is rewritten, not left beside a new one.
        QVERIFY(text.find("LastProject=alt") == std::string::npos);

        // Reading back checks the merge from the other side. The negative Left of -20 and the kept
        // hand-made values come back unchanged.
        TAppSettings back = ini.Read();
        QVERIFY(back.AllowSpecial);
        QCOMPARE(back.UrlCheckConnections, 4);
        QCOMPARE(back.LastProject, std::string("neu"));
        QCOMPARE(back.FileSearchText, std::string("index"));
        QVERIFY(back.EnhancedOptions);
        QCOMPARE(back.Left, std::optional<int>(-20));
        QCOMPARE(back.Top, std::optional<int>(30));
        QCOMPARE(back.Width, std::optional<int>(800));
        QCOMPARE(back.Height, std::optional<int>(500));
        QCOMPARE(back.WindowState, 2);
    }

    // Only the program's own values change; every other byte of a hand-edited file stays, including
    // what the reader itself ignores.
    void rewriteChangesOnlyTheProgramsValues() {
        // The input covers CR LF line ends, spaces around a key and its value, a line without "=",
        // a duplicated key, a "#" comment, the key Left in a foreign section, and a last line
        // without a line end.
        TIniFile ini;
        ini.Put("; Einstellungen von Hand\r\n"
                "[options]\r\n"
                "AllowSpecial=1\r\n"
                "  lastproject = alt  \r\n"
                "kein Eintrag\r\n"
                "Doppelt=1\r\nDoppelt=2\r\n"
                "\r\n"
                "# zum Fenster\r\n"
                "[Form]\r\n"
                "Left=10\r\n"
                "[Fremd]\r\n"
                "Left=999\r\n"
                "; Schluss ohne Zeilenende");
        TAppSettings s = ini.Read();
        QCOMPARE(s.LastProject, std::string("alt"));
        // Each CR and each LF in the value is written as a space, so "neu\r\n[Form]\r\nLeft=0"
        // becomes "neu  [Form]  Left=0" on a single line.
        s.LastProject = "neu\r\n[Form]\r\nLeft=0";   // a line break cannot make entries of its own
        s.Left = 20;
        TSettingsFile(ini.Path).Write(s);
        // The line keeps everything up to and including "=" ("  lastproject ="). Only the value
        // after it is replaced, and the old spaces around that value are dropped. Keys that were
        // missing are added after the last entry of their section, which is before the blank line
        // and the "#" comment, and they use the file's CR LF. Top, Width and Height are unset, so
        // no lines are written for them. The Left under [Fremd] and the unterminated last line
        // stay as they were.
        QCOMPARE(QString::fromStdString(ini.Text()),
                 QStringLiteral("; Einstellungen von Hand\r\n"
                                "[options]\r\n"
                                "AllowSpecial=1\r\n"
                                "  lastproject =neu  [Form]  Left=0\r\n"
                                "kein Eintrag\r\n"
                                "Doppelt=1\r\nDoppelt=2\r\n"
                                "FileSearchText=\r\n"
                                "EnhancedOptions=0\r\n"
                                "\r\n"
                                "# zum Fenster\r\n"
                                "[Form]\r\n"
                                "Left=20\r\n"
                                "WindowState=0\r\n"
                                "[Fremd]\r\n"
                                "Left=999\r\n"
                                "; Schluss ohne Zeilenende"));
        // Left comes from [Form], which is now 20, and not from the 999 under [Fremd].
        QCOMPARE(ini.Read().Left, std::optional<int>(20));
    }

    // A file of an old editor, whose lines end with a CR alone, is read line by line and stays such a file.
    void linesEndedByACrAloneStayThatWay() {
        TIniFile ini;
        // Every line, including the last one, ends with a CR alone.
        ini.Put("[Options]\rLastProject=alt\r[Form]\rLeft=10\r");
        TAppSettings s = ini.Read();
        QCOMPARE(s.LastProject, std::string("alt"));
        QCOMPARE(s.Left, std::optional<int>(10));
        s.LastProject = "neu";
        TSettingsFile(ini.Path).Write(s);
        // The added keys also end with a CR alone, and no LF appears anywhere in the file.
        QCOMPARE(QString::fromStdString(ini.Text()),
                 QStringLiteral("[Options]\rLastProject=neu\rFileSearchText=\rEnhancedOptions=0\r"
                                "[Form]\rLeft=10\rWindowState=0\r"));
    }

    // A file that is there but cannot be read gives the defaults and is never replaced by a file
    // holding only the program's own keys.
    void unreadableFileIsNotOverwritten() {
        TIniFile ini;
        // mkfifo creates a named pipe with mode 0600. The path exists, but it is not a regular
        // file.
        QCOMPARE(::mkfifo(ini.Path.c_str(), 0600), 0);
        QVERIFY(!ini.Read().HasLeft);   // and no waiting for a writer
        try {
            TSettingsFile(ini.Path).Write(TAppSettings{});
            QFAIL("no error");
        } catch (const Error& e) {
            // The expected message has two lines, joined by "\n". The first says why nothing is
            // saved, and the second says why the file could not be opened. Both lines name the
            // path.
            QCOMPARE(QString::fromUtf8(e.what()),
                     QString::fromStdString("Die Einstellungen werden nicht gespeichert, damit die Einträge der Datei \"" +
                                            ini.Path + "\" erhalten bleiben.\nDatei \"" + ini.Path +
                                            "\" kann nicht geöffnet werden. Es ist keine reguläre Datei."));
        }
        // The failed Write left the pipe in place rather than replacing it with a regular file.
        QVERIFY(fs::is_fifo(ini.Path));
    }

    // A new file holds [Options], a blank line, then [Form], with the keys in the order shown.
    // Placement keys are written only because they are set here.
    void newFileListsTheKeysInTheirOrder() {
        TIniFile ini;
        TAppSettings s;
        s.Left = 1;
        s.Top = 2;
        s.Width = 3;
        s.Height = 4;
        TSettingsFile(ini.Path).Write(s);
        QCOMPARE(QString::fromStdString(ini.Text()),
                 QStringLiteral("[Options]\nLastProject=\nFileSearchText=\nEnhancedOptions=0\n\n"
                                "[Form]\nLeft=1\nTop=2\nWidth=3\nHeight=4\nWindowState=0\n"));
        // Every program end rewrites the file; the rewrite of an unchanged file is the same file.
        std::string first = ini.Text();
        // Writing back what was just read gives the same bytes, so saving an unchanged file leaves
        // it unchanged.
        TSettingsFile(ini.Path).Write(ini.Read());
        QCOMPARE(QString::fromStdString(ini.Text()), QString::fromStdString(first));
    }

    void theFileIsForTheUserAlone() {
        TIniFile ini;
        TSettingsFile(ini.Path).Write(TAppSettings{});
        // A newly created file gets owner read and write only, that is 0600.
        QCOMPARE(fs::status(ini.Path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        // A file others could read is narrowed by the next save.
        fs::permissions(ini.Path, fs::perms(0644));
        TSettingsFile(ini.Path).Write(TAppSettings{});
        QCOMPARE(fs::status(ini.Path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }

    void encodingsAreReadAndWrittenAsUtf8_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Every row holds the same text in some encoding: UTF-8 with a BOM, without one, with two
        // BOMs, a single-byte Windows-1252 encoding, and UTF-8 with CR LF. Every row must read to
        // the same LastProject.
        QTest::newRow("UTF-8 mit BOM") << QByteArray("\xEF\xBB\xBF[Options]\nLastProject=\xC3\x9C" "bung\n");
        QTest::newRow("UTF-8") << QByteArray("[Options]\nLastProject=\xC3\x9C" "bung\n");
        QTest::newRow("zwei BOM") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[Options]\nLastProject=\xC3\x9C" "bung\n");
        QTest::newRow("Windows-1252") << QByteArray("[Options]\nLastProject=\xDC" "bung\n");
        QTest::newRow("CR LF") << QByteArray("[Options]\r\nLastProject=\xC3\x9C" "bung\r\n");
    }
    void encodingsAreReadAndWrittenAsUtf8() {
        QFETCH(QByteArray, bytes);
        TIniFile ini;
        ini.Put(bytes.toStdString());
        TAppSettings s = ini.Read();
        QCOMPARE(QString::fromStdString(s.LastProject), QStringLiteral("Übung"));
        TSettingsFile(ini.Path).Write(s);
        std::string text = ini.Text();
        QVERIFY(text.starts_with("[Options]"));   // no byte-order mark
        // Only the CR LF row expects CR LF after the rewrite. Every other row keeps LF.
        const std::string lineEnd = bytes.contains("\r\n") ? "\r\n" : "\n";   // the file's own line ends stay
        QVERIFY(text.find("LastProject=\xC3\x9C" "bung" + lineEnd) != std::string::npos);
    }

    // Entries that another account could have written are neither taken nor carried into a rewrite.
    void aFileOthersMayChangeIsNeitherReadNorRewritten() {
        // The file is written with the test's default mode, then only group write is added, so the
        // mode alone decides the outcome.
        TIniFile ini;
        ini.Put("[Options]\nAllowSpecial=1\nLastProject=fremd\n");
        fs::permissions(ini.Path, fs::perms::group_write, fs::perm_options::add);
        // Both Read and Write throw for such a file, so neither a default nor a rewrite covers it
        // up.
        QVERIFY_THROWS_EXCEPTION(Error, ini.Read());
        QVERIFY_THROWS_EXCEPTION(Error, TSettingsFile(ini.Path).Write(TAppSettings{}));
        // The failed Write did not change a single byte of the file.
        QCOMPARE(ini.Text(), std::string("[Options]\nAllowSpecial=1\nLastProject=fremd\n"));
    }

    void unwritableFileRaises() {
        TIniFile ini;
        // The parent folder "fehlt" does not exist, and Write throws instead of creating it.
        TSettingsFile file(ini.Dir.path().toStdString() + "/fehlt/veldrin.ini");
        QVERIFY_THROWS_EXCEPTION(Error, file.Write(TAppSettings{}));
    }

    // Without a Left key the stored Top, size and WindowState=2 are all ignored. The widget stays
    // unmoved, keeps its 792×469 size, and is not maximised.
    void placementNeedsTheLeftKey() {
        TIniFile ini;
        ini.Put("[Form]\nTop=300\nWidth=400\nHeight=300\nWindowState=2\n");
        QWidget w;
        w.resize(792, 469);
        ApplyWindowPlacement(w, ini.Read());
        QVERIFY(!w.testAttribute(Qt::WA_Moved));
        QCOMPARE(w.size(), QSize(792, 469));
        QVERIFY(!(w.windowState() & Qt::WindowMaximized));
    }

    // The screens come from the test function below. The left one is 0,30 1920×1050 and the right
    // one is 1920,-200 1280×1024. For "über die Kante" the window overlaps the left screen by
    // 420×580 and the right by 380×324. It ends on the left screen at 1920−800=1120 and
    // 1080−600=480. For "meist rechts" the larger overlap is with the right screen, so x becomes
    // 1920.
    void placementComesBackOnTheScreens_data() {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<QMargins>("frame");
        // Two screens side by side, the right one higher up; 30 pixels of panel on the left one.
        QTest::newRow("auf dem linken") << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600) << QMargins();
        QTest::newRow("auf dem rechten") << QRect(2000, -100, 800, 600) << QRect(2000, -100, 800, 600) << QMargins();
        // The window touches no screen, so it lands at x 50 on the left screen and keeps its top
        // of 100.
        QTest::newRow("Bildschirm fehlt") << QRect(5000, 100, 800, 600) << QRect(50, 100, 800, 600) << QMargins();
        QTest::newRow("oben darüber") << QRect(100, -40, 800, 600) << QRect(100, 30, 800, 600) << QMargins();
        QTest::newRow("links daneben") << QRect(-200, 100, 800, 600) << QRect(0, 100, 800, 600) << QMargins();
        QTest::newRow("über die Kante") << QRect(1500, 500, 800, 600) << QRect(1120, 480, 800, 600) << QMargins();
        QTest::newRow("meist rechts") << QRect(1800, 0, 800, 600) << QRect(1920, 0, 800, 600) << QMargins();
        // Too large for any screen, it is cut down to the left screen's whole area.
        QTest::newRow("zu groß") << QRect(0, 0, 3000, 2000) << QRect(0, 30, 1920, 1050) << QMargins();
        // With a frame around the window: a window that fits stays; one moved brings its title bar onto the screen.
        const QMargins frame(4, 30, 4, 4);
        QTest::newRow("am Rand, mit Rahmen") << QRect(0, 30, 800, 600) << QRect(0, 30, 800, 600) << frame;
        QTest::newRow("oben darüber, mit Rahmen") << QRect(100, -40, 800, 600) << QRect(100, 60, 800, 600) << frame;
        QTest::newRow("Bildschirm fehlt, mit Rahmen") << QRect(5000, 100, 800, 600) << QRect(54, 100, 800, 600) << frame;
        QTest::newRow("zu groß, mit Rahmen") << QRect(0, 0, 3000, 2000) << QRect(4, 60, 1912, 1016) << frame;
    }
    void placementComesBackOnTheScreens() {
        QFETCH(QRect, stored);
        QFETCH(QRect, expected);
        QFETCH(QMargins, frame);
        const QList<QRect> screens{QRect(0, 30, 1920, 1050), QRect(1920, -200, 1280, 1024)};
        QCOMPARE(FitOntoScreens(stored, screens, 0, frame), expected);
    }

    // The same fitting on the machine's real primary screen. A Left 5000 pixels past the right
    // edge and a Top of -300 put the window 50 pixels in from the left edge plus FrameAllowance,
    // and at the top plus FrameAllowance. The size stays 500×300.
    void storedPlacementIsFittedOntoTheRealScreen() {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        TAppSettings s;
        s.HasLeft = true;
        s.Left = screen.right() + 5000;
        s.Top = -300;
        s.Width = 500;
        s.Height = 300;
        QWidget w;
        ApplyWindowPlacement(w, s);
        QCOMPARE(w.pos(), QPoint(screen.left() + 50 + FrameAllowance.left(), screen.top() + FrameAllowance.top()));
        QCOMPARE(w.size(), QSize(500, 300));
    }

    // Whatever a hand-edited file holds, the window opens whole on a screen, at least at its minimum size.
    void oddPlacementValuesGiveAWindowOnTheScreen_data() {
        // Each row also gives the size the widget must end with. An invalid QSize means the
        // screen's available area less FrameAllowance, which can only be computed at run time.
        QTest::addColumn<QList<int>>("stored");   // Left, Top, Width, Height
        QTest::addColumn<QSize>("expectedSize");
        const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
        // A negative height keeps the widget's 300 but takes the stored width of 500. Sizes of 0,
        // or below the 200×150 minimum, keep the whole 400×300. Exactly the minimum is accepted.
        // The largest ints fill the screen, and the smallest ints keep 400×300.
        QTest::newRow("tief unten, negative Höhe") << QList<int>{100, 99999999, 500, -5} << QSize(500, 300);
        QTest::newRow("Höhe und Breite 0") << QList<int>{10, 10, 0, 0} << QSize(400, 300);
        QTest::newRow("unter dem Minimum") << QList<int>{10, 10, 199, 149} << QSize(400, 300);
        QTest::newRow("genau das Minimum") << QList<int>{10, 10, 200, 150} << QSize(200, 150);
        QTest::newRow("größte Zahlen") << QList<int>{big, big, big, big} << QSize();
        QTest::newRow("kleinste Zahlen") << QList<int>{small, small, small, small} << QSize(400, 300);
        QTest::newRow("weit links oben") << QList<int>{-99999999, -99999999, 500, 300} << QSize(500, 300);
    }
    void oddPlacementValuesGiveAWindowOnTheScreen() {
        QFETCH(QList<int>, stored);
        QFETCH(QSize, expectedSize);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        TAppSettings s;
        s.HasLeft = true;
        s.Left = stored[0];
        s.Top = stored[1];
        s.Width = stored[2];
        s.Height = stored[3];
        QWidget w;
        // The minimum is set before resize, so the stored sizes are judged against 200×150 and the
        // widget's own size is 400×300.
        w.setMinimumSize(200, 150);
        w.resize(400, 300);
        ApplyWindowPlacement(w, s);
        // The whole widget geometry must lie inside the available area. On failure the message
        // prints the geometry as x,y w×h.
        QVERIFY2(screen.contains(w.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(w.x()).arg(w.y())
                                                                .arg(w.width()).arg(w.height())));
        QCOMPARE(w.size(), expectedSize.isValid() ? expectedSize : screen.marginsRemoved(FrameAllowance).size());
    }

    void missingPlacementKeysKeepTheWindowsValues() {
        // Only Left is stored. The result takes x from the settings, and y and the size from the
        // widget, which gives 70,6 at 300×200.
        TAppSettings s;
        s.HasLeft = true;
        s.Left = 70;
        QWidget w;
        w.resize(300, 200);
        w.move(5, 6);
        ApplyWindowPlacement(w, s);
        QCOMPARE(w.pos(), QPoint(70, 6));
        QCOMPARE(w.size(), QSize(300, 200));
    }

    // State 1 neither minimises nor maximises the window. Only 2 maximises it.
    void windowStateTwoMaximisesOthersDoNot_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("0") << 0 << false;
        QTest::newRow("1 (minimiert)") << 1 << false;
        QTest::newRow("2") << 2 << true;
    }
    void windowStateTwoMaximisesOthersDoNot() {
        QFETCH(int, state);
        QFETCH(bool, maximised);
        TAppSettings s;
        s.HasLeft = true;
        s.Left = 10;
        s.WindowState = state;
        QWidget w;
        ApplyWindowPlacement(w, s);
        QCOMPARE(bool(w.windowState() & Qt::WindowMaximized), maximised);
        QVERIFY(!(w.windowState() & Qt::WindowMinimized));
    }

    // The placement is captured after the window is shown, then written and read back, and a new
    // widget placed with it must match in position and size. A normal window stores WindowState 0.
    void placementSurvivesARoundTrip() {
        TIniFile ini;
        QWidget w;
        w.resize(640, 400);
        w.move(33, 44);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TAppSettings s;
        CaptureWindowPlacement(w, s);
        TSettingsFile(ini.Path).Write(s);

        QWidget again;
        ApplyWindowPlacement(again, ini.Read());
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.pos(), w.pos());
        QCOMPARE(again.size(), w.size());
        QCOMPARE(ini.Read().WindowState, 0);
    }

    // The settings are on disk soon after the window moved, not only at close: a program whose X server goes
    // away never closes its window.
    void aMovedWindowIsKeptBeforeItCloses() {
        TIniFile ini;
        QWidget w;
        w.resize(640, 400);
        w.move(33, 44);
        // The callback reads the file first and captures into those settings, so keys other than
        // the placement survive each save.
        new TPlacementKeeper(w, [&] {
            TAppSettings s = ini.Read();
            CaptureWindowPlacement(w, s);
            TSettingsFile(ini.Path).Write(s);
        });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setGeometry(70, 80, 500, 300);
        // The callback runs after the move without the window being closed. The wait allows up to
        // 60000 ms for Left to reach 70 on disk.
        QTRY_COMPARE_WITH_TIMEOUT(ini.Read().Left, std::optional<int>(70), 60000);
        const TAppSettings s = ini.Read();
        QCOMPARE(QRect(*s.Left, *s.Top, *s.Width, *s.Height), QRect(70, 80, 500, 300));
    }

    // A maximised window stores WindowState 2 together with its normal 640×400 bounds, not its
    // maximised size. Applying those bounds and maximising again must capture the same four
    // values.
    void maximisedWindowStoresItsNormalBounds() {
        QWidget w;
        w.resize(640, 400);
        w.move(33, 44);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.showMaximized();
        QTRY_VERIFY(w.windowState() & Qt::WindowMaximized);
        TAppSettings s;
        CaptureWindowPlacement(w, s);
        QCOMPARE(s.WindowState, 2);
        QCOMPARE(s.Width, std::optional<int>(640));
        QCOMPARE(s.Height, std::optional<int>(400));
        // Started maximised from these bounds and closed again: the same bounds.
        QWidget again;
        ApplyWindowPlacement(again, s);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QTRY_VERIFY(again.windowState() & Qt::WindowMaximized);
        TAppSettings next;
        CaptureWindowPlacement(again, next);
        QCOMPARE(next.Left, s.Left);
        QCOMPARE(next.Top, s.Top);
        QCOMPARE(next.Width, s.Width);
        QCOMPARE(next.Height, s.Height);
    }
};

// QTEST_MAIN creates the application object that the widget tests need and runs every slot. The
// moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(AppSettingsTest)
#include "app_settings_test.moc"
