// SPDX-License-Identifier: GPL-3.0-or-later
// How the main window ends on SIGTERM, SIGHUP and SIGINT, and its save question at a session's end.
#include "FormMainTestSupport.h"

#include "shell/SignalWatcher.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>

#include <csignal>
#include <filesystem>

using namespace veldrin;
using namespace veldrin::test;

namespace {

std::unique_ptr<TFormMain> OpenForm(TProgramFolder& pf) {
    for (int i = 0; i < 50; ++i)
        pf.Write("site/p" + std::to_string(i) + ".html", "<html><head><title>Seite</title></head></html>");
    pf.WriteProject("A", [](TSitemapProject& p) { p.SetCreateHTML(false); });
    std::ofstream(SettingsFilePath(), std::ios::binary) << "; von Hand\r\n[Options]\r\nLastProject=A\r\n";
    return NewForm();
}

QStringList FileNames(const std::string& folder) {
    QStringList names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names << QString::fromStdString(entry.path().filename().string());
    names.sort();
    return names;
}

} // namespace

class FormMainSignalsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ResetHooks(); }

    // The signal arrives while the run works: the run stops, nothing is written into the site,
    // the project and the settings file are written, and the window closes without a question.
    void signalDuringARunCancelsItAndCloses() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        TSignalWatcher watcher;
        const QStringList siteBefore = FileNames(pf.Site());
        bool raised = false;
        QTimer::singleShot(0, form.get(), [&] {
            raised = form->Executing();
            std::raise(SIGTERM);
        });
        form->ActExecute->trigger();
        QVERIFY(raised);
        QTRY_VERIFY(!form->isVisible());
        QVERIFY(TSignalWatcher::EndRequested());
        QCOMPARE(FileNames(pf.Site()), siteBefore);
        QVERIFY(ReadText(pf.Folder() + "A.prj.xml").find("<lasturlcount>0</lasturlcount>") != std::string::npos);
        form.reset();
        const std::string settings = ReadText(SettingsFilePath());
        QVERIFY(settings.find("[Form]") != std::string::npos);
        QVERIFY(settings.find("; von Hand") != std::string::npos);
        QCOMPARE(FileNames(pf.Folder()).filter(QStringLiteral("veldrin.ini.")).size(), 0);   // no temporary file
    }

    // A signal while a question is open: the question is declined, the window closes without
    // asking anything more, and the unsaved edits are not written into the project file.
    void signalWhileAQuestionIsOpenClosesWithoutSaving() {
        for (int signal : {SIGHUP, SIGINT}) {
            TProgramFolder pf;
            auto form = OpenForm(pf);
            TSignalWatcher watcher;
            const std::string projectBefore = ReadText(pf.Folder() + "A.prj.xml");
            form->TabShNote->MemoNote->setPlainText(QStringLiteral("ungespeichert"));
            QVERIFY(form->ProjectModified());
            QWidget* question = nullptr;
            QTimer::singleShot(100, form.get(), [&] {
                question = QApplication::activeModalWidget();
                std::raise(signal);
            });
            QVERIFY(!form->close());   // the save question, declined by the signal
            QVERIFY(question != nullptr);
            QTRY_VERIFY(!form->isVisible());
            QCOMPARE(ReadText(pf.Folder() + "A.prj.xml"), projectBefore);
            form.reset();
            QVERIFY(ReadText(SettingsFilePath()).find("[Form]") != std::string::npos);
        }
    }

    void sessionEndAsksTheSaveQuestionOnce() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        form->TabShNote->MemoNote->setPlainText(QStringLiteral("geändert"));
        TaskDialogTestHook::PushAnswer(mrCancel);
        TaskDialogTestHook::PushAnswer(mrCancel);
        QVERIFY(!form->SessionEndQuery());
        QVERIFY(!form->close());   // still modified: asked again on a normal close ...
        TaskDialogTestHook::Reset();
        TaskDialogTestHook::PushAnswer(mrNo);
        QVERIFY(form->SessionEndQuery());
        QCOMPARE(AskedTexts(), QStringList{QStringLiteral("Möchten Sie die Änderungen speichern?")});
        QVERIFY(form->close());   // ... but not once the session's question was answered
        QCOMPARE(AskedTexts().size(), 1);
        QVERIFY(ReadText(pf.Folder() + "A.prj.xml").find("geändert") == std::string::npos);
    }
};

VELDRIN_UI_TEST_MAIN(FormMainSignalsTest)
#include "form_main_signals_test.moc"
