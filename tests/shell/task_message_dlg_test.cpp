// SPDX-License-Identifier: GPL-3.0-or-later
// The task message dialog and its fallback, driven through the real widgets.
#include "shell/ApiTools.h"
#include "shell/GuiUserInterface.h"
#include "shell/HelpPages.h"
#include "shell/TaskMessageDlg.h"
#include "support/ShellTestHooks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

using namespace veldrin;

// A question that opens a modal dialog and returns its answer.
using TQuestion = int (*)();
// Registering the function-pointer type lets a QTest data column hold a question and QFETCH read
// it back.
Q_DECLARE_METATYPE(TQuestion)

namespace {

// Runs `ask` (which opens a modal dialog) while `drive` works on that dialog once it is up.
// `drive` must end the dialog.
int WithDialog(const std::function<int()>& ask, const std::function<void(QWidget*)>& drive) {
    // Makes the drive step run only once, even if another tick arrives while drive is still
    // processing events.
    bool driven = false;
    // The timer can fire while ask() blocks because the modal dialog runs its own event loop,
    // which also delivers these timeouts.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        // Until ask() has opened the dialog, activeModalWidget is null and the tick does nothing;
        // a dialog that is not yet visible is skipped as well.
        if (!dialog || !dialog->isVisible() || driven) return;
        driven = true;
        // The timer is stopped before drive runs, so waits inside drive cannot trigger another
        // tick.
        poll.stop();
        drive(dialog);
    });
    poll.start();
    // Blocks until the dialog has ended; this is why drive has to close it.
    int result = ask();
    // Only a warning: the answer is still returned, so the calling test decides whether an unseen
    // dialog matters.
    if (!driven) qWarning("dialog was never shown");
    return result;
}

// Buttons are found by the object name "Button" plus their numeric result. The list therefore
// follows the fixed order Yes, No, OK, Cancel, not the layout, and absent buttons are skipped.
QStringList ButtonTexts(QWidget* dialog) {
    QStringList texts;
    for (int r : {mrYes, mrNo, mrOk, mrCancel})
        if (auto* b = dialog->findChild<QAbstractButton*>(QStringLiteral("Button%1").arg(r))) texts << b->text();
    return texts;
}

// The buttons as laid out from left to right.
QStringList ButtonTextsInOrder(QWidget* dialog) {
    // findChildren does not return the buttons in screen order, so they are sorted by x position.
    QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    QStringList texts;
    for (auto* b : buttons)
        if (b->objectName().startsWith(QStringLiteral("Button"))) texts << b->text();
    return texts;
}

// Yields null if no button in the dialog carries that result's object name.
QAbstractButton* Button(QWidget* dialog, int result) {
    return dialog->findChild<QAbstractButton*>(QStringLiteral("Button%1").arg(result));
}

// The key is sent to the dialog itself, which handles Escape as a request to reject.
void PressEscape(QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }

void SaveScreenshot(QWidget* dialog, const QString& name) {
    // Screenshots go to a "screenshots" folder one level above the binary directory; mkpath(".")
    // creates it if it is missing.
    QDir dir(QStringLiteral(VELDRIN_BIN_DIR "/../screenshots"));
    dir.mkpath(QStringLiteral("."));
    dialog->grab().save(dir.filePath(name + QStringLiteral(".png")));
}

} // namespace

class TaskMessageDlgTest : public QObject {
    Q_OBJECT

private slots:
    // Each test starts with the task dialog switched on and fresh hooks, so scripted answers or
    // recorded questions from an earlier test cannot leak in.
    void init() {
        SetTaskDialogAvailable(true);
        test::ResetShellHooks();
    }
    // Restores the switch afterwards, so a test that turned the task dialog off does not affect
    // later ones.
    void cleanup() {
        SetTaskDialogAvailable(true);
        test::ClearShellHooks();
    }

