// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's project workflow: creation, opening, creating, switching, saving, closing.
#include "FormMainTestSupport.h"
#include "ui/FileTagsModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

using namespace veldrin;
using namespace veldrin::test;

namespace {

// Replaces the whole settings file with `text` as raw bytes. Callers supply the section header and
// CRLF line ends.
void WriteSettings(const std::string& text) {
    std::ofstream(SettingsFilePath(), std::ios::binary) << text;
}

// Loads a fresh project object, so assertions see what is on disk rather than the form's in-memory
// project.
std::unique_ptr<TSitemapProject> ReadProject(const std::string& file) {
    auto project = std::make_unique<TSitemapProject>();
    project->LoadFromFile(file);
    return project;
}

// Joins the note lines, each followed by "\n", so a test can search the stored notes with find.
// The result is empty when there are no notes.
std::string Notes(const std::string& file) {
    TSitemapProject project;
    project.LoadFromFile(file);
    std::string text;
    for (const auto& line : project.Notes()) text += line + "\n";
    return text;
}

} // namespace

class FormMainProjectTest : public QObject {
    Q_OBJECT
private slots:
    // Clears the queued dialog answers before every test function, since each test pushes exactly
    // the answers it expects to be asked.
    void init() { ResetHooks(); }

    // Only files named *.prj.xml directly in the folder are listed: "unter/x.prj.xml" and
    // "kein-projekt.xml" are left out. The name is the file name without .prj.xml, so "a.b" keeps
    // its dot. LastProject "zweites" still finds "Zweites" despite the letter case.
    void creationListsProjectFilesAndOpensTheLastOne() {
        TProgramFolder pf;
        pf.WriteProject("a.b");
        pf.WriteProject("Zweites");
        pf.Write("unter/x.prj.xml", "<project/>");
        pf.Write("kein-projekt.xml", "<project/>");
        WriteSettings("[Options]\r\nLastProject=zweites\r\n");
        auto form = NewForm();
        QStringList names;
        const QComboBox* projects = form->TabShStart->CoboxProject;
        for (int i = 0; i < projects->count(); ++i) names << projects->itemText(i);
        // The list is sorted before comparing because the combo order is not what is tested. The
        // sort is case-sensitive, so "Zweites" comes before "a.b".
        names.sort();
        QCOMPARE(names, QStringList({"Zweites", "a.b"}));
        QCOMPARE(form->TabShStart->CoboxProject->currentText(), QStringLiteral("Zweites"));
        QVERIFY(form->Project() != nullptr);
        QVERIFY(form->windowTitle().startsWith(QStringLiteral("Zweites - Veldrin")));
        // These values are the ones WriteProject stored, now shown in the start page widgets; the
        // include filter has 7 lines.
        QCOMPARE(form->TabShStart->EditLocalPath->text().toStdString(), pf.Site());
        QCOMPARE(form->TabShStart->CoboxDomainURL->currentText(), QStringLiteral("https://www.beispiel.example/"));
        QCOMPARE(form->TabShFilter->MemoIncludeFiles->toPlainText().split('\n').size(), 7);
        // Filling the widgets from the file is not an edit, so nothing is modified, no dialog was
        // shown, and the start page is current.
        QVERIFY(!form->ProjectModified());
        QVERIFY(TaskDialogTestHook::Asked().empty());
        QCOMPARE(form->PageControl->currentWidget(), form->TabShStart);
    }

    // With no settings there is no selection (index -1) and no project. The window title reads
    // "kein Projekt", and the window is exactly 792 wide and at least 469 high.
    void firstStartShowsNoProjectAtDesignSize() {
        TProgramFolder pf;
        pf.WriteProject("Eins");
        auto form = NewForm();
        QCOMPARE(form->TabShStart->CoboxProject->currentIndex(), -1);
        QVERIFY(form->Project() == nullptr);
        QVERIFY(!form->ProjectModified());   // filling the default lists is no edit
        // The priority combo is left unselected too.
        QCOMPARE(form->TabShAttributes->CoboxDefaultPriority->currentIndex(), -1);
        QVERIFY(form->windowTitle().startsWith(QStringLiteral("kein Projekt - Veldrin")));
        QCOMPARE(form->width(), 792);
        QVERIFY(form->height() >= 469);
        QVERIFY(!form->EnhancedOptionsShown());
        // Enabled states are updated in the idle handler, so it runs before the path field is
        // checked.
        form->ApplicationIdle();
        QVERIFY(!form->TabShStart->EditLocalPath->isEnabled());
        QVERIFY(!form->TabShStart->LinkLabelEnhanced->isVisibleTo(form.get()));
        QVERIFY(form->TabShStart->LinkLabelInfo->isVisibleTo(form.get()));
    }

