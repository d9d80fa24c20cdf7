// SPDX-License-Identifier: GPL-3.0-or-later
// The per-file attribute dialog and the two date conversions.
#include "FormMainTestSupport.h"

#include "base/DateText.h"
#include "ui/FileOptionDialog.h"
#include "ui/FormHelpers.h"
#include "ui/OptionalDateEdit.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace veldrin;
using namespace veldrin::test;

// Qt Test case for the per-file attribute dialog TFormFileOption and the DateTextToDate /
// DateToDateText pair; init runs before every slot and calls ResetHooks, so later slots can read
// Requests() and Asked() from index 0.
class FileOptionDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ResetHooks(); }

    // Each row maps a date text to a serial day number, with 0.0 meaning no valid date. The rows
    // fix 1899-12-31 as day 1. An impossible date (30 February), letters and unpadded fields
    // ("2016-5-3") give 0. A separator other than '-' is still accepted: "2016/05/31" gives 42521.
    void dateTextConversions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("31 May 2016") << "2016-05-31" << 42521.0;
        QTest::newRow("30 Feb") << "2016-02-30" << 0.0;
        QTest::newRow("letters") << "abcd-ef-gh" << 0.0;
        QTest::newRow("other separators") << "2016/05/31" << 42521.0;
        QTest::newRow("short") << "2016-5-3" << 0.0;
        QTest::newRow("leap day") << "2000-02-29" << 36585.0;
        QTest::newRow("day one") << "1899-12-31" << 1.0;
    }
    // Parsing is checked for every row. The reverse direction is checked only where a round trip
    // holds: a value of at least 1 and dash-separated text. The slash row is left out because
    // printing 42521 gives "2016-05-31", not the slash form. The rows with value 0 are left out
    // because values below 1 print as the empty string.
    void dateTextConversions() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(DateTextToDate(text.toStdString()), value);
        if (value >= 1.0 && text.contains('-')) QCOMPARE(QString::fromStdString(DateToDateText(value)), text);
    }

    // No date text comes out below 1.0, for 0.99 as for negative values. A fractional part is
    // dropped, so 42521.75 still prints as 2016-05-31. DateOf maps the same serial numbers onto
    // QDate for the date edit.
    void dateToTextOfSmallValuesIsEmpty() {
        QCOMPARE(DateToDateText(0.99), std::string());
        QCOMPARE(DateToDateText(-1.0), std::string());
        QCOMPARE(DateToDateText(42521.75), std::string("2016-05-31"));
        QCOMPARE(TOptionalDateEdit::DateOf(42521.0), QDate(2016, 5, 31));
    }

    // OK follows the file name field: typing "a" enables it and Backspace disables it again. While
    // OK is disabled, Return must not accept the dialog. Escape closes it with QDialog::Rejected.
    void okFollowsTheFileName() {
        TFormFileOption dialog;
        dialog.show();
        QVERIFY(!dialog.BtnOk->isEnabled());
        QTest::keyClicks(dialog.EditFileName, QStringLiteral("a"));
        QVERIFY(dialog.BtnOk->isEnabled());
        QTest::keyClick(dialog.EditFileName, Qt::Key_Backspace);
        QVERIFY(!dialog.BtnOk->isEnabled());
        QTest::keyClick(dialog.EditFileName, Qt::Key_Return);
        QVERIFY(dialog.isVisible());   // Enter does nothing while OK is disabled
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // Pins the fixed layout and contents: the German title, 468x347 size, 11 priority and 8
    // change-frequency entries, and the placeholders shown while nothing is chosen. With no choice
    // made, PriorityText is empty. Index 3 of the change-frequency list yields "daily".
    void controlsAndPlaceholders() {
        TFormFileOption dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Besondere Attribute für ausgewählte Datei"));
        QCOMPARE(dialog.size(), QSize(468, 347));
        QCOMPARE(dialog.CoboxPriority->count(), 11);
        QCOMPARE(dialog.CoboxChangefreq->count(), 8);
        QCOMPARE(dialog.CoboxPriority->placeholderText(), QStringLiteral("(leer = Standard)"));
        QCOMPARE(dialog.EditPageTitle->placeholderText(), QStringLiteral("(leer = aus Datei lesen)"));
        QCOMPARE(dialog.EditFileName->width(), 416);
        // The browse button has a second image for its hot and pressed looks.
        const QIcon browse = dialog.EditFileNameButton->icon();
        // The Normal and Active pixmaps are compared as QImage so that their pixels are compared,
        // not the pixmap objects.
        QVERIFY(browse.pixmap(16, 16, QIcon::Normal).toImage() != browse.pixmap(16, 16, QIcon::Active).toImage());
        QCOMPARE(dialog.PriorityText(), std::string());
        dialog.CoboxChangefreq->setCurrentIndex(3);
        QCOMPARE(dialog.ChangefreqText(), std::string("daily"));
    }

    // DateOf(5) is a valid QDate, yet after show the edit reports IsEmpty, and its DateValue
    // prints as "". After hide, SetDateValue with a real date survives the next show. Selecting
    // all and pressing Delete empties the field again. Typing a single digit afterwards gives a
    // date, not an empty field.
    void dayValuesBelowTenShowNoDate() {
        TFormFileOption dialog;
        dialog.EditLastMod->setDate(TOptionalDateEdit::DateOf(5));
        dialog.show();
        QVERIFY(dialog.EditLastMod->IsEmpty());
        QCOMPARE(DateToDateText(dialog.EditLastMod->DateValue()), std::string());
        dialog.hide();
        dialog.EditLastMod->SetDateValue(DateTextToDate("2016-05-31"));
        dialog.show();
        QCOMPARE(DateToDateText(dialog.EditLastMod->DateValue()), std::string("2016-05-31"));
        // The user can empty the field again.
        dialog.EditLastMod->setFocus();
        dialog.EditLastMod->selectAll();
        QTest::keyClick(dialog.EditLastMod, Qt::Key_Delete);
        QVERIFY(dialog.EditLastMod->IsEmpty());
        // Typing into an empty field starts from a real date.
        QTest::keyClicks(dialog.EditLastMod, QStringLiteral("1"));
        QVERIFY(!dialog.EditLastMod->IsEmpty());
    }

    // The loop runs twice, once with an empty field and once with a date. A single Tab must leave
    // the whole date field for BtnOk rather than step through its sections. Backtab returns into
    // the field, and a second Backtab reaches CoboxChangefreq. Keys are sent to
    // QApplication::focusWidget() so each click lands where keyboard focus really is.
    void oneTabLeavesTheDateFieldArrowsAndTypingMoveInside() {
        TFormFileOption dialog;
        dialog.EditFileName->setText(QStringLiteral("a.html"));
        dialog.show();
        dialog.activateWindow();
        // Focus checks only work in an active window, hence the wait. QTRY_VERIFY then polls until
        // the focus change has been delivered.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        for (bool empty : {true, false}) {
            if (empty)
                dialog.EditLastMod->Clear();
            else
                dialog.EditLastMod->setDate(QDate(2016, 5, 31));
            dialog.EditLastMod->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(dialog.EditLastMod->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(dialog.BtnOk->hasFocus(), empty ? "empty field" : "with a date");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QVERIFY(dialog.EditLastMod->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QVERIFY2(dialog.CoboxChangefreq->hasFocus(), empty ? "empty field" : "with a date");
        }
        // Inside the field: the arrow keys go from day to month, typing fills the sections one after another.
        dialog.EditLastMod->setFocus(Qt::TabFocusReason);
        // Three Right presses starting in the day section end in the month section, so the arrows
        // move inside the field rather than out of it.
        dialog.EditLastMod->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(dialog.EditLastMod, Qt::Key_Right);
        QTest::keyClick(dialog.EditLastMod, Qt::Key_Right);
        QTest::keyClick(dialog.EditLastMod, Qt::Key_Right);
        QCOMPARE(dialog.EditLastMod->currentSection(), QDateTimeEdit::MonthSection);
        dialog.EditLastMod->setSelectedSection(QDateTimeEdit::DaySection);
        // With the day section selected, "01022015" fills day, month and year in turn and gives 1
        // February 2015. Focus stays in the field afterwards.
        QTest::keyClicks(dialog.EditLastMod, QStringLiteral("01022015"));
        QCOMPARE(dialog.EditLastMod->date(), QDate(2015, 2, 1));
        QVERIFY(dialog.EditLastMod->hasFocus());
    }

    void okAndCancelStandApart() {
        TFormFileOption dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // QRect::right() is left + width - 1, so one more is subtracted to count only the empty
        // pixels between the buttons. For example, OK spanning 100..179 and Cancel starting at 186
        // gives 186 - 179 - 1 = 6. The gap must be positive and at least the style spacing.
        const int gap = dialog.BtnCancel->geometry().left() - dialog.BtnOk->geometry().right() - 1;
        QVERIFY2(gap >= StyleSpacing(&dialog) && gap > 0, qPrintable(QString::number(gap)));
    }

    // PushAnswer queues the path the file dialog returns, and Requests records each request in
    // order. A picked path is written relative to LocalPath with backslashes: a file under
    // site/docs becomes "docs\Seite.html". The first request has an empty Value because the name
    // field is still empty.
    void browseGivesPathsRelativeToTheLocalFolder() {
        TProgramFolder pf;
        const std::string inside = pf.Write("site/docs/Seite.html", "x");
        const std::string above = pf.Write("oben.pdf", "x");
        TFormFileOption dialog;
        dialog.LocalPath = pf.Site();
        UiDialogTestHook::PushAnswer(inside);
        dialog.EditFileNameButton->trigger();
        QCOMPARE(dialog.EditFileName->text(), QStringLiteral("docs\\Seite.html"));
        QCOMPARE(UiDialogTestHook::Requests()[0].Title, std::string("Datei wählen"));
        QCOMPARE(UiDialogTestHook::Requests()[0].Value, std::string());
        // With the name of an existing file: its folder and the file itself preselected.
        UiDialogTestHook::PushAnswer(above);
        dialog.EditFileNameButton->trigger();
        // The second request starts from the file already in the field. Value is its full path,
        // and Folder is its directory; pf.Site() already ends with a separator, so "docs" is
        // appended directly. A file above the site folder comes back as "..\oben.pdf".
        QCOMPARE(UiDialogTestHook::Requests()[1].Value, inside);
        QCOMPARE(UiDialogTestHook::Requests()[1].Folder, pf.Site() + "docs");
        QCOMPARE(dialog.EditFileName->text(), QStringLiteral("..\\oben.pdf"));
        // Empty name: no preset, the previous start folder.
        dialog.EditFileName->clear();
        // A std::nullopt answer is a cancelled pick, so the field stays empty.
        UiDialogTestHook::PushAnswer(std::nullopt);
        dialog.EditFileNameButton->trigger();
        QCOMPARE(UiDialogTestHook::Requests()[2].Value, std::string());
        // Folder is the folder of the previous pick, since "oben.pdf" lies directly in
        // pf.Folder(), taken without its trailing separator.
        QCOMPARE(UiDialogTestHook::Requests()[2].Folder, pf.Folder().substr(0, pf.Folder().size() - 1));
        QCOMPARE(dialog.EditFileName->text(), QString());
    }

    // The page opens at its section: what reaches the desktop is a forwarding page in the state folder
    // that leads to the build tree's manual with the anchor (an opener drops the anchor of a file address).
    void helpLinkOpensThePage() {
        // XDG_STATE_HOME is pointed at a temporary directory so the forwarding page is written
        // there and removed with it. The old value is restored right after the emit, before any
        // check can end the slot early.
        QTemporaryDir state;
        const QByteArray oldState = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
        TFormFileOption dialog;
        emit dialog.LinkLabelHelp->linkActivated(
            QStringLiteral("https://www.veldrin.example/sitemap/erweiterte-einstellungen.html#besondere-attribute"));
        qputenv("XDG_STATE_HOME", oldState);
        // Exactly one launch must be recorded. Its path lies under the state folder's
        // veldrin/hilfe/ and carries no '#'. The anchor appears only inside the page, in its link
        // to the manual, and in the label's own text.
        QCOMPARE(ApiToolsTestHook::Launched().size(), size_t(1));
        const QString opened = QString::fromStdString(ApiToolsTestHook::Launched()[0]);
        QVERIFY2(opened.startsWith(state.path() + QStringLiteral("/veldrin/hilfe/")) && !opened.contains(u'#'),
                 qPrintable(opened));
        QFile page(opened);
        QVERIFY(page.open(QIODevice::ReadOnly));
        QVERIFY(page.readAll().contains("/share/veldrin/handbuch/erweiterte-einstellungen.html#besondere-attribute\""));
        QVERIFY(dialog.LinkLabelHelp->text().contains(QStringLiteral("erweiterte-einstellungen.html#besondere-attribute")));
    }
};

// The Q_OBJECT class is declared in this .cpp, so its moc output is included at the end of the
// file.
VELDRIN_UI_TEST_MAIN(FileOptionDialogTest)
#include "file_option_dialog_test.moc"