    void saveChangesShowsItsCaptionsInOrderAndEscapeCancels() {
        QStringList order;
        bool yesIsDefault = false;
        QString caption, instruction, text;
        // ConfirmSaveChanges takes no arguments, so it can serve directly as the function that
        // opens the dialog.
        int result = WithDialog(ConfirmSaveChanges, [&](QWidget* d) {
            SaveScreenshot(d, QStringLiteral("confirm-save-changes"));
            order = ButtonTextsInOrder(d);
            // The cast is needed because isDefault exists only on QPushButton.
            yesIsDefault = static_cast<QPushButton*>(Button(d, mrYes))->isDefault();
            caption = d->windowTitle();
            instruction = d->findChild<QLabel*>(QStringLiteral("MainInstruction"))->text();
            text = d->findChild<QLabel*>(QStringLiteral("ContentText"))->text();
            // Escape comes last, so every value above is read while the dialog is still open.
            PressEscape(d);
        });
        QCOMPARE(result, mrCancel);
        // The custom captions replace Yes and No in that left-to-right order, while Cancel keeps
        // its default caption, which has no mnemonic.
        QCOMPARE(order, (QStringList{"&Speichern", "&Nicht speichern", "Abbrechen"}));
        QVERIFY(yesIsDefault);
        QCOMPARE(caption, QStringLiteral("Bestätigen"));
        QCOMPARE(instruction, QStringLiteral("Speichern?"));
        QCOMPARE(text, QStringLiteral("Möchten Sie die Änderungen speichern?"));
    }