    // A LastProject with no matching file opens nothing and shows no message.
    void lastProjectThatNoLongerExistsOpensNothingSilently() {
        TProgramFolder pf;
        pf.WriteProject("Eins");
        WriteSettings("[Options]\r\nLastProject=Weg\r\n");
        auto form = NewForm();
        QCOMPARE(form->TabShStart->CoboxProject->currentIndex(), -1);
        QVERIFY(form->Project() == nullptr);
        QVERIFY(TaskDialogTestHook::Asked().empty());
    }

    // The XML is cut short, so loading fails. One mrOk is queued for the report. Its text starts
    // with "Ungültige Projektdatei", the quoted path and CRLF, and the reader's own message
    // follows.
    void invalidProjectFileIsReportedWithPathAndReason() {
        TProgramFolder pf;
        const std::string file = pf.Write("kaputt.prj.xml", "<project><name>kaputt</name");
        WriteSettings("[Options]\r\nLastProject=kaputt\r\n");
        TaskDialogTestHook::PushAnswer(mrOk);
        auto form = NewForm();
        QCOMPARE(TaskDialogTestHook::Asked().size(), size_t(1));
        const std::string text = TaskDialogTestHook::Asked()[0].Message.Text;
        const std::string head = "Ungültige Projektdatei \"" + file + "\"\r\n";
        QCOMPARE(QString::fromStdString(text.substr(0, head.size())), QString::fromStdString(head));
        QVERIFY(text.size() > head.size());   // the reader's own message follows on its own line
        // After the failure, no project is open and the list has no selection.
        QVERIFY(form->Project() == nullptr);
        QCOMPARE(form->TabShStart->CoboxProject->currentIndex(), -1);
        form->ApplicationIdle();
        QVERIFY(!form->TabShStart->EditLocalPath->isEnabled());
    }

    // The file is deleted after the form has listed it, so the entry still exists. Selecting it
    // reports "nicht gefunden", leaves no project open and clears the selection.
    void missingProjectFileWhenSwitching() {
        TProgramFolder pf;
        pf.WriteProject("Eins");
        const std::string gone = pf.WriteProject("Weg");
        auto form = NewForm();
        std::filesystem::remove(gone);
        TaskDialogTestHook::PushAnswer(mrOk);
        form->TabShStart->CoboxProject->setCurrentIndex(form->TabShStart->CoboxProject->findText("Weg"));
        QCOMPARE(AskedTexts(), QStringList({QString::fromStdString("Die Datei \"" + gone + "\" wurde nicht gefunden.")}));
        QVERIFY(form->Project() == nullptr);
        QCOMPARE(form->TabShStart->CoboxProject->currentIndex(), -1);
    }

