// SPDX-License-Identifier: GPL-3.0-or-later
// The run from the main window: run mode, progress display, overwrite question, cancel, failure,
// and a close request during a run.
#include "FormMainTestSupport.h"

#include "base/Constants.h"
#include "base/Error.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <filesystem>
#include <vector>

using namespace veldrin;
using namespace veldrin::test;

namespace {

const std::string kTemplate = std::string("<html><body>\r\n") + SitemapBeginMarker + "\r\n" + SitemapEndMarker +
                              "\r\n</body></html>\r\n";

// Writes five small pages under site/, a project "A" with the XML and HTML switches as given, and
// a settings file that names A as the last project, then builds the window. Any extra settings
// text is appended straight after LastProject=A, so it must be CRLF-ended lines that belong to the
// Options section.
std::unique_ptr<TFormMain> OpenForm(TProgramFolder& pf, bool xml, bool html, const std::string& settings = "") {
    // Each page's title is "Seite " plus its file name, for example "Seite b.html", which is what
    // the HTML sitemap check looks for later.
    for (const char* name : {"index.html", "a.html", "b.html", "c.html", "d.html"})
        pf.Write(std::string("site/") + name,
                 std::string("<html><head><title>Seite ") + name + "</title></head><body>x</body></html>");
    pf.WriteProject("A", [&](TSitemapProject& p) {
        p.SetCreateXML(xml);
        p.SetCreateHTML(html);
    });
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before NewForm reads it; binary mode keeps the \r\n exactly as written.
    std::ofstream(SettingsFilePath(), std::ios::binary) << "[Options]\r\nLastProject=A\r\n" << settings;
    return NewForm();
}

// Pushes count OK answers onto the task dialog hook, which hands its queued answers to the
// questions in the order they were pushed.
void QueueOks(int count) {
    for (int i = 0; i < count; ++i) TaskDialogTestHook::PushAnswer(mrOk);
}

// What the window looks like when no run is going on.
void VerifyReady(TFormMain& form) {
    QVERIFY(!form.Executing());
    QVERIFY(form.TabShStart->BtnExecute->isVisibleTo(&form));
    QVERIFY(!form.TabShStart->BtnCancel->isVisibleTo(&form));
    QVERIFY(!form.TabShStart->ProgressBar->isVisibleTo(&form));
    QVERIFY(form.TabShStart->BevelBottom->isVisibleTo(&form));
    QCOMPARE(form.TabShStart->LabelProgress->text(), QString());
    QVERIFY(!form.TaskProgressActive());
    // A run sets an override cursor, so one that ends, is cancelled or fails must have removed it
    // again.
    QVERIFY(!QApplication::overrideCursor());
    // The run saves the project when it begins, so nothing is left modified afterwards.
    QVERIFY(!form.ProjectModified());
    QVERIFY(form.TabShStart->CoboxProject->isEnabled());
    QVERIFY(form.TabShStart->EditLocalPath->isEnabled());
}

} // namespace

class FormMainRunTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before every test function, so queued answers and recorded questions never
    // leak from one test into the next count.
    void init() { ResetHooks(); }

    void runWritesBothSitemapsInRunMode() {
        TProgramFolder pf;
        auto form = OpenForm(pf, true, true);
        form->TabShNote->MemoNote->setPlainText(QStringLiteral("vor dem Lauf"));
        // The run action's enabled state is only refreshed by the idle handler, so it must run
        // before the action is checked.
        form->ApplicationIdle();
        QVERIFY(form->ActExecute->isEnabled());
        QueueOks(4);   // the example-template note, then the closing message
        bool seen = false;
        // A zero-delay timer fires from the event loop that the run keeps turning, so this lambda
        // sees the window in the middle of the run; seen proves it fired before the click
        // returned.
        QTimer::singleShot(0, form.get(), [&] {
            seen = true;
            QVERIFY(form->Executing());
            QVERIFY(!form->TabShStart->BtnExecute->isVisibleTo(form.get()));
            QVERIFY(form->TabShStart->BtnCancel->isVisibleTo(form.get()) && form->TabShStart->BtnCancel->isEnabled());
            QVERIFY(!form->TabShStart->BevelBottom->isVisibleTo(form.get()));
            QVERIFY(!form->TabShStart->CoboxProject->isEnabled());
            QVERIFY(!form->TabShStart->BtnNewProject->isEnabled());
            QVERIFY(!form->ActSaveProject->isEnabled());   // the project was saved when the run began
            QVERIFY(!form->TabShStart->EditLocalPath->isEnabled());
            QVERIFY(!form->PageControl->isTabEnabled(form->PageControl->indexOf(form->TabShFilter)));
            QVERIFY(QApplication::overrideCursor() != nullptr);
        });
        // The click runs the whole job synchronously and only returns once the run has ended.
        QTest::mouseClick(form->TabShStart->BtnExecute, Qt::LeftButton);
        QVERIFY(seen);
        VerifyReady(*form);
        const std::string xml = ReadText(pf.Site() + "sitemap.xml");
        QVERIFY(xml.find("<loc>https://www.beispiel.example/a.html</loc>") != std::string::npos);
        // index.html is listed as the bare site address, while a.html keeps its own name.
        QVERIFY(xml.find("<loc>https://www.beispiel.example/</loc>") != std::string::npos);
        const std::string html = ReadText(pf.Site() + "sitemap.html");
        QVERIFY(html.find("Seite b.html") != std::string::npos);
        // The note typed before the run reached the project file because the run saved the project
        // first.
        QVERIFY(ReadText(pf.Folder() + "A.prj.xml").find("vor dem Lauf") != std::string::npos);
        // The open links only show once the idle handler finds the new sitemap files.
        form->ApplicationIdle();
        QVERIFY(form->TabShStart->LinkLabelOpenSitemapXML->isVisibleTo(form.get()));
        QVERIFY(form->TabShStart->LinkLabelOpenSitemapHTML->isVisibleTo(form.get()));
    }

    void runGetsTheUrlCheckConnectionsOfTheSettings() {
        TProgramFolder pf;
        auto form = OpenForm(pf, true, false, "UrlCheckConnections=3\r\n");
        QCOMPARE(form->UrlCheckConnections(), 3);
        QueueOks(1);
        // Calling the handler directly runs the job synchronously, after which the project carries
        // the value taken from the settings.
        form->ActExecuteExecute();
        QCOMPARE(form->Project()->UrlCheckConnections(), 3);
    }

    void runGetsTheRobotsAgentOfTheSettings() {
        TProgramFolder pf;
        auto form = OpenForm(pf, true, false, "RobotsAgent=Veldrin\r\n");
        QueueOks(1);
        form->ActExecuteExecute();
        // The robots agent from the settings ends up on the project in the same way.
        QCOMPARE(form->Project()->RobotsAgent(), std::string("Veldrin"));
    }

    // A run of many files updates the bar a few times a second, not once per file, and still shows
    // the last file before the run writes its output.
    void manyFilesUpdateTheBarAFewTimesAndShowTheLastFile() {
        TProgramFolder pf;
        auto form = OpenForm(pf, true, false);
        const int pages = 1500;
        // 1500 tiny pages in a subfolder, on top of the five from OpenForm, so the bar's maximum
        // exceeds pages.
        for (int i = 0; i < pages; ++i) pf.Write("site/viele/s" + std::to_string(i) + ".html", "<title>T</title>");
        QueueOks(1);
        std::vector<int> shown;
        int files = 0;
        // Records every value the bar takes and the largest maximum seen, which stands for the
        // number of files.
        connect(form->TabShStart->ProgressBar, &QProgressBar::valueChanged, form.get(), [&](int value) {
            shown.push_back(value);
            files = std::max(files, form->TabShStart->ProgressBar->maximum());
        });
        QElapsedTimer clock;
        clock.start();
        form->ActExecuteExecute();
        const qint64 elapsed = clock.elapsed();
        QVERIFY(files > pages);
        // The value equal to that maximum must have been shown, so the last file is displayed
        // before the output is written.
        QVERIFY(std::find(shown.begin(), shown.end(), files) != shown.end());
        // Start, end and one update per interval at most, with room for a slow machine's timer.
        QVERIFY2(static_cast<qint64>(shown.size()) <= 4 + 2 * elapsed / 33 && shown.size() < size_t(files / 2),
                 qPrintable(QString::number(shown.size())));
        VerifyReady(*form);
    }

    void overwriteQuestionAnsweredNoWritesNothing() {
        TProgramFolder pf;
        auto form = OpenForm(pf, true, true);
        // An existing sitemap.xml with other content and a sitemap.html with valid markers, so
        // both output files would be overwritten.
        const std::string xmlFile = pf.Write("site/sitemap.xml", "alt");
        const std::string htmlFile = pf.Write("site/sitemap.html", kTemplate);
        form->TabShNote->MemoNote->setPlainText(QStringLiteral("gespeichert"));
        // Declines the overwrite question.
        TaskDialogTestHook::PushAnswer(mrNo);
        form->ActExecuteExecute();
        // A single question lists both files, each on its own CRLF line after "Überschreiben?".
        QCOMPARE(AskedTexts(), QStringList{QString::fromStdString("Überschreiben?\r\n" + xmlFile + "\r\n" + htmlFile)});
        QVERIFY(TaskDialogTestHook::Asked()[0].Message.DlgType == TMsgDlgType::mtConfirmation);
        QVERIFY(TaskDialogTestHook::Asked()[0].Fallback);   // a message box with a question icon
        QVERIFY(TaskDialogTestHook::Asked()[0].Message.Buttons == (mbYes | mbNo));
        // Both files keep their old bytes.
        QCOMPARE(ReadText(xmlFile), std::string("alt"));
        QCOMPARE(ReadText(htmlFile), kTemplate);
        // The modified project had already been saved.
        QVERIFY(ReadText(pf.Folder() + "A.prj.xml").find("gespeichert") != std::string::npos);
        VerifyReady(*form);
    }

    void templateWithoutMarkersWritesNothingMore() {
        TProgramFolder pf;
        // XML off and HTML on, so only the HTML template matters.
        auto form = OpenForm(pf, false, true);
        pf.Write("site/sitemap.html", "<html>ohne Marken</html>");
        TaskDialogTestHook::PushAnswer(mrOk);
        form->ActExecuteExecute();
        // Exactly one question comes up and takes the single queued OK; nothing is written.
        QCOMPARE(TaskDialogTestHook::Asked().size(), size_t(1));
        QCOMPARE(ReadText(pf.Site() + "sitemap.html"), std::string("<html>ohne Marken</html>"));
        // No XML sitemap appears because the project does not ask for one.
        QVERIFY(!std::filesystem::exists(pf.Site() + "sitemap.xml"));
        // The check box is untouched: the project keeps asking for the HTML sitemap.
        QVERIFY(form->TabShStart->CBCreateSitemapHTML->isChecked());
    }

    void cancelAnsweredYesStopsTheRun() {
        TProgramFolder pf;
        auto form = OpenForm(pf, true, false);
        // Answers the "really cancel?" question, which comes first in the queue.
        TaskDialogTestHook::PushAnswer(mrYes);   // "Möchten Sie wirklich abbrechen?"
        QueueOks(2);                             // the error report
        // The cancel click is queued to fire from inside the run's event loop, and trigger returns
        // only after the run ends.
        QTimer::singleShot(0, form.get(), [&] { QTest::mouseClick(form->TabShStart->BtnCancel, Qt::LeftButton); });
        form->ActExecute->trigger();
        QStringList asked = AskedTexts();
        QCOMPARE(asked.value(0), QStringLiteral("Möchten Sie wirklich abbrechen?"));
        // The second message is the text for a user abort.
        QCOMPARE(asked.value(1), QString::fromUtf8(kUserAbortText));
        QVERIFY(!std::filesystem::exists(pf.Site() + "sitemap.xml"));
        // Once the cancel question is answered, the window no longer reports its progress as
        // paused.
        QVERIFY(!form->ProgressPaused());
        VerifyReady(*form);
    }

    void cancelAnsweredNoLetsTheRunFinish() {
        TProgramFolder pf;
        auto form = OpenForm(pf, true, false);
        TaskDialogTestHook::PushAnswer(mrNo);
        QueueOks(2);
        // The same cancel click, but the question is declined this time.
        QTimer::singleShot(0, form.get(), [&] { QTest::mouseClick(form->TabShStart->BtnCancel, Qt::LeftButton); });
        form->ActExecute->trigger();
        QCOMPARE(AskedTexts().value(0), QStringLiteral("Möchten Sie wirklich abbrechen?"));
        QVERIFY(!AskedTexts().contains(QString::fromUtf8(kUserAbortText)));
        // The run carried on to the end and wrote its XML sitemap.
        QVERIFY(std::filesystem::exists(pf.Site() + "sitemap.xml"));
        QVERIFY(!form->ProgressPaused());
        VerifyReady(*form);
    }

    // A run that left files out writes their list beside error.log and offers to open it; one that left
    // nothing out asks nothing more.
    void filesLeftOutAreListedAndOfferedAfterTheRun() {
        TProgramFolder pf;
        auto form = OpenForm(pf, true, false);
        const std::string list = pf.Folder() + "nicht-aufgenommen.csv";
        QueueOks(1);
        form->ActExecuteExecute();
        // A run that left nothing out shows only its closing message and writes no list.
        QCOMPARE(AskedTexts().size(), 1);   // the closing message alone
        QVERIFY(!std::filesystem::exists(list));

        // An empty page is one the run leaves out.
        pf.Write("site/leer.html", "");
        // Runs twice: once declining and once accepting the offer to open the list.
        for (const int answer : {mrNo, mrYes}) {
            TaskDialogTestHook::Reset();
            ApiToolsTestHook::Reset();
            // Recording keeps opened files as a list instead of launching them.
            ApiToolsTestHook::SetRecording(true);
            // The sitemap.xml from the earlier run exists now, so the overwrite question comes
            // first.
            TaskDialogTestHook::PushAnswer(mrYes);   // overwrite
            QueueOks(1);                              // the closing message
            // This answer goes to the "Jetzt öffnen?" question that follows the closing message.
            TaskDialogTestHook::PushAnswer(answer);
            form->ActExecuteExecute();
            const QStringList asked = AskedTexts();
            // Three questions: overwrite, closing message, open offer.
            QCOMPARE(asked.size(), 3);
            // The project's memory lies beside its file, so the closing message also says what changed.
            QVERIFY(asked[1].contains(QStringLiteral("\r\nNicht aufgenommen: 1 leere Datei\r\n")));
            QVERIFY(asked[1].contains(QStringLiteral("\r\nSeit dem letzten Durchlauf: ")));
            QCOMPARE(asked[2], QString::fromStdString("Nicht aufgenommen: 1 leere Datei\r\nDie Liste der nicht "
                                                      "aufgenommenen Dateien steht in \"" + list +
                                                      "\".\r\nJetzt öffnen?"));
            // The list is a CSV file with a header and one row: the file, its URL, the reason
            // "empty" and an empty detail.
            QCOMPARE(ReadText(list), std::string("file,url,reason,detail\r\n"
                                                 "leer.html,https://www.beispiel.example/leer.html,empty,\r\n"));
            // The list may be read and written by its owner alone.
            QCOMPARE(std::filesystem::status(list).permissions(),
                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            const std::vector<std::string> opened =
                answer == mrYes ? std::vector<std::string>{list} : std::vector<std::string>{};
            // The list is launched only when the offer was accepted.
            QCOMPARE(ApiToolsTestHook::Launched(), opened);
            VerifyReady(*form);
        }
    }

    void failingRunLeavesTheWindowReady() {
        TProgramFolder pf;
        auto form = OpenForm(pf, true, false);
        // A non-empty folder named sitemap.xml, so the run fails when it writes the XML sitemap.
        std::filesystem::create_directories(pf.Site() + "sitemap.xml/belegt");   // cannot be replaced by a file
        // The existing path triggers the overwrite question, which is accepted here.
        TaskDialogTestHook::PushAnswer(mrYes);   // overwrite
        QueueOks(3);
        form->TabShNote->MemoNote->setPlainText(QStringLiteral("trotz Fehler"));
        form->ActExecute->trigger();
        QVERIFY(AskedTexts().size() >= 2);
        // The last message is the failure report and names sitemap.xml.
        QVERIFY(AskedTexts().last().contains(QStringLiteral("sitemap.xml")));
        VerifyReady(*form);
        // The note was saved even though the run failed, because saving comes before the writing.
        QVERIFY(ReadText(pf.Folder() + "A.prj.xml").find("trotz Fehler") != std::string::npos);
    }

    void closeDuringARunTakesEffectAfterIt() {
        TProgramFolder pf;
        auto form = OpenForm(pf, true, false);
        QueueOks(2);
        QTimer::singleShot(0, form.get(), [&] {
            QVERIFY(form->Executing());
            // While the run lasts, close returns false and the window stays open.
            QVERIFY(!form->close());   // refused for now, remembered
            QVERIFY(form->isVisible());
        });
        form->ActExecute->trigger();
        QVERIFY(std::filesystem::exists(pf.Site() + "sitemap.xml"));
        // QTRY_VERIFY keeps the event loop turning until the remembered close, carried out after
        // the run, hides the window.
        QTRY_VERIFY(!form->isVisible());
        // The close after the run asks no save question.
        for (const QString& text : AskedTexts()) QVERIFY(!text.contains(QStringLiteral("speichern")));
    }

    void progressHandlerUpdatesLabelAndBar() {
        TProgramFolder pf;
        auto form = OpenForm(pf, true, false);
        TSitemapProject& project = *form->Project();
        // Text, position 5 and maximum 10 set the label and the bar, and show the bar.
        form->ProjectProgress(project, "Dateien werden gesucht", 5, 10);
        QCOMPARE(form->TabShStart->LabelProgress->text(), QStringLiteral("Dateien werden gesucht"));
        QCOMPARE(form->TabShStart->ProgressBar->maximum(), 10);
        QCOMPARE(form->TabShStart->ProgressBar->value(), 5);
        QVERIFY(form->TabShStart->ProgressBar->isVisibleTo(form.get()));
        // A position and maximum of -1 change only the text and leave the bar at 5 of 10.
        form->ProjectProgress(project, "nur Text", -1, -1);
        QCOMPARE(form->TabShStart->LabelProgress->text(), QStringLiteral("nur Text"));
        QCOMPARE(form->TabShStart->ProgressBar->value(), 5);
        QCOMPARE(form->TabShStart->ProgressBar->maximum(), 10);
        // An empty text clears the label; position 7 with a maximum of -1 keeps the maximum at 10.
        form->ProjectProgress(project, "", 7, -1);
        QCOMPARE(form->TabShStart->LabelProgress->text(), QString());
        QCOMPARE(form->TabShStart->ProgressBar->value(), 7);
        // A position and maximum of 0 hide the bar.
        form->ProjectProgress(project, "", 0, 0);
        QVERIFY(!form->TabShStart->ProgressBar->isVisibleTo(form.get()));
        // A text wider than the window loses the site's URL, exactly as stored, and nothing else.
        const std::string url = project.DomainURL();
        // 400 x characters make the text wider than the window.
        const std::string tail(400, 'x');
        form->ProjectProgress(project, "Prüfe " + url + tail, -1, -1);
        // The site's address is replaced by "/..", so "Prüfe " + url + tail shows as "Prüfe /.." +
        // tail.
        QCOMPARE(form->TabShStart->LabelProgress->text(), QString::fromStdString("Prüfe /.." + tail));
        // The match is case-sensitive, so the upper-case spelling of the address stays in full.
        form->ProjectProgress(project, "Prüfe HTTPS://WWW.BEISPIEL.EXAMPLE/" + tail, -1, -1);
        QCOMPARE(form->TabShStart->LabelProgress->text(), QString::fromStdString("Prüfe HTTPS://WWW.BEISPIEL.EXAMPLE/" + tail));
        // A text that fits keeps the address.
        form->ProjectProgress(project, "kurz " + url, -1, -1);
        QCOMPARE(form->TabShStart->LabelProgress->text(), QString::fromStdString("kurz " + url));
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in this .cpp file.
VELDRIN_UI_TEST_MAIN(FormMainRunTest)
#include "form_main_run_test.moc"