    // One row per button, named after its German caption, with the result that clicking it must
    // return.
    void eachButtonReturnsItsResult_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("Ja") << mrYes;
        QTest::newRow("Nein") << mrNo;
        QTest::newRow("OK") << mrOk;
        QTest::newRow("Abbrechen") << mrCancel;
    }
    void eachButtonReturnsItsResult() {
        QFETCH(int, button);
        QStringList texts;
        // All four buttons are offered with OK as the default, so each row checks that its clicked
        // button's result comes back unchanged, not the default's.
        int result = WithDialog(
            [] { return TaskMessageDlgPlain("Alle?", TMsgDlgType::mtWarning, mbYes | mbNo | mbOK | mbCancel, mbOK); },
            [&](QWidget* d) {
                texts = ButtonTextsInOrder(d);
                Button(d, button)->click();
            });
        QCOMPARE(result, button);
        // The default captions give Yes and No a mnemonic but not OK and Cancel.
        QCOMPARE(texts, (QStringList{"&Ja", "&Nein", "OK", "Abbrechen"}));
    }

    void missingCaptionsFallBackToTheDefaultOnes() {
        QStringList texts;
        WithDialog(
            [] {
                // Only one caption is given for three buttons. "&Eins" goes to the first button
                // (Yes), and No and Cancel keep their default captions.
                return TaskMessageDlgFull("T", "x", "", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel,
                                          {"&Eins"}, mbNo, "");
            },
            [&](QWidget* d) {
                texts = ButtonTexts(d);
                // Passing mbNo as the default makes the No button the dialog's default push
                // button.
                QVERIFY(static_cast<QPushButton*>(Button(d, mrNo))->isDefault());
                Button(d, mrNo)->click();
            });
        QCOMPARE(texts, (QStringList{"&Eins", "&Nein", "Abbrechen"}));
    }

    // Return presses the default button (Cancel here), not the first button.
    void returnKeyPressesTheDefaultButton() {
        int result = WithDialog(
            [] { return TaskMessageDlgTitled("T", "x", TMsgDlgType::mtWarning, mbOK | mbCancel, mbCancel); },
            [](QWidget* d) { QTest::keyClick(d, Qt::Key_Return); });
        QCOMPARE(result, mrCancel);
    }

    // A yes/no question offers no Cancel, so Escape and the close box leave it open, in both dialogs.
    void yesNoQuestionIgnoresEscapeAndTheCloseBox_data() {
        QTest::addColumn<bool>("taskDialog");
        QTest::addColumn<TQuestion>("question");
        QTest::addColumn<int>("yes");   // what the question returns for Yes
        QTest::addColumn<QString>("screenshot");
        // ConfirmDelete returns a bool, so Yes is expected as 1 in the task-dialog row.
        // ConfirmOverwrite returns the mrYes result in the fallback row. Both lambdas have no
        // captures, so they convert to the plain TQuestion pointer.
        QTest::newRow("Aufgabendialog") << true << TQuestion([] { return int(ConfirmDelete("a.html")); }) << 1
                                        << QStringLiteral("confirm-delete");
        // An empty screenshot name means the fallback row saves no picture.
        QTest::newRow("Ersatzdialog") << false << TQuestion([] { return ConfirmOverwrite("/tmp/x"); }) << int(mrYes)
                                      << QString();
    }
    void yesNoQuestionIgnoresEscapeAndTheCloseBox() {
        QFETCH(bool, taskDialog);
        QFETCH(TQuestion, question);
        QFETCH(int, yes);
        QFETCH(QString, screenshot);
        // Selects either the task dialog or the fallback box for this row.
        SetTaskDialogAvailable(taskDialog);
        bool stillOpen = false;
        int result = WithDialog(question, [&](QWidget* d) {
            if (!screenshot.isEmpty()) SaveScreenshot(d, screenshot);
            PressEscape(d);
            d->close();
            // The short wait lets any close or reject request be processed before visibility is
            // checked.
            QTest::qWait(20);
            stillOpen = d->isVisible();
            // Yes finally ends the dialog, which WithDialog requires in order to return.
            Button(d, mrYes)->click();
        });
        QVERIFY(stillOpen);
        QCOMPARE(result, yes);
    }

    void onlyOkClosesWithEscapeAndTheCloseBox_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Escape") << false;
        QTest::newRow("Schließfeld") << true;
    }
    // A message with only OK has no Cancel button, yet both Escape and the close box must end it.
    void onlyOkClosesWithEscapeAndTheCloseBox() {
        QFETCH(bool, closeBox);
        int result = WithDialog(
            [] { return TaskMessageDlgTitled("Nicht gefunden", "x", TMsgDlgType::mtInformation, mbOK, mbOK); },
            [&](QWidget* d) {
                if (closeBox)
                    d->close();
                else
                    PressEscape(d);
            });
        // Ending the dialog without pressing OK reports mrCancel, not mrOk.
        QCOMPARE(result, mrCancel);
    }

    // Maps each message type to its expected window title; note that Information becomes
    // "Informationen".
    void captionAndIconFollowTheType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Warnung") << int(TMsgDlgType::mtWarning) << QStringLiteral("Warnung");
        QTest::newRow("Information") << int(TMsgDlgType::mtInformation) << QStringLiteral("Informationen");
        QTest::newRow("Frage") << int(TMsgDlgType::mtConfirmation) << QStringLiteral("Bestätigen");
        QTest::newRow("Fehler") << int(TMsgDlgType::mtError) << QStringLiteral("Fehler");
    }
    void captionAndIconFollowTheType() {
        QFETCH(int, type);
        QFETCH(QString, caption);
        QString seen;
        bool hasIcon = false;
        // The type is kept as an int in the data column and converted back to TMsgDlgType here.
        WithDialog([&] { return TaskMessageDlgPlain("x", TMsgDlgType(type), mbOK, mbOK); },
                   [&](QWidget* d) {
                       seen = d->windowTitle();
                       auto* icon = d->findChild<QLabel*>(QStringLiteral("MainIcon"));
                       // The icon only counts if a "MainIcon" label exists and holds a non-null
                       // pixmap.
                       hasIcon = icon && !icon->pixmap().isNull();
                       Button(d, mrOk)->click();
                   });
        QCOMPARE(seen, caption);
        QVERIFY(hasIcon);
        // The standard message box has the same captions.
        WithDialog([&] { return StandardMessageBox("x", TMsgDlgType(type), mbOK, mbOK); },
                   [&](QWidget* d) {
                       // The second run uses StandardMessageBox with the same type and must show
                       // the same title.
                       seen = d->windowTitle();
                       Button(d, mrOk)->click();
                   });
        QCOMPARE(seen, caption);
    }

    void linkOpensTheTargetAndLeavesTheDialogOpen() {
        QString html;
        bool openAfterClick = false, expandedHiddenFirst = false, expandedShownAfter = false;
        QString expandCaption;
        int result = WithDialog(
            [] {
                // The content mixes a link, a CRLF line break, and quote, less-than and ampersand
                // characters. The expected HTML below shows how each of these is rendered.
                return TaskMessageDlgExpanded(
                    "Veldrin", "Erst <a href=\"https://www.veldrin.example/sitemap/installation.html\">hier</a>\r\n"
                               "dann \"a<b&c\"",
                    "Ja: Kopieren\r\nNein: Bleiben", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel, mbYes,
                    "Hilfe");
            },
            [&](QWidget* d) {
                auto* content = d->findChild<QLabel*>(QStringLiteral("ContentText"));
                auto* expanded = d->findChild<QLabel*>(QStringLiteral("ExpandedText"));
                auto* expand = d->findChild<QToolButton*>(QStringLiteral("ExpandButton"));
                html = content->text();
                // Emitting linkActivated stands in for a click without having to locate the link's
                // pixels.
                emit content->linkActivated(QStringLiteral("https://www.veldrin.example/sitemap/installation.html"));
                QTest::qWait(20);
                // Activating a link must not answer the question, so the dialog is still visible.
                openAfterClick = d->isVisible();
                expandCaption = expand->text();
                // The expanded text starts hidden; the expand button, captioned with the last
                // argument "Hilfe", reveals it.
                expandedHiddenFirst = !expanded->isVisible();
                expand->click();
                expandedShownAfter = expanded->isVisible();
                SaveScreenshot(d, QStringLiteral("install-question-expanded"));
                Button(d, mrNo)->click();
            });
        QCOMPARE(result, mrNo);
        QVERIFY(openAfterClick);
        // A help page opens from the build tree's manual.
        QCOMPARE(ApiToolsTestHook::Launched(),
                 (std::vector<std::string>{LocalHelpAddress("https://www.veldrin.example/sitemap/installation.html")}));
        // The anchor markup stays as given, CRLF becomes "<br>", and the quote, less-than and
        // ampersand in the plain text become &quot;, &lt; and &amp;.
        QCOMPARE(html, QStringLiteral("Erst <a href=\"https://www.veldrin.example/sitemap/installation.html\">hier</a>"
                                      "<br>dann &quot;a&lt;b&amp;c&quot;"));
        QCOMPARE(expandCaption, QStringLiteral("Hilfe"));
        QVERIFY(expandedHiddenFirst);
        QVERIFY(expandedShownAfter);
    }

    // A clicked link has opened; Enter then answers the question with the default button.
    void returnAfterALinkClickPressesTheDefaultButton() {
        int result = WithDialog(
            [] {
                return TaskMessageDlgTitled("T", "<a href=\"https://beispiel.example/\">hier klicken</a>",
                                            TMsgDlgType::mtInformation, mbOK | mbCancel, mbOK);
            },
            [](QWidget* d) {
                auto* content = d->findChild<QLabel*>(QStringLiteral("ContentText"));
                // Clicks five pixels inside the label's content edge at mid-height, where the link
                // text begins, so the real mouse path activates the link.
                QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(content->contentsRect().left() + 5, content->height() / 2));
                // Return goes to the widget that has focus after the click, or to the dialog if
                // nothing has focus.
                QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Return);
                // If Return did not end the dialog, Cancel does, so that WithDialog returns; the
                // mrOk comparison then fails.
                if (d->isVisible()) Button(d, mrCancel)->click();
            });
        // An outside address is launched exactly as written, unlike the help page above, which was
        // mapped to the local manual.
        QCOMPARE(ApiToolsTestHook::Launched(), (std::vector<std::string>{"https://beispiel.example/"}));
        QCOMPARE(result, mrOk);
    }

    // Messages appear over the program's window, not in the middle of the screen.
    void messagesCentreOnTheMainWindow_data() {
        QTest::addColumn<bool>("taskDialog");
        QTest::newRow("Aufgabendialog") << true;
        QTest::newRow("Meldungsfenster") << false;
    }
    void messagesCentreOnTheMainWindow() {
        QFETCH(bool, taskDialog);
        SetTaskDialogAvailable(taskDialog);
        QWidget main;
        // A fixed geometry away from the screen's centre, so that centring on the screen and
        // centring on the window give clearly different positions.
        main.setGeometry(10, 20, 560, 420);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QPoint centre;
        WithDialog([] { return TaskMessageDlgPlain("Wo?", TMsgDlgType::mtInformation, mbOK, mbOK); },
                   [&](QWidget* d) {
                       // frameGeometry includes the window frame, like the main window's value it
                       // is compared with.
                       centre = d->frameGeometry().center();
                       Button(d, mrOk)->click();
                   });
        // For example, a dialog centre of (292,232) against a window centre of (290,230) gives
        // (2,2), which is within the tolerance of three pixels.
        const QPoint offset = centre - main.frameGeometry().center();
        // Rounding aside: the screen's centre lies a hundred pixels away.
        QVERIFY2(std::abs(offset.x()) <= 3 && std::abs(offset.y()) <= 3, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    void expandButtonDefaultsToEinblenden() {
        QString caption;
        bool instructionHidden = false;
        // The title and the expand caption are both empty, and there is expanded text ("mehr"), so
        // the expand button needs a default caption.
        WithDialog([] { return TaskMessageDlgFull("", "x", "mehr", TMsgDlgType::mtInformation, mbOK, {}, mbOK, ""); },
                   [&](QWidget* d) {
                       caption = d->findChild<QToolButton*>(QStringLiteral("ExpandButton"))->text();
                       // An empty title hides the main instruction label.
                       instructionHidden = !d->findChild<QLabel*>(QStringLiteral("MainInstruction"))->isVisible();
                       Button(d, mrOk)->click();
                   });
        QCOMPARE(caption, QStringLiteral("Einblenden"));
        QVERIFY(instructionHidden);
    }

    void fallbackUsesTheStandardBoxWithPlainTextAndDefaultCaptions() {
        // With the task dialog off, the same question appears as a QMessageBox.
        SetTaskDialogAvailable(false);
        QStringList texts;
        QString text, caption;
        bool isMessageBox = false;
        int result = WithDialog(ConfirmSaveChanges, [&](QWidget* d) {
            SaveScreenshot(d, QStringLiteral("fallback-save-changes"));
            // The static_cast to QMessageBox below depends on this check having held.
            isMessageBox = qobject_cast<QMessageBox*>(d) != nullptr;
            texts = ButtonTextsInOrder(d);
            caption = d->windowTitle();
            text = static_cast<QMessageBox*>(d)->text();
            Button(d, mrNo)->click();
        });
        QVERIFY(isMessageBox);
        QCOMPARE(result, mrNo);
        // The fallback drops the custom captions "&Speichern" and "&Nicht speichern" and shows the
        // default Yes, No and Cancel captions.
        QCOMPARE(texts, (QStringList{"&Ja", "&Nein", "Abbrechen"}));
        QCOMPARE(caption, QStringLiteral("Bestätigen"));
        QCOMPARE(text, QStringLiteral("Möchten Sie die Änderungen speichern?"));

        // A second run checks that Escape in the fallback also yields mrCancel.
        result = WithDialog(ConfirmSaveChanges, [](QWidget* d) { PressEscape(d); });
        QCOMPARE(result, mrCancel);
    }

    void fallbackTextLosesLinksAndGetsTheExpandedText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded");
        QTest::addColumn<QString>("shown");
        // Tags are stripped whatever their case. An unclosed "<a href=x b" has no end to strip to,
        // so it is shown unchanged.
        QTest::newRow("Link") << "a <A HREF=x>b</A> c" << "" << "a b c";
        QTest::newRow("zwei Links") << "<a href=\"1\">x</a> und <a href='2'>y</a>" << "" << "x und y";
        QTest::newRow("offen") << "a <a href=x b" << "" << "a <a href=x b";
        // CRLF becomes "\n", and the expanded text is appended on its own line after the content.
        QTest::newRow("erweitert") << "Text\r\nZeile <a href=\"u\">L</a>" << "Ja: A\r\nNein: B"
                                   << "Text\nZeile L\nJa: A\nNein: B";
    }
    void fallbackTextLosesLinksAndGetsTheExpandedText() {
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        QFETCH(QString, shown);
        SetTaskDialogAvailable(false);
        QString seen;
        WithDialog(
            [&] {
                // A custom caption and an expand caption are passed only to show that the fallback
                // ignores both.
                return TaskMessageDlgFull("Titel", text.toStdString(), expanded.toStdString(),
                                          TMsgDlgType::mtInformation, mbOK, {"Anders"}, mbOK, "Hilfe");
            },
            [&](QWidget* d) {
                seen = static_cast<QMessageBox*>(d)->text();
                // The caption "Anders" is ignored: the single button keeps the default "OK".
                QCOMPARE(ButtonTexts(d), QStringList{"OK"});
                Button(d, mrOk)->click();
            });
        QCOMPARE(seen, shown);
    }

    void scriptedAnswersAreRecordedAndNotShown() {
        // Scripted answers are used in the order they were pushed, Cancel for the first question
        // and Yes for the second, and no dialog is shown.
        TaskDialogTestHook::PushAnswer(mrCancel);
        TaskDialogTestHook::PushAnswer(mrYes);
        QCOMPARE(ConfirmOverwrite("f.txt"), mrNo);   // Cancel counts as No here
        // ConfirmCancel reports true for the scripted Yes.
        QVERIFY(ConfirmCancel());
        const auto& asked = TaskDialogTestHook::Asked();
        // Each question is recorded with its message and whether the fallback handled it.
        QCOMPARE(asked.size(), size_t(2));
        QCOMPARE(QString::fromStdString(asked[0].Message.Title), QStringLiteral("Überschreiben?"));
        QCOMPARE(QString::fromStdString(asked[0].Message.Text),
                 QStringLiteral("Soll die Datei \"f.txt\" überschrieben werden?"));
        QCOMPARE(asked[1].Message.Title, std::string());
        QCOMPARE(QString::fromStdString(asked[1].Message.Text), QStringLiteral("Möchten Sie wirklich abbrechen?"));
        QCOMPARE(asked[1].Message.Buttons, TMsgDlgButtons(mbYes | mbNo));
        QVERIFY(!asked[1].Fallback);

        // With the task dialog off, answers are still scripted, but the record is marked as
        // fallback and its text has the link stripped.
        SetTaskDialogAvailable(false);
        TaskDialogTestHook::PushAnswer(mrOk);
        TaskMessageDlgPlain("a <a href=\"u\">b</a>", TMsgDlgType::mtWarning, mbOK, mbOK);
        QVERIFY(TaskDialogTestHook::Asked().back().Fallback);
        QCOMPARE(TaskDialogTestHook::Asked().back().Message.Text, std::string("a b"));
    }

    void fixedQuestionsAskExactly() {
        using TCaptions = std::vector<std::string>;
        // Each answer is pushed just before the question that uses it, so the five records line up
        // with the five calls.
        TaskDialogTestHook::PushAnswer(mrNo);
        QCOMPARE(ConfirmSaveChanges(), mrNo);
        TaskDialogTestHook::PushAnswer(mrNo);
        // The backslash in the name is passed through to the message text unchanged.
        QVERIFY(!ConfirmDelete("docs\\a.html"));
        TaskDialogTestHook::PushAnswer(mrYes);
        QVERIFY(ConfirmDelete("b.html"));
        TaskDialogTestHook::PushAnswer(mrNo);
        QVERIFY(!ConfirmCancel());
        TaskDialogTestHook::PushAnswer(mrYes);
        QCOMPARE(ConfirmOverwrite("/x/veldrin"), mrYes);
        const auto& asked = TaskDialogTestHook::Asked();
        QCOMPARE(asked.size(), size_t(5));
        // All five questions share the confirmation type, Yes as default and no expanded text.
        for (const auto& a : asked) {
            QVERIFY(!a.Fallback);
            QCOMPARE(a.Message.DlgType, TMsgDlgType::mtConfirmation);
            QCOMPARE(a.Message.DefaultButton, mbYes);
            QCOMPARE(a.Message.ExpandedText, std::string());
        }
        const TTaskMessage& save = asked[0].Message;
        QCOMPARE(save.Title, std::string("Speichern?"));
        QCOMPARE(save.Text, std::string("Möchten Sie die Änderungen speichern?"));
        QCOMPARE(save.Buttons, TMsgDlgButtons(mbYes | mbNo | mbCancel));
        QCOMPARE(save.Captions, (TCaptions{"&Speichern", "&Nicht speichern", "Abbrechen"}));
        const TTaskMessage& del = asked[1].Message;
        QCOMPARE(del.Title, std::string("Löschen?"));
        QCOMPARE(del.Text, std::string("Möchten Sie \"docs\\a.html\" aus der Liste entfernen?"));
        QCOMPARE(del.Buttons, TMsgDlgButtons(mbYes | mbNo));
        QCOMPARE(del.Captions, (TCaptions{"&Löschen", "&Nicht löschen"}));
        // Record 2, the second ConfirmDelete, is not checked further; record 3 is ConfirmCancel.
        const TTaskMessage& cancel = asked[3].Message;
        QCOMPARE(cancel.Title, std::string());
        QCOMPARE(cancel.Captions, TCaptions{});   // the default "&Ja" and "&Nein"
        const TTaskMessage& overwrite = asked[4].Message;
        QCOMPARE(overwrite.Title, std::string("Überschreiben?"));
        QCOMPARE(overwrite.Text, std::string("Soll die Datei \"/x/veldrin\" überschrieben werden?"));
        QCOMPARE(overwrite.Buttons, TMsgDlgButtons(mbYes | mbNo));
        QCOMPARE(overwrite.Captions, TCaptions{});
    }

    void guiUserInterfaceRoutesToTheDialogs() {
        TGuiUserInterface ui;
        // With the switch on (set in init), the interface reports the task dialog as available.
        QVERIFY(ui.TaskDialogAvailable());
        // Queue: Cancel answers TaskMessageDlg and OK answers ShowMessage.
        TaskDialogTestHook::PushAnswer(mrCancel);
        TaskDialogTestHook::PushAnswer(mrOk);
        TTaskMessage m;
        m.Title = "Vorlage";
        m.Text = "fehlt";
        m.Buttons = mbOK | mbCancel;
        QCOMPARE(ui.TaskMessageDlg(m), mrCancel);
        // ShowMessage is routed through the fallback box and offers only OK, as the second record
        // shows.
        ui.ShowMessage("Hinweis", TMsgDlgType::mtInformation);
        const auto& asked = TaskDialogTestHook::Asked();
        QCOMPARE(asked.size(), size_t(2));
        QCOMPARE(asked[0].Message.Title, std::string("Vorlage"));
        QVERIFY(asked[1].Fallback);
        QCOMPARE(asked[1].Message.Buttons, TMsgDlgButtons(mbOK));
        // The interface's answer follows the global switch.
        SetTaskDialogAvailable(false);
        QVERIFY(!ui.TaskDialogAvailable());
    }
};

QTEST_MAIN(TaskMessageDlgTest)
#include "task_message_dlg_test.moc"