    // Each row is the dialog result for the save question; the row name is the matching button
    // text.
    void switchingAsksToSaveChanges_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("Abbrechen") << mrCancel;
        QTest::newRow("Speichern") << mrYes;
        QTest::newRow("Nicht speichern") << mrNo;
    }
    // A is edited through the notes memo, and switching to B must ask "Speichern?" exactly once.
    // On Cancel, A stays selected, open and edited, and its file is untouched. On Yes or No, B
    // opens unmodified with its own domain.
    void switchingAsksToSaveChanges() {
        QFETCH(int, answer);
        TProgramFolder pf;
        const std::string fileA = pf.WriteProject("A");
        pf.WriteProject("B", [](TSitemapProject& p) { p.SetDomainURL("https://b.example/"); });
        WriteSettings("[Options]\r\nLastProject=A\r\n");
        auto form = NewForm();
        form->TabShNote->MemoNote->setPlainText(QStringLiteral("geändert"));
        QVERIFY(form->ProjectModified());
        TaskDialogTestHook::PushAnswer(answer);
        form->TabShStart->CoboxProject->setCurrentIndex(form->TabShStart->CoboxProject->findText("B"));
        QCOMPARE(TaskDialogTestHook::Asked().size(), size_t(1));
        QCOMPARE(QString::fromStdString(TaskDialogTestHook::Asked()[0].Message.Title), QStringLiteral("Speichern?"));
        if (answer == mrCancel) {
            QCOMPARE(form->TabShStart->CoboxProject->currentText(), QStringLiteral("A"));
            QCOMPARE(form->Project()->Name(), std::string("A"));
            QVERIFY(form->ProjectModified());
            QCOMPARE(form->TabShNote->MemoNote->toPlainText(), QStringLiteral("geändert"));
            // Reads A's file from disk, showing that Cancel wrote nothing.
            QVERIFY(Notes(fileA).find("geändert") == std::string::npos);
            return;
        }
        QCOMPARE(form->TabShStart->CoboxProject->currentText(), QStringLiteral("B"));
        QCOMPARE(QString::fromStdString(form->Project()->Name()), QStringLiteral("B"));
        QCOMPARE(form->TabShStart->CoboxDomainURL->currentText(), QStringLiteral("https://b.example/"));
        QVERIFY(!form->ProjectModified());
        // The edit is in A's file exactly when the answer was Yes.
        QCOMPARE(Notes(fileA).find("geändert") != std::string::npos, answer == mrYes);
        // The save keeps A's own name instead of taking the name of the target B.
        if (answer == mrYes) QCOMPARE(ReadProject(fileA)->Name(), std::string("A"));
    }

    // A save that fails during a switch must abort the switch: A stays open, selected and
    // modified.
    void switchingWhenSavingFailsKeepsTheOpenProjectSelected() {
        TProgramFolder pf;
        const std::string fileA = pf.WriteProject("A");
        const std::string fileB = pf.WriteProject("B", [](TSitemapProject& p) { p.SetDomainURL("https://b.example/"); });
        WriteSettings("[Options]\r\nLastProject=A\r\n");
        auto form = NewForm();
        // A's file can no longer be replaced: a folder stands in its place.
        std::filesystem::remove(fileA);
        // A non-empty directory now occupies A's file path, so writing the project there fails.
        std::filesystem::create_directories(fileA + "/belegt");
        form->TabShNote->MemoNote->setPlainText(QStringLiteral("nur in A"));
        // Answers are used in queue order: Yes for the save question, then Ok for the failure
        // report.
        TaskDialogTestHook::PushAnswer(mrYes);   // "Speichern"
        TaskDialogTestHook::PushAnswer(mrOk);    // the error report
        form->TabShStart->CoboxProject->setCurrentIndex(form->TabShStart->CoboxProject->findText("B"));
        QCOMPARE(TaskDialogTestHook::Asked().size(), size_t(2));
        QCOMPARE(form->Project()->Name(), std::string("A"));
        QCOMPARE(form->TabShStart->CoboxProject->currentText(), QStringLiteral("A"));
        QVERIFY(form->ProjectModified());
        // Saving now aims at A's own file again, never at B's.
        TaskDialogTestHook::PushAnswer(mrOk);
        // The earlier mrOk is queued for a report from this save, whose target is still the
        // directory. What matters is that B's file is not touched.
        QTest::mouseClick(form->TabShStart->BtnSaveProject, Qt::LeftButton);
        QVERIFY(Notes(fileB).find("nur in A") == std::string::npos);
        QCOMPARE(ReadProject(fileB)->DomainURL(), std::string("https://b.example/"));
    }

    // The name answer "  Neu  " is trimmed to "Neu", Neu.prj.xml is written, and the entry is
    // appended last. The new project starts with 6 exclude lines and the default note.
    void newProjectIsWrittenWithDefaultsAndOpened() {
        TProgramFolder pf;
        pf.WriteProject("A");
        WriteSettings("[Options]\r\nLastProject=A\r\n");
        auto form = NewForm();
        UiDialogTestHook::PushAnswer(std::string("  Neu  "));
        QTest::mouseClick(form->TabShStart->BtnNewProject, Qt::LeftButton);
        QCOMPARE(UiDialogTestHook::Requests().size(), size_t(1));
        QCOMPARE(UiDialogTestHook::Requests()[0].Title, std::string("Neues Projekt"));
        QCOMPARE(UiDialogTestHook::Requests()[0].Prompt, std::string("Projektname"));
        QVERIFY(TaskDialogTestHook::Asked().empty());   // nothing changed: no question
        QVERIFY(std::filesystem::exists(pf.Folder() + "Neu.prj.xml"));
        QCOMPARE(form->TabShStart->CoboxProject->currentText(), QStringLiteral("Neu"));
        // The new entry goes at the end of the list rather than being sorted in.
        QCOMPARE(form->TabShStart->CoboxProject->currentIndex(), form->TabShStart->CoboxProject->count() - 1);
        QCOMPARE(form->Project()->Name(), std::string("Neu"));
        QCOMPARE(form->TabShFilter->MemoExcludeFiles->toPlainText().split('\n').size(), 6);
        QCOMPARE(form->TabShNote->MemoNote->toPlainText(), QStringLiteral("(Hier können Sie beliebige Notizen zum Projekt hinterlegen)"));
        QVERIFY(form->windowTitle().startsWith(QStringLiteral("Neu - Veldrin")));
        // Saving the new project's changes (switching away) writes its own file, not "unbenannt".
        form->TabShNote->MemoNote->setPlainText(QStringLiteral("Notiz"));
        // Yes saves the pending edit on the way to A, and it must land in Neu.prj.xml; no
        // "unbenannt" file may appear.
        TaskDialogTestHook::PushAnswer(mrYes);
        form->TabShStart->CoboxProject->setCurrentIndex(form->TabShStart->CoboxProject->findText("A"));
        QVERIFY(Notes(pf.Folder() + "Neu.prj.xml").find("Notiz") != std::string::npos);
        QVERIFY(!std::filesystem::exists(pf.Folder() + "unbenannt.prj.xml"));
    }

    // Like switching and closing: a changed project is left only after the save question.
    void newProjectAsksToSaveChanges_data() { switchingAsksToSaveChanges_data(); }
    // Reuses the three answer rows. The save question comes before the new project is created.
    // Cancel keeps A edited and creates no file; Yes or No opens Neu unmodified.
    void newProjectAsksToSaveChanges() {
        QFETCH(int, answer);
        TProgramFolder pf;
        const std::string fileA = pf.WriteProject("A");
        WriteSettings("[Options]\r\nLastProject=A\r\n");
        auto form = NewForm();
        form->TabShNote->MemoNote->setPlainText(QStringLiteral("geändert"));
        UiDialogTestHook::PushAnswer(std::string("Neu"));
        TaskDialogTestHook::PushAnswer(answer);
        QTest::mouseClick(form->TabShStart->BtnNewProject, Qt::LeftButton);
        QCOMPARE(TaskDialogTestHook::Asked().size(), size_t(1));
        QCOMPARE(QString::fromStdString(TaskDialogTestHook::Asked()[0].Message.Title), QStringLiteral("Speichern?"));
        // This is checked before branching: A's file holds the edit only after Yes, and not after
        // Cancel.
        QCOMPARE(Notes(fileA).find("geändert") != std::string::npos, answer == mrYes);
        if (answer == mrCancel) {
            QVERIFY(!std::filesystem::exists(pf.Folder() + "Neu.prj.xml"));
            QCOMPARE(form->Project()->Name(), std::string("A"));
            QCOMPARE(form->TabShStart->CoboxProject->currentText(), QStringLiteral("A"));
            QCOMPARE(form->TabShNote->MemoNote->toPlainText(), QStringLiteral("geändert"));
            QVERIFY(form->ProjectModified());
            return;
        }
        QCOMPARE(form->Project()->Name(), std::string("Neu"));
        QVERIFY(!form->ProjectModified());
    }

    // Strg+S saves from every page, as the button does; without changes it does nothing.
    void ctrlSSavesTheProject() {
        TProgramFolder pf;
        const std::string file = pf.WriteProject("A");
        WriteSettings("[Options]\r\nLastProject=A\r\n");
        auto form = NewForm();
        // The window is activated and waited for so that the typed keys and the shortcut reach it
        // as they would from a user.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->PageControl->setCurrentWidget(form->TabShNote);
        form->TabShNote->MemoNote->setFocus();
        QTest::keyClicks(form->TabShNote->MemoNote, QStringLiteral("Tastatur"));
        form->ApplicationIdle();
        QVERIFY(form->ProjectModified());
        const QString typed = form->TabShNote->MemoNote->toPlainText();
        // Ctrl+S is pressed while the memo has focus. Afterwards the project is no longer
        // modified, the file holds the typed text, and the memo is unchanged, so the key was not
        // taken as text.
        QTest::keyClick(form->TabShNote->MemoNote, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!form->ProjectModified());
        QVERIFY(Notes(file).find("Tastatur") != std::string::npos);
        QCOMPARE(form->TabShNote->MemoNote->toPlainText(), typed);   // the key typed nothing
        QVERIFY(TaskDialogTestHook::Asked().empty());
    }

    // Refused names: an existing name in any letter case, names with slash or backslash, "." and
    // "..", and names with a control character. Each row gives a fragment the error text must
    // contain.
    void newProjectNamesThatAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("exists") << "A" << "\"A\" ist bereits vorhanden.";
        QTest::newRow("exists in other letter case") << "a" << "\"a\" ist bereits vorhanden.";
        QTest::newRow("slash") << "a/b" << "ist kein gültiger Projektname";
        QTest::newRow("backslash") << "a\\b" << "ist kein gültiger Projektname";
        QTest::newRow("dot") << "." << "ist kein gültiger Projektname";
        QTest::newRow("dotdot") << ".." << "ist kein gültiger Projektname";
        QTest::newRow("control") << "a\tb" << "ist kein gültiger Projektname";
    }
    void newProjectNamesThatAreRefused() {
        QFETCH(QString, name);
        QFETCH(QString, error);
        TProgramFolder pf;
        pf.WriteProject("A");
        WriteSettings("[Options]\r\nLastProject=A\r\n");
        auto form = NewForm();
        // Counts the folder entries before the attempt. Afterwards the count must be equal,
        // proving no file was written.
        const auto before = std::distance(std::filesystem::directory_iterator(pf.Folder()), {});
        UiDialogTestHook::PushAnswer(name.toStdString());
        TaskDialogTestHook::PushAnswer(mrOk);
        QTest::mouseClick(form->TabShStart->BtnNewProject, Qt::LeftButton);
        QCOMPARE(AskedTexts().size(), 1);
        // One error dialog is expected, answered by the queued mrOk, and A stays open and
        // selected.
        QVERIFY2(AskedTexts()[0].contains(error), qPrintable(AskedTexts()[0]));
        QCOMPARE(std::distance(std::filesystem::directory_iterator(pf.Folder()), {}), before);
        QCOMPARE(form->Project()->Name(), std::string("A"));
        QCOMPARE(form->TabShStart->CoboxProject->currentText(), QStringLiteral("A"));
    }

    // With both Test1 and test1 present, an exact name match wins. "TEST1" matches neither
    // exactly, so an empty expected value means either entry may open.
    void lastProjectPrefersTheExactNameOverOneInOtherLetterCase_data() {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("opened");
        QTest::newRow("lower") << "test1" << "test1";
        QTest::newRow("upper") << "Test1" << "Test1";
        QTest::newRow("neither") << "TEST1" << "";   // either of the two; the list decides
    }
    void lastProjectPrefersTheExactNameOverOneInOtherLetterCase() {
        QFETCH(QString, last);
        QFETCH(QString, opened);
        TProgramFolder pf;
        pf.WriteProject("Test1", [](TSitemapProject& p) { p.SetDomainURL("https://gross.example/"); });
        pf.WriteProject("test1", [](TSitemapProject& p) { p.SetDomainURL("https://klein.example/"); });
        WriteSettings("[Options]\r\nLastProject=" + last.toStdString() + "\r\n");
        auto form = NewForm();
        QVERIFY(form->Project());
        const QString name = form->TabShStart->CoboxProject->currentText();
        QVERIFY(name.compare(last, Qt::CaseInsensitive) == 0);
        if (!opened.isEmpty()) QCOMPARE(name, opened);
        // The open project is the file of that very entry.
        QCOMPARE(form->TabShStart->CoboxDomainURL->currentText(), name == QStringLiteral("Test1")
                                                         ? QStringLiteral("https://gross.example/")
                                                         : QStringLiteral("https://klein.example/"));
        QCOMPARE(form->TabShStart->CoboxProject->count(), 2);
        // Ending stores the open project's own name.
        form.reset();
        QCOMPARE(TSettingsFile().Read().LastProject, name.toStdString());
    }

    void specialSiteNoticeWrapsWithinTheWindow() {
        TProgramFolder pf;
        pf.WriteProject("A");
        pf.WriteProject("Sonderseite.Example");
        // The project name plus AllowSpecial=1 switch the special mode on. The notice must fit
        // inside the start page at full width and after the window shrinks.
        WriteSettings("[Options]\r\nLastProject=Sonderseite.Example\r\nAllowSpecial=1\r\n");
        auto form = NewForm();
        QVERIFY(form->SpecialSite());
        QCOMPARE(form->width(), 792);   // the notice does not widen the window
        auto wholeNoticeShown = [&] {
            QLabel* notice = form->TabShStart->LabelSpecialSite;
            // The short wait lets pending layout events run before sizes are measured.
            QTest::qWait(10);
            // Maps the notice's rectangle into start page coordinates. It must lie inside the page
            // and be at least as tall as its wrapped text needs.
            const QRect inPage(notice->mapTo(form->TabShStart, QPoint(0, 0)), notice->size());
            return form->TabShStart->rect().contains(inPage) &&
                   notice->height() >= notice->heightForWidth(notice->width());
        };
        QVERIFY(wholeNoticeShown());
        // resize(1, 1) shrinks the window to its minimum, which is below 792, so the notice has to
        // wrap onto more than one line.
        form->resize(1, 1);
        QVERIFY(form->width() < 792);
        const QLabel* notice = form->TabShStart->LabelSpecialSite;
        QVERIFY(notice->height() > notice->fontMetrics().height());   // wrapped
        QVERIFY(wholeNoticeShown());
        // Switched on while the window is at its smallest: the window makes room for the notice.
        form->TabShStart->CoboxProject->setCurrentIndex(form->TabShStart->CoboxProject->findText("A"));
        QCOMPARE(form->TabShStart->LabelSpecialSite->text(), QString());
        form->resize(1, 1);
        form->TabShStart->CoboxProject->setCurrentIndex(form->TabShStart->CoboxProject->findText("Sonderseite.Example"));
        QVERIFY(form->SpecialSite());
        QVERIFY(wholeNoticeShown());
        form->resize(1, 1);
        QVERIFY(wholeNoticeShown());
    }

    // The folder holds no project. The first answer is a cancelled dialog and the second is only
    // blanks; both calls must create nothing and ask nothing.
    void newProjectCancelOrBlankDoesNothing() {
        TProgramFolder pf;
        auto form = NewForm();
        UiDialogTestHook::PushAnswer(std::nullopt);
        UiDialogTestHook::PushAnswer(std::string("   "));
        form->BtnNewProjectClick();
        form->BtnNewProjectClick();
        QVERIFY(form->Project() == nullptr);
        QCOMPARE(form->TabShStart->CoboxProject->count(), 0);
        QVERIFY(TaskDialogTestHook::Asked().empty());
    }

    // The save action is disabled until something changes, and its state is refreshed in the idle
    // handler.
    void saveActionFollowsChangesAndTidiesFolderAndUrl() {
        TProgramFolder pf;
        const std::string file = pf.WriteProject("A");
        WriteSettings("[Options]\r\nLastProject=A\r\n");
        auto form = NewForm();
        form->ApplicationIdle();
        QVERIFY(!form->ActSaveProject->isEnabled());
        form->TabShStart->EditLocalPath->setText(QString::fromStdString(pf.Folder() + "site"));
        form->TabShStart->CoboxDomainURL->setEditText(QStringLiteral("https://neu.example"));
        form->ApplicationIdle();
        QVERIFY(form->ActSaveProject->isEnabled());
        QVERIFY(form->TabShStart->BtnSaveProject->isEnabled());
        QTest::mouseClick(form->TabShStart->BtnSaveProject, Qt::LeftButton);
        QVERIFY(!form->ProjectModified());
        QCOMPARE(form->TabShStart->EditLocalPath->text().toStdString(), pf.Site());
        QCOMPARE(form->TabShStart->CoboxDomainURL->currentText(), QStringLiteral("https://neu.example/"));
        auto saved = ReadProject(file);
        QCOMPARE(saved->LocalPath(), pf.Site());
        QCOMPARE(saved->DomainURL(), std::string("https://neu.example/"));
        QVERIFY(std::filesystem::exists(pf.Folder() + "A.prj.bak"));
        // An empty folder stays empty rather than becoming the file-system root.
        form->TabShStart->EditLocalPath->clear();
        // An empty folder is stored as empty.
        form->ActSaveProjectExecute();
        QCOMPARE(form->TabShStart->EditLocalPath->text(), QString());
        QCOMPARE(ReadProject(file)->LocalPath(), std::string());
    }

    // With no project open, the save action throws "keinen Namen", while SaveProject and
    // WindowToProject throw "kein Projekt geöffnet". The lambda returns what(), or an empty string
    // if nothing was thrown.
    void savingWithoutNameOrProjectRaises() {
        TProgramFolder pf;
        auto form = NewForm();
        auto message = [](auto&& call) {
            try {
                call();
            } catch (const std::exception& e) {
                return QString::fromUtf8(e.what());
            }
            return QString();
        };
        QCOMPARE(message([&] { form->ActSaveProjectExecute(); }), QStringLiteral("Das Projekt hat keinen Namen."));
        QCOMPARE(message([&] { form->SaveProject("X"); }), QStringLiteral("Es ist kein Projekt geöffnet"));
        QCOMPARE(message([&] { form->WindowToProject(); }), QStringLiteral("Es ist kein Projekt geöffnet"));
        // None of the failed calls may have written X.prj.xml.
        QVERIFY(!std::filesystem::exists(pf.Folder() + "X.prj.xml"));
    }

    // Each row gives the answer to the save question, whether close() succeeds, and whether the
    // edit must reach the file.
    void closingAsksToSaveChanges_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Abbrechen") << mrCancel << false << false;
        QTest::newRow("Speichern") << mrYes << true << true;
        QTest::newRow("Nicht speichern") << mrNo << true << false;
    }
    void closingAsksToSaveChanges() {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        TProgramFolder pf;
        const std::string file = pf.WriteProject("A");
        WriteSettings("[Options]\r\nLastProject=A\r\n");
        auto form = NewForm();
        // Closing an unmodified project asks nothing. show() reopens the window for the second
        // attempt.
        QVERIFY(form->close());   // unmodified: no question
        QVERIFY(TaskDialogTestHook::Asked().empty());
        form->show();
        form->TabShNote->MemoNote->setPlainText(QStringLiteral("beim Schließen"));
        TaskDialogTestHook::PushAnswer(answer);
        // After an edit, close asks once. Cancel keeps the window open, Yes saves and closes, and
        // No closes without saving.
        QCOMPARE(form->close(), closed);
        QCOMPARE(TaskDialogTestHook::Asked().size(), size_t(1));
        QCOMPARE(Notes(file).find("beim Schließen") != std::string::npos, saved);
    }

    void settingsAreWrittenAtDestruction() {
        TProgramFolder pf;
        pf.WriteProject("A");
        // The [Eigenes] section is not part of the known options and must survive the rewrite.
        WriteSettings("[Options]\r\nLastProject=A\r\nAllowSpecial=1\r\n[Eigenes]\r\nSchluessel=Wert\r\n");
        {
            auto form = NewForm();
            form->ShowEnhancedOptions(true);
            UiDialogTestHook::PushAnswer(std::string("suche"));
            // A row named x.html is added before the search, which takes its text "suche" from the
            // queued prompt answer. An mrOk is queued for a message the search may show.
            form->TabShAttributes->FileTags->Append({"x.html", "", "", "", ""});
            TaskDialogTestHook::PushAnswer(mrOk);
            form->TabShAttributes->ActFileOptSearchExecute();
            form->TabShNote->MemoNote->setPlainText("x");
            // No answers the save question when closing, so only the settings are written.
            TaskDialogTestHook::PushAnswer(mrNo);
            form->close();
        }
        // The settings are read after the inner scope ends, that is after the form was destroyed.
        // Every value must have been stored by then, HasLeft included.
        TAppSettings settings = TSettingsFile().Read();
        QCOMPARE(settings.LastProject, std::string("A"));
        QCOMPARE(settings.FileSearchText, std::string("suche"));
        QVERIFY(settings.EnhancedOptions);
        QVERIFY(settings.AllowSpecial);
        QVERIFY(settings.HasLeft);
        QVERIFY(ReadText(SettingsFilePath()).find("Schluessel=Wert") != std::string::npos);
    }

    // AllowSpecial counts only as the integer 1; the text "true" leaves the special mode off.
    void specialSiteFollowsProjectNameAndSetting_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("special");
        QTest::newRow("allowed") << "AllowSpecial=1" << true;
        QTest::newRow("not allowed") << "AllowSpecial=0" << false;
        QTest::newRow("not an integer") << "AllowSpecial=true" << false;
    }
    // The name "Sonderseite.EXAMPLE" in other letter case still matches. The notice shows the site
    // in lower case, and WindowToProject copies the mode into the project.
    void specialSiteFollowsProjectNameAndSetting() {
        QFETCH(QString, settings);
        QFETCH(bool, special);
        TProgramFolder pf;
        pf.WriteProject("Sonderseite.EXAMPLE");
        WriteSettings("[Options]\r\nLastProject=Sonderseite.EXAMPLE\r\n" + settings.toStdString() + "\r\n");
        auto form = NewForm();
        QCOMPARE(form->SpecialSite(), special);
        QCOMPARE(form->TabShStart->LabelSpecialSite->text(),
                 special ? QStringLiteral("Spezielle Funktionen für sonderseite.example sind aktiv: sitemap.xml + "
                                          "sitemap-handbuch.xml + sitemap-recherche.xml, Attribute in /historie/")
                         : QString());
        form->WindowToProject();
        QCOMPARE(form->Project()->SpecialSite(), special);
        // A new project never inherits the mode of the project before it.
        UiDialogTestHook::PushAnswer(std::string("Neu"));
        // A new project starts outside the special mode, whatever the project before it was.
        form->BtnNewProjectClick();
        QCOMPARE(form->Project()->Name(), std::string("Neu"));
        QVERIFY(!form->SpecialSite());
        QCOMPARE(form->TabShStart->LabelSpecialSite->text(), QString());
        form->WindowToProject();
        QVERIFY(!form->Project()->SpecialSite());
    }

    // A final line break closes the last line without adding an empty entry. "eins\n\nzwei\n"
    // gives three entries with an empty middle, "*.html\n" gives one, and "\n" gives one empty
    // entry.
    void memoLinesEndAtTheFinalLineBreak() {
        TProgramFolder pf;
        const std::string file = pf.WriteProject("A");
        WriteSettings("[Options]\r\nLastProject=A\r\n");
        auto form = NewForm();
        form->TabShNote->MemoNote->setPlainText(QStringLiteral("eins\n\nzwei\n"));
        form->TabShFilter->MemoIncludeFiles->setPlainText(QStringLiteral("*.html\n"));
        form->ActSaveProjectExecute();
        auto saved = ReadProject(file);
        QCOMPARE(saved->Notes(), (std::vector<std::string>{"eins", "", "zwei"}));
        QCOMPARE(saved->FileInclude(), std::vector<std::string>{"*.html"});
        form->TabShNote->MemoNote->setPlainText(QStringLiteral("\n"));
        form->ActSaveProjectExecute();
        QCOMPARE(ReadProject(file)->Notes(), std::vector<std::string>{""});
    }
};

VELDRIN_UI_TEST_MAIN(FormMainProjectTest)
#include "form_main_project_test.moc"
