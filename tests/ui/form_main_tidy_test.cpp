// SPDX-License-Identifier: GPL-3.0-or-later
// Tidying of folder, URL and mask lines; the enabling rules; the minimum size; the links.
#include "FormMainTestSupport.h"
#include "ui/FormHelpers.h"
#include "shell/HelpPages.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace veldrin;
using namespace veldrin::test;

namespace {
// Writes project A, optionally adjusted by fill, and settings that name A as the last project,
// then builds the window.
std::unique_ptr<TFormMain> OpenForm(TProgramFolder& pf, const std::function<void(TSitemapProject&)>& fill = {}) {
    pf.WriteProject("A", fill);
    std::ofstream(SettingsFilePath(), std::ios::binary) << "[Options]\r\nLastProject=A\r\n";
    return NewForm();
}
} // namespace

class FormMainTidyTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ResetHooks(); }

    // Each row gives the files in the folder, the index-file box value held by the project, and
    // the box value expected after leaving the folder field.
    void leavingTheFolderAddsDelimiterAndGuessesIndexFile_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("expected");
        // With both names present, index.html wins over index.htm.
        QTest::newRow("html before htm") << QStringList{"index.htm", "index.html"} << "" << "index.html";
        QTest::newRow("default.shtml") << QStringList{"default.shtml"} << "" << "default.shtml";
        // A start page with none of the recognised names leaves the box empty.
        QTest::newRow("none of the names") << QStringList{"start.html"} << "" << "";
        // A box that is already filled is never replaced by a guess.
        QTest::newRow("box already set") << QStringList{"index.html"} << "index.*" << "index.*";
    }
    void leavingTheFolderAddsDelimiterAndGuessesIndexFile() {
        QFETCH(QStringList, files);
        QFETCH(QString, box);
        QFETCH(QString, expected);
        TProgramFolder pf;
        auto form = OpenForm(pf, [&](TSitemapProject& p) { p.SetServerDefaultFilename(box.toStdString()); });
        for (const QString& f : files) pf.Write("web/" + f.toStdString(), "x");
        // The folder is typed without a trailing separator.
        form->TabShStart->EditLocalPath->setText(QString::fromStdString(pf.Folder() + "web"));
        form->TabShStart->EditLocalPathExit();
        // Leaving the field appends "/".
        QCOMPARE(form->TabShStart->EditLocalPath->text().toStdString(), pf.Folder() + "web/");
        QCOMPARE(form->TabShStart->CoboxServerDefaultFilename->currentText(), expected);
        // The folder change marks the project as modified.
        QVERIFY(form->ProjectModified());
    }

    void leavingAnEmptyFolderFieldChangesNothing() {
        TProgramFolder pf;
        auto form = OpenForm(pf, [](TSitemapProject& p) { p.SetServerDefaultFilename(""); });
        // An empty field gets no "/" and no guess.
        form->TabShStart->EditLocalPath->clear();
        form->TabShStart->EditLocalPathExit();
        QCOMPARE(form->TabShStart->EditLocalPath->text(), QString());
    }

    void folderButtonTakesTheChosenFolder() {
        TProgramFolder pf;
        auto form = OpenForm(pf, [](TSitemapProject& p) { p.SetServerDefaultFilename(""); });
        pf.Write("andere/index.php", "x");
        // The dialog hook answers the folder dialog with the folder "andere".
        UiDialogTestHook::PushAnswer(pf.Folder() + "andere");
        form->TabShStart->EditLocalPathButton->trigger();
        QCOMPARE(UiDialogTestHook::Requests().at(0).Title, std::string("Lokales Verzeichnis"));
        // The dialog opens at the project's current site folder and is titled "Lokales
        // Verzeichnis".
        QCOMPARE(UiDialogTestHook::Requests().at(0).Folder, pf.Site());
        // The chosen folder is taken with a "/" appended, and index.php is guessed because the box
        // was empty.
        QCOMPARE(form->TabShStart->EditLocalPath->text().toStdString(), pf.Folder() + "andere/");
        QCOMPARE(form->TabShStart->CoboxServerDefaultFilename->currentText(), QStringLiteral("index.php"));
    }

    void folderButtonShowsASecondImageWhenHotOrPressed() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        QAction* action = form->TabShStart->EditLocalPathButton;
        QCOMPARE(action->toolTip(), QStringLiteral("Lokales Verzeichnis"));
        const QImage normal = action->icon().pixmap(16, 16, QIcon::Normal).toImage();
        // The icon's Active mode holds a second image that differs from the Normal one.
        const QImage pressed = action->icon().pixmap(16, 16, QIcon::Active).toImage();
        QVERIFY(normal != pressed);
        QWidget* button = nullptr;
        // Finds the widget that the line edit created to show the action, that is, any widget the
        // action is associated with other than the line edit itself.
        for (QObject* o : action->associatedObjects())
            if (o != form->TabShStart->EditLocalPath && o->isWidgetType()) button = static_cast<QWidget*>(o);
        QVERIFY(button);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(button, &enter);
        // When the pointer enters, the Normal image becomes the second one, and leaving restores
        // it.
        QCOMPARE(action->icon().pixmap(16, 16, QIcon::Normal).toImage(), pressed);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        QCOMPARE(action->icon().pixmap(16, 16, QIcon::Normal).toImage(), normal);
    }

    // Each row gives the typed text, the queued answers, the text expected after leaving the
    // field, and the warnings expected.
    void leavingTheUrlTidiesAndWarns_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("warnings");
        const QString scheme = QStringLiteral("Die URL muss vollständig inkl. Protokoll eingegeben werden. Es wird "
                                              "jetzt \"http://\" hinzugefügt, bitte anschließend überprüfen.");
        const QString invalid = QStringLiteral("Die URL enthält ungültige Zeichen.");
        QTest::newRow("empty") << "" << QList<int>{} << "" << QStringList{};
        QTest::newRow("capitals, no scheme, OK") << "WWW.Beispiel.EXAMPLE" << QList<int>{mrOk}
                                                 << "http://www.beispiel.example/" << QStringList{scheme};
        // After Cancel the scheme is not added, but the "/" still is.
        QTest::newRow("no scheme, Cancel") << "www.x.example" << QList<int>{mrCancel} << "www.x.example/"
                                           << QStringList{scheme};
        QTest::newRow("fine") << "https://x.example/a/" << QList<int>{} << "https://x.example/a/" << QStringList{};
        // Each of these characters raises the invalid-character warning, and the typed URL is kept
        // unchanged.
        for (const char* c : {"_", "?", "&", "%", "~"})
            QTest::newRow(c) << QStringLiteral("https://x.example/a%1b/").arg(QLatin1String(c)) << QList<int>{mrOk}
                             << QStringLiteral("https://x.example/a%1b/").arg(QLatin1String(c)) << QStringList{invalid};
    }
    void leavingTheUrlTidiesAndWarns() {
        QFETCH(QString, typed);
        QFETCH(QList<int>, answers);
        QFETCH(QString, expected);
        QFETCH(QStringList, warnings);
        TProgramFolder pf;
        auto form = OpenForm(pf);
        form->TabShStart->CoboxDomainURL->setEditText(typed);
        for (int a : answers) TaskDialogTestHook::PushAnswer(a);
        // The exit handler is called directly, with no focus change.
        form->TabShStart->CoboxDomainURLExit();
        QCOMPARE(form->TabShStart->CoboxDomainURL->currentText(), expected);
        QCOMPARE(AskedTexts(), warnings);
        // Every warning is of the warning type and is shown in the standard message box.
        for (const auto& asked : TaskDialogTestHook::Asked()) {
            QVERIFY(asked.Message.DlgType == TMsgDlgType::mtWarning);
            QVERIFY(asked.Fallback);   // the standard message box, not the task dialog
        }
        if (!warnings.isEmpty() && warnings[0].startsWith(QStringLiteral("Die URL muss")))
            QVERIFY(TaskDialogTestHook::Asked()[0].Message.Buttons == (mbOK | mbCancel));
    }

    void focusLeavingTheUrlFieldRunsTheTidying() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        form->activateWindow();
        // The focus must start on the URL box so that moving it away runs the tidying.
        form->TabShStart->CoboxDomainURL->setFocus(Qt::OtherFocusReason);
        form->TabShStart->CoboxDomainURL->setEditText(QStringLiteral("HTTPS://X.EXAMPLE"));
        form->TabShStart->EditLocalPath->setFocus(Qt::TabFocusReason);
        // Focus events may arrive later, hence the polling; the result is in small letters and
        // ends in "/".
        QTRY_COMPARE(form->TabShStart->CoboxDomainURL->currentText(), QStringLiteral("https://x.example/"));
    }

    void maskLinesAreTidied() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        // The lines are "dir/sub/", "///", an empty line, "a\\b\\" and "*.pdf".
        form->TabShFilter->MemoExcludeFiles->setPlainText(QStringLiteral("dir/sub/\n///\n\na\\\\b\\\\\n*.pdf"));
        form->TabShFilter->MemoIncExclFilesExit(form->TabShFilter->MemoExcludeFiles);
        // Slashes become backslashes, trailing separators are dropped, lines made only of
        // separators and empty lines disappear, and the inner doubled backslash stays.
        QCOMPARE(form->TabShFilter->MemoExcludeFiles->toPlainText(), QStringLiteral("dir\\sub\na\\\\b\n*.pdf"));
    }

    void enablingRulesFollowProjectAndRun() {
        TProgramFolder pf;
        pf.WriteProject("A");
        // Nothing here names a last project, and the checks below show that the window starts with
        // none selected.
        auto form = NewForm();
        const TStartPage& start = *form->TabShStart;
        form->ApplicationIdle();
        for (QWidget* w : std::initializer_list<QWidget*>{start.EditLocalPath, start.CoboxDomainURL, start.CBCheckURL,
                                                         start.CBCreateSitemapXML, start.CoboxServerDefaultFilename})
            QVERIFY(!w->isEnabled());
        QVERIFY(form->TabShStart->CoboxProject->isEnabled());
        QVERIFY(!form->PageControl->isTabEnabled(form->PageControl->indexOf(form->TabShFilter)));
        QVERIFY(form->PageControl->isTabEnabled(form->PageControl->indexOf(form->TabShAbout)));
        QVERIFY(!form->ActExecute->isEnabled());
        QVERIFY(!form->ActSaveProject->isEnabled());

        // Choosing the first entry loads that project and enables its fields and tabs.
        form->TabShStart->CoboxProject->setCurrentIndex(0);
        form->ApplicationIdle();
        for (QWidget* w : std::initializer_list<QWidget*>{start.EditLocalPath, start.CoboxDomainURL, start.CBCheckURL,
                                                         start.CBCreateSitemapXML, start.CoboxServerDefaultFilename})
            QVERIFY(w->isEnabled());
        for (QWidget* page : std::initializer_list<QWidget*>{form->TabShFilter, form->TabShAttributes,
                                                             form->TabShOptions, form->TabShNote})
            QVERIFY(form->PageControl->isTabEnabled(form->PageControl->indexOf(page)));
        QVERIFY(form->TabShStart->LinkLabelEnhanced->isVisibleTo(form.get()));
        QVERIFY(form->ActExecute->isEnabled());
        QVERIFY(form->ActOpenDomainURL->isEnabled());

        // Each condition of the run action on its own.
        auto executable = [&] { form->ApplicationIdle(); return form->ActExecute->isEnabled(); };
        form->TabShStart->CBCreateSitemapXML->setChecked(false);
        // At least one sitemap kind must be chosen.
        QVERIFY(!executable());
        form->TabShStart->CBCreateSitemapHTML->setChecked(true);
        QVERIFY(executable());
        form->TabShStart->CoboxServerDefaultFilename->setEditText(QString());
        // The index-file box must not be empty.
        QVERIFY(!executable());
        form->TabShStart->CoboxServerDefaultFilename->setEditText(QStringLiteral("index.*"));
        form->TabShStart->CoboxDomainURL->setEditText(QString());
        QVERIFY(!executable());
        // An empty URL disables both running and opening the site's address.
        QVERIFY(!form->ActOpenDomainURL->isEnabled());
        form->TabShStart->CoboxDomainURL->setEditText(QStringLiteral("https://x.example/"));
        form->TabShStart->EditLocalPath->setText(QString::fromStdString(pf.Folder() + "gibt-es-nicht/"));
        // A local folder that does not exist blocks the run as well.
        QVERIFY(!executable());
        form->TabShStart->EditLocalPath->setText(QString::fromStdString(pf.Site()));
        QVERIFY(executable());
    }

    void indexFileMarksModifiedOnlyWhenAPickChangesIt() {
        TProgramFolder pf;
        auto form = OpenForm(pf);   // the project's index file "index.html" is an item of the box's list
        form->activateWindow();
        // Focus moves and key clicks below need the window to be active.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QComboBox* box = form->TabShStart->CoboxServerDefaultFilename;
        auto saveEnabled = [&] {
            form->ApplicationIdle();
            return form->ActSaveProject->isEnabled();
        };
        auto leave = [&] {
            // Tab moves the focus on from whatever widget holds it, and the check confirms it left
            // the box.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(!box->hasFocus());
        };
        // Selects an item through the open list and confirms it with Return, the way a user picks
        // it.
        auto pick = [&](const QString& item) {
            box->setFocus(Qt::MouseFocusReason);
            box->showPopup();
            QTRY_VERIFY(box->view()->isVisible());
            box->view()->setCurrentIndex(box->model()->index(box->findText(item), 0));
            QTest::keyClick(box->view(), Qt::Key_Return);
            QTRY_VERIFY(!box->view()->isVisible());
        };

        box->setFocus(Qt::TabFocusReason);
        leave();
        QVERIFY(!saveEnabled());
        // Only opening the list and closing it again.
        box->setFocus(Qt::MouseFocusReason);
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        // Escape closes the list without choosing anything.
        QTest::keyClick(box->view(), Qt::Key_Escape);
        QTRY_VERIFY(!box->view()->isVisible());
        leave();
        QVERIFY(!saveEnabled());
        // Typing alone, also a name from the list, followed by Tab.
        box->setFocus(Qt::TabFocusReason);
        box->lineEdit()->selectAll();
        // Typing a list name by hand and tabbing away changes the text but does not mark the
        // project.
        QTest::keyClicks(box->lineEdit(), QStringLiteral("index.php"));
        leave();
        QCOMPARE(box->currentText(), QStringLiteral("index.php"));
        QVERIFY(!saveEnabled());
        // Picking the value that the project holds is no change; picking another one is.
        pick(QStringLiteral("index.html"));
        QCOMPARE(box->currentText(), QStringLiteral("index.html"));
        // Picking index.html, the value the project holds, marks nothing.
        QVERIFY(!saveEnabled());
        pick(QStringLiteral("index.htm"));
        QCOMPARE(box->currentText(), QStringLiteral("index.htm"));
        // Picking index.htm changes the value and enables saving.
        QVERIFY(saveEnabled());
        // Closing asks only now.
        TaskDialogTestHook::PushAnswer(mrCancel);
        // The save question comes only now, and Cancel keeps the window open.
        QVERIFY(!form->close());
        QCOMPARE(AskedTexts(), QStringList{QStringLiteral("Möchten Sie die Änderungen speichern?")});
    }

    void sitemapLinksShowWhenTheFilesExistAndOpenThem() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        form->ApplicationIdle();
        // Neither sitemap file exists yet, so neither open link shows.
        QVERIFY(!form->TabShStart->LinkLabelOpenSitemapXML->isVisibleTo(form.get()));
        QVERIFY(!form->TabShStart->LinkLabelOpenSitemapHTML->isVisibleTo(form.get()));
        pf.Write("site/sitemap.xml", "<urlset/>");
        form->ApplicationIdle();
        QVERIFY(form->TabShStart->LinkLabelOpenSitemapXML->isVisibleTo(form.get()));
        QVERIFY(!form->TabShStart->LinkLabelOpenSitemapHTML->isVisibleTo(form.get()));
        // Emitting linkActivated stands in for a click, and its handler launches the XML file.
        emit form->TabShStart->LinkLabelOpenSitemapXML->linkActivated(QStringLiteral("sitemap.xml"));
        emit form->TabShStart->LinkLabelDocu2->linkActivated(QStringLiteral("https://www.veldrin.example/sitemap/dokumentation.html"));
        form->ActOpenDomainURL->trigger();
        // The help page opens from the build tree's manual.
        const std::string manualPage = LocalHelpAddress("https://www.veldrin.example/sitemap/dokumentation.html");
        QVERIFY(!manualPage.empty());
        // Launches happen in the order triggered: file, manual page, site address.
        QCOMPARE(ApiToolsTestHook::Launched(),
                 (std::vector<std::string>{pf.Site() + "sitemap.xml", manualPage, "https://www.beispiel.example/"}));
    }

    // A hidden open link leaves no empty line; shown, it takes one, and the window makes room for it.
    void openLinksTakeALineOnlyWhileShown() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        form->ApplicationIdle();
        // The short wait lets the pending layout take effect before geometries are read.
        QTest::qWait(10);
        const TStartPage& start = *form->TabShStart;
        // geometry().bottom() is top + height - 1, so the extra - 1 leaves the empty pixels
        // between the two widgets.
        auto gap = [](const QWidget* upper, const QWidget* lower) { return lower->y() - upper->geometry().bottom() - 1; };
        const int rowGap = gap(start.CBCheckURL, start.CBCreateSitemapXML);
        QCOMPARE(gap(start.CBCreateSitemapXML, start.CBCreateSitemapHTML), rowGap);
        // While the links are hidden, the rows keep one common gap, with no empty line left for
        // them.
        QCOMPARE(gap(start.CBCreateSitemapHTML, start.LabelExecute), rowGap);
        const int minHeight = form->FormMinSize().height();
        pf.Write("site/sitemap.xml", "<urlset/>");
        form->ApplicationIdle();
        QTest::qWait(10);
        // Once shown, the XML link takes a row with the same gap above and below.
        QCOMPARE(gap(start.CBCreateSitemapXML, start.LinkLabelOpenSitemapXML), rowGap);
        QCOMPARE(gap(start.LinkLabelOpenSitemapXML, start.CBCreateSitemapHTML), rowGap);
        QVERIFY(form->FormMinSize().height() > minHeight);
        // The minimum height grows, and the window's minimum size follows it.
        QCOMPARE(form->minimumSize(), form->FormMinSize());
    }

    void minimumSizeFollowsStartPageAndTabs() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        const QSize hidden = form->FormMinSize();
        QCOMPARE(form->minimumSize(), hidden);
        const QLabel* notice = form->TabShStart->LabelSpecialSite;
        const QPoint corner = notice->mapTo(form.get(), notice->rect().bottomRight());
        // The bottom of the special-site notice, in window coordinates, lies within the minimum
        // height.
        QVERIFY(hidden.height() > corner.y());
        // At least 32 px remain to the right of the HTML check box.
        QVERIFY(hidden.width() >= form->TabShStart->CBCreateSitemapHTML->geometry().right() + 1 + 32);
        form->ShowEnhancedOptions(true);
        // Showing the extra tabs raises the minimum height.
        QVERIFY(form->FormMinSize().height() > hidden.height());
        // Resizing below the minimum is clamped to the minimum.
        form->resize(100, 100);
        QVERIFY(form->width() >= form->FormMinSize().width());
        QVERIFY(form->height() >= form->FormMinSize().height());
    }

    // At its smallest the window still shows every label and button of the page in view whole.
    void smallestWindowKeepsEveryLabelAndButtonReadable() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        form->ApplicationIdle();
        // First without the extra tabs, where only page 0 is checked, then with them, where every
        // page is.
        for (bool tabs : {false, true}) {
            form->ShowEnhancedOptions(tabs);
            for (int page = 0; page < (tabs ? form->PageControl->count() : 1); ++page) {
                form->PageControl->setCurrentIndex(page);
                // Resizing to 1x1 shrinks the window to its minimum size.
                form->resize(1, 1);
                QTest::qWait(10);
                QWidget* shown = form->PageControl->currentWidget();
                for (QWidget* w : shown->findChildren<QWidget*>()) {
                    // Hidden widgets and the progress label are skipped.
                    if (!w->isVisibleTo(form.get()) || w == form->TabShStart->LabelProgress) continue;
                    auto* label = qobject_cast<QLabel*>(w);
                    auto* button = qobject_cast<QAbstractButton*>(w);
                    // Only labels and buttons that have text are checked.
                    if ((!label || label->text().isEmpty()) && (!button || button->text().isEmpty())) continue;
                    const QString what = QStringLiteral("Seite %1, %2 \"%3\" %4x%5, braucht %6")
                                             .arg(page)
                                             .arg(QString::fromLatin1(w->metaObject()->className()))
                                             .arg(label ? label->text() : button->text())
                                             .arg(w->width())
                                             .arg(w->height())
                                             .arg(w->minimumSizeHint().width());
                    // Each one must be at least as wide as its minimum size hint and lie wholly
                    // inside the page.
                    QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(what));
                    const QRect inPage(w->mapTo(shown, QPoint(0, 0)), w->size());
                    QVERIFY2(shown->rect().contains(inPage), qPrintable(what));
                }
            }
        }
    }

    // The buttons of step 6 leave room beside their captions, as the window's widened buttons do.
    void runButtonsLeaveRoomBesideTheirCaptions() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        const TStartPage& start = *form->TabShStart;
        // The cancel button is hidden outside a run, so it is shown here to be laid out.
        start.BtnCancel->show();
        QTest::qWait(10);
        for (QPushButton* button : {start.BtnSaveProject, start.BtnExecute, start.BtnCancel}) {
            const int caption = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
            // The room is half of the spare width; for example, a width of 100 with a caption of
            // 70 leaves 15 px on each side, which passes the 10 px check.
            const int room = (button->width() - caption) / 2;
            QVERIFY2(room >= 10, qPrintable(button->text() + QStringLiteral(": %1 px").arg(room)));
        }
    }

    void runButtonsAndProgressTextStandApart() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        const int spacing = StyleSpacing(form.get());
        QVERIFY(spacing > 0);
        const TStartPage& start = *form->TabShStart;
        // Save and run buttons stand exactly one style spacing apart.
        QCOMPARE(start.BtnExecute->geometry().left() - start.BtnSaveProject->geometry().right() - 1, spacing);
        start.BtnExecute->hide();
        start.BtnCancel->show();
        // The layout during a run puts the progress label one spacing after the cancel button.
        QTest::qWait(10);
        QCOMPARE(start.LabelProgress->geometry().left() - start.BtnCancel->geometry().right() - 1, spacing);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in this .cpp file.
VELDRIN_UI_TEST_MAIN(FormMainTidyTest)
#include "form_main_tidy_test.moc"
