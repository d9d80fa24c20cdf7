// SPDX-License-Identifier: GPL-3.0-or-later
// The filter and attribute pages: "Neu..." buttons of the mask lists, default lists and the
// per-file attribute table with its actions New, Edit, Delete and Search.
#include "FormMainTestSupport.h"

#include "ui/FileOptionDialog.h"
#include "ui/FileTagsModel.h"
#include "ui/FileTagsView.h"
#include "ui/OptionalDateEdit.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace veldrin;
using namespace veldrin::test;

namespace {

// Writes project "A" and lets fill add options before it is saved. Then writes a settings file
// naming A as the last project, with EnhancedOptions=1, so the new form opens with A loaded. The
// file is opened in binary mode so the explicit CRLF line ends are written as given. Both files
// exist before NewForm is called.
std::unique_ptr<TFormMain> OpenForm(TProgramFolder& pf, const std::function<void(TSitemapProject&)>& fill = {}) {
    pf.WriteProject("A", fill);
    std::ofstream(SettingsFilePath(), std::ios::binary) << "[Options]\r\nLastProject=A\r\nEnhancedOptions=1\r\n";
    return NewForm();
}

// Lists file names in display order. Each displayed row is mapped to its record through
// RecordAtRow, because the view sorts by name while the model keeps records in insertion order.
QStringList DisplayedNames(TFormMain& form) {
    QStringList names;
    const TAttributesPage& page = *form.TabShAttributes;
    for (int row = 0; row < page.tvFileTags->DisplayedRowCount(); ++row)
        names << QString::fromStdString(page.FileTags->Record(page.tvFileTags->RecordAtRow(row)).FileName);
    return names;
}

// Fills the attribute dialog as a user would and presses OK (or Cancel).
std::function<void(QWidget*)> FillDialog(QString fileName, int priority, QDate date, bool ok = true) {
    // The lambda captures by value because it runs later, when TModalDriver meets the modal
    // dialog. A null fileName (the default-constructed QString) leaves the name field as the
    // dialog filled it. Priority -1 and an invalid QDate likewise leave those controls untouched.
    // The last argument chooses between OK and Cancel.
    return [=](QWidget* modal) {
        auto* dialog = dynamic_cast<TFormFileOption*>(modal);
        // If the modal is some other dialog, QVERIFY returns from the lambda and nothing in it is
        // touched.
        QVERIFY(dialog);
        if (!fileName.isNull()) {
            dialog->EditFileName->clear();
            QTest::keyClicks(dialog->EditFileName, fileName);
        }
        if (priority >= 0) dialog->CoboxPriority->setCurrentIndex(priority);
        if (date.isValid()) dialog->EditLastMod->setDate(date);
        QTest::mouseClick(ok ? dialog->BtnOk : dialog->BtnCancel, Qt::LeftButton);
    };
}

// Reads a cell by record index, not by display row, as DisplayRole text.
std::string Cell(TFormMain& form, int record, int column) {
    const TFileTagsModel& tags = *form.TabShAttributes->FileTags;
    return tags.data(tags.index(record, column), Qt::DisplayRole).toString().toStdString();
}

} // namespace

// Qt Test case for the filter and attribute pages of TFormMain. Each slot opens its own project in
// a fresh TProgramFolder, and init resets the hooks before every slot.
class FormMainAttributesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ResetHooks(); }

    // The include button asks "Datei wählen" starting in the site folder and appends the pick
    // relative to it. Picking the same file again, here in other letter case, leaves the memo
    // unchanged. Instead it shows an information note through the fallback standard box that
    // quotes the new path with backslashes. The exclude button writes a file above the site folder
    // as "..\oben.txt".
    void maskButtonsAddRelativePathsOnce() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        const std::string inside = pf.Write("site/docs/Datei.html", "x");
        const std::string above = pf.Write("oben.txt", "x");
        UiDialogTestHook::PushAnswer(inside);
        QTest::mouseClick(form->TabShFilter->BtnIncludeFiles, Qt::LeftButton);
        QCOMPARE(UiDialogTestHook::Requests().at(0).Title, std::string("Datei wählen"));
        QCOMPARE(UiDialogTestHook::Requests().at(0).Folder, pf.Site());
        QVERIFY(form->TabShFilter->MemoIncludeFiles->toPlainText().endsWith(QStringLiteral("\ndocs\\Datei.html")));
        // The same file again, also in other letter case: a note, no second line.
        const QString before = form->TabShFilter->MemoIncludeFiles->toPlainText();
        UiDialogTestHook::PushAnswer(pf.Site() + "DOCS/datei.html");
        TaskDialogTestHook::PushAnswer(mrOk);
        QTest::mouseClick(form->TabShFilter->BtnIncludeFiles, Qt::LeftButton);
        QCOMPARE(form->TabShFilter->MemoIncludeFiles->toPlainText(), before);
        QCOMPARE(AskedTexts(), QStringList{QStringLiteral("\"DOCS\\datei.html\" ist bereits in der Liste enthalten.")});
        QVERIFY(TaskDialogTestHook::Asked()[0].Message.DlgType == TMsgDlgType::mtInformation);
        QVERIFY(TaskDialogTestHook::Asked()[0].Fallback);   // the standard message box
        UiDialogTestHook::PushAnswer(above);
        QTest::mouseClick(form->TabShFilter->BtnExcludeFiles, Qt::LeftButton);
        QVERIFY(form->TabShFilter->MemoExcludeFiles->toPlainText().endsWith(QStringLiteral("\n..\\oben.txt")));
        // Without a local folder the full path is taken.
        form->TabShStart->EditLocalPath->clear();
        UiDialogTestHook::PushAnswer(above);
        QTest::mouseClick(form->TabShFilter->BtnExcludeFiles, Qt::LeftButton);
        QVERIFY(form->TabShFilter->MemoExcludeFiles->toPlainText().endsWith(QString::fromStdString("\n" + above)));
        // A cancelled pick leaves the exclude list as it was, and the earlier additions still
        // count as a project change.
        UiDialogTestHook::PushAnswer(std::nullopt);
        const QString excluded = form->TabShFilter->MemoExcludeFiles->toPlainText();
        QTest::mouseClick(form->TabShFilter->BtnExcludeFiles, Qt::LeftButton);
        QCOMPARE(form->TabShFilter->MemoExcludeFiles->toPlainText(), excluded);
        QVERIFY(form->ProjectModified());
    }

    // Rows cover how the new entry joins the list. A missing final line break is supplied first,
    // an existing one is reused, and an empty last line the user left stays in front of the new
    // entry.
    void maskButtonsAppendAsALineOfItsOwn_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty list") << "" << "neu.html";
        QTest::newRow("final line break") << "*.html\n" << "*.html\nneu.html";
        QTest::newRow("no final line break") << "*.html" << "*.html\nneu.html";
        QTest::newRow("empty last line kept before") << "*.html\n\n" << "*.html\n\nneu.html";
    }
    void maskButtonsAppendAsALineOfItsOwn() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        TProgramFolder pf;
        auto form = OpenForm(pf);
        form->TabShFilter->MemoIncludeFiles->setPlainText(before);
        UiDialogTestHook::PushAnswer(pf.Write("site/neu.html", "x"));
        QTest::mouseClick(form->TabShFilter->BtnIncludeFiles, Qt::LeftButton);
        QCOMPARE(form->TabShFilter->MemoIncludeFiles->toPlainText(), after);
    }

    // The default lists have 11 items, the first of them blank. An empty stored priority shows as
    // index -1, so the "(leer)" placeholder appears rather than the blank item. A stored "weekly"
    // is shown as the current text.
    void defaultListsOfferTheVocabulariesWithPlaceholder() {
        TProgramFolder pf;
        auto form = OpenForm(pf, [](TSitemapProject& p) { p.SetDefaultChangefreq("weekly"); });
        QCOMPARE(form->TabShAttributes->CoboxDefaultPriority->count(), 11);
        QCOMPARE(form->TabShAttributes->CoboxDefaultPriority->itemText(0), QString());
        QCOMPARE(form->TabShAttributes->CoboxDefaultPriority->placeholderText(), QStringLiteral("(leer)"));
        QCOMPARE(form->TabShAttributes->CoboxDefaultPriority->currentIndex(), -1);   // empty value: the placeholder
        QCOMPARE(form->TabShAttributes->CoboxDefaultChangefreq->currentText(), QStringLiteral("weekly"));
        form->TabShAttributes->CoboxDefaultPriority->setCurrentIndex(5);
        QVERIFY(form->ProjectModified());
        // WindowToProject is called before reading Project(), so the control values are copied
        // into the project first.
        form->WindowToProject();
        QCOMPARE(form->Project()->DefaultPriority(), std::string("0.5"));
        // Picking the empty choice empties the value, and the placeholder shows again.
        form->TabShAttributes->CoboxDefaultChangefreq->setCurrentIndex(0);
        QCOMPARE(form->TabShAttributes->CoboxDefaultChangefreq->currentIndex(), -1);
        form->WindowToProject();
        QCOMPARE(form->Project()->DefaultChangefreq(), std::string());
    }

    // Rows are shown sorted by name, ignoring case and umlauts: "apfel", "Äpfel", "Birne",
    // "zebra". WindowToProject still writes records in insertion order, so zebra stays first. The
    // file name can't be edited in place, but lastmod can.
    void tableShowsRowsSortedAndSavesInRecordOrder() {
        TProgramFolder pf;
        auto form = OpenForm(pf, [](TSitemapProject& p) {
            p.FileOptions().Add("zebra.html", "0.1", "", "", "");
            p.FileOptions().Add("Äpfel.html", "", "daily", "2016-05-31", "Obst");
            p.FileOptions().Add("apfel.html", "", "", "", "");
            p.FileOptions().Add("Birne.html", "", "", "", "");
        });
        QCOMPARE(DisplayedNames(*form), (QStringList{"apfel.html", "Äpfel.html", "Birne.html", "zebra.html"}));
        TFileTagsModel* tags = form->TabShAttributes->FileTags;
        QVERIFY(!(tags->flags(tags->index(0, TFileTagsModel::colFileName)) & Qt::ItemIsEditable));
        QVERIFY(tags->flags(tags->index(0, TFileTagsModel::colLastmod)) & Qt::ItemIsEditable);
        QCOMPARE(form->TabShAttributes->tvFileTags->palette().color(QPalette::AlternateBase), QColor(255, 248, 220));
        // An edit in the table counts as a change; lastmod is taken as typed.
        tags->setData(tags->index(0, TFileTagsModel::colLastmod), QStringLiteral("kein Datum"), Qt::EditRole);
        QVERIFY(form->ProjectModified());
        form->WindowToProject();
        const TFileOptions& saved = form->Project()->FileOptions();
        QCOMPARE(saved.Count(), 4);
        QCOMPARE(saved.Get(0).FileName, std::string("zebra.html"));
        QCOMPARE(saved.Get(0).Lastmod, std::string("kein Datum"));
        QCOMPARE(saved.Get(1).PageTitle, std::string("Obst"));
        QCOMPARE(saved.Get(3).FileName, std::string("Birne.html"));
    }

    // Project A holds a short name and project B a 150-character one. For each, the file-name
    // column must be at least the name's text width, capped at half the viewport, and never wider
    // than that half.
    void fileNameColumnFitsItsNamesUpToHalfTheTable() {
        TProgramFolder pf;
        const std::string shortName = "kurz.html";
        const std::string longName = std::string(150, 'l') + ".html";
        pf.WriteProject("B", [&](TSitemapProject& p) { p.FileOptions().Add(longName, "", "", "", ""); });
        auto form = OpenForm(pf, [&](TSitemapProject& p) { p.FileOptions().Add(shortName, "", "", "", ""); });
        // Each check switches to the attribute page and processes events so the table gets laid
        // out. It then goes back to the start page, so the next project is again loaded while the
        // table is hidden.
        auto check = [&](const std::string& name) {
            form->PageControl->setCurrentWidget(form->TabShAttributes);
            QApplication::processEvents();
            const int width = form->TabShAttributes->tvFileTags->columnWidth(TFileTagsModel::colFileName);
            const int half = form->TabShAttributes->tvFileTags->viewport()->width() / 2;
            const QFontMetrics metrics = form->TabShAttributes->tvFileTags->fontMetrics();
            const int text = metrics.horizontalAdvance(QString::fromStdString(name));
            QVERIFY(width <= half);
            QVERIFY(width >= std::min(text, half));
            form->PageControl->setCurrentWidget(form->TabShStart);
        };
        // Projects are opened while the table is off screen: at start and when switching.
        check(shortName);
        // Switching the project combo loads project B; the name check confirms the switch
        // happened.
        form->TabShStart->CoboxProject->setCurrentIndex(form->TabShStart->CoboxProject->findText("B"));
        QCOMPARE(form->Project()->Name(), std::string("B"));
        check(longName);
        form->TabShStart->CoboxProject->setCurrentIndex(form->TabShStart->CoboxProject->findText("A"));
        check(shortName);
        // A failing QVERIFY inside the lambda only returns from the lambda, so currentTestFailed
        // is checked to end the slot on such a failure.
        QVERIFY(!QTest::currentTestFailed());
    }

    // A row added or changed through the dialog widens the file-name column to its whole name at once.
    void newAndChangedRowsShowTheirWholeText() {
        TProgramFolder pf;
        auto form = OpenForm(pf, [](TSitemapProject& p) { p.FileOptions().Add("a.html", "", "", "", ""); });
        form->PageControl->setCurrentWidget(form->TabShAttributes);
        QApplication::processEvents();
        const QString added = QStringLiteral("unterordner\\eine-laengere-seite.html");
        const QString changed = QStringLiteral("unterordner\\eine-noch-viel-laengere-seite.html");
        // A name is shown whole when the column is at least as wide as the name's text advance in
        // the view's font.
        auto shownWhole = [&](const QString& name) {
            return form->TabShAttributes->tvFileTags->columnWidth(TFileTagsModel::colFileName) >=
                   form->TabShAttributes->tvFileTags->fontMetrics().horizontalAdvance(name);
        };
        // At the start the column fits only "a.html", so the longer name must not fit yet.
        // Otherwise the later checks would prove nothing.
        QVERIFY(!shownWhole(added));
        TModalDriver driver;
        driver.Expect(FillDialog(added, -1, {}));
        QTest::mouseClick(form->TabShAttributes->BtnFileOptNew, Qt::LeftButton);
        QVERIFY(shownWhole(added));
        driver.Expect(FillDialog(changed, -1, {}));
        // ApplicationIdle updates the action states, which enables Edit now that the new row has
        // focus.
        form->ApplicationIdle();
        QTest::mouseClick(form->TabShAttributes->BtnFileOptEdit, Qt::LeftButton);   // the new row is the focused one
        QCOMPARE(driver.Unexpected(), 0);
        QCOMPARE(DisplayedNames(*form), (QStringList{"a.html", changed}));
        QVERIFY(shownWhole(changed));
    }

    // The priority cell opens a non-editable combo holding the 11 list values, preset to the
    // stored "0.3". The new value reaches the model when activated is emitted, as it is for a
    // user's pick.
    void pickListColumnsOfferOnlyListValues() {
        TProgramFolder pf;
        auto form = OpenForm(pf, [](TSitemapProject& p) { p.FileOptions().Add("a.html", "0.3", "", "", ""); });
        form->PageControl->setCurrentWidget(form->TabShAttributes);
        const QModelIndex cell = form->TabShAttributes->tvFileTags->model()->index(0, TFileTagsModel::colPriority);
        form->TabShAttributes->tvFileTags->setCurrentIndex(cell);
        form->TabShAttributes->tvFileTags->edit(cell);
        auto* combo = form->TabShAttributes->tvFileTags->findChild<QComboBox*>();
        QVERIFY(combo);
        QVERIFY(!combo->isEditable());
        QCOMPARE(combo->count(), 11);
        QCOMPARE(combo->currentText(), QStringLiteral("0.3"));
        combo->setCurrentIndex(combo->findText("0.9"));
        emit combo->activated(combo->currentIndex());
        QCOMPARE(Cell(*form, 0, TFileTagsModel::colPriority), std::string("0.9"));
        QVERIFY(form->ProjectModified());
    }

    // Two dialogs are queued, one for each click on New. The first dialog opens with the project
    // default 0.7 preselected, an empty date and OK disabled; it keeps 0.7 and sets a date. The
    // second picks index 0, the blank item, so its priority is saved empty. The row added last
    // keeps focus.
    void newEntryThroughTheDialog() {
        TProgramFolder pf;
        auto form = OpenForm(pf, [](TSitemapProject& p) { p.SetDefaultPriority("0.7"); });
        TModalDriver driver;
        driver.Expect([](QWidget* modal) {
            auto* dialog = dynamic_cast<TFormFileOption*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->CoboxPriority->currentText(), QStringLiteral("0.7"));   // from the default list
            QVERIFY(dialog->EditLastMod->IsEmpty());
            QVERIFY(!dialog->BtnOk->isEnabled());
            FillDialog("docs\\a.html", -1, QDate(2016, 5, 31))(modal);
        });
        driver.Expect(FillDialog("b.html", 0, {}));
        QTest::mouseClick(form->TabShAttributes->BtnFileOptNew, Qt::LeftButton);
        QTest::mouseClick(form->TabShAttributes->BtnFileOptNew, Qt::LeftButton);
        QCOMPARE(driver.Unexpected(), 0);
        QCOMPARE(form->TabShAttributes->FileTags->rowCount(), 2);
        QCOMPARE(Cell(*form, 0, TFileTagsModel::colFileName), std::string("docs\\a.html"));
        QCOMPARE(Cell(*form, 0, TFileTagsModel::colPriority), std::string("0.7"));
        QCOMPARE(Cell(*form, 0, TFileTagsModel::colLastmod), std::string("2016-05-31"));
        QCOMPARE(Cell(*form, 1, TFileTagsModel::colLastmod), std::string());
        QCOMPARE(Cell(*form, 1, TFileTagsModel::colPriority), std::string());
        QCOMPARE(form->TabShAttributes->tvFileTags->FocusedRecord(), 1);
        QVERIFY(form->ProjectModified());
    }

    // "A.HTML" matches the existing "a.html" ignoring case. With Yes, record 0 takes the typed
    // name and the new attributes. With No the dialog opens again: Cancel there leaves the project
    // unchanged, while a new name adds a third row.
    void newEntryWithAnExistingNameAsksToOverwrite_data() {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("reopenCancelled");
        QTest::addColumn<QString>("expectedName");
        QTest::newRow("Yes overwrites") << QList<int>{mrYes} << false << "A.HTML";
        QTest::newRow("No, then Cancel") << QList<int>{mrNo} << true << "a.html";
        QTest::newRow("No, new name") << QList<int>{mrNo} << false << "a.html";
    }
    void newEntryWithAnExistingNameAsksToOverwrite() {
        QFETCH(QList<int>, answers);
        QFETCH(bool, reopenCancelled);
        QFETCH(QString, expectedName);
        TProgramFolder pf;
        auto form = OpenForm(pf, [](TSitemapProject& p) {
            p.FileOptions().Add("a.html", "0.1", "", "", "alt");
            p.FileOptions().Add("b.html", "", "", "", "");
        });
        TModalDriver driver;
        // Priority index 9 is chosen; after Yes it reads back as "0.9".
        driver.Expect(FillDialog("A.HTML", 9, {}));
        for (int a : answers) TaskDialogTestHook::PushAnswer(a);
        // A new row appears only after No followed by a second dialog that confirms a different
        // name.
        const bool renamed = answers == QList<int>{mrNo} && !reopenCancelled;
        // After No a second dialog is expected. It either takes "c.html" or keeps its contents and
        // presses Cancel.
        if (answers == QList<int>{mrNo})
            driver.Expect(renamed ? FillDialog("c.html", -1, {}) : FillDialog({}, -1, {}, false));
        QTest::mouseClick(form->TabShAttributes->BtnFileOptNew, Qt::LeftButton);
        QCOMPARE(driver.Unexpected(), 0);
        QVERIFY(driver.AllUsed());
        QCOMPARE(AskedTexts().at(0),
                 QStringLiteral("\"A.HTML\" ist bereits vorhanden. Mit neuen Attributen überschreiben?"));
        // The question goes through the task dialog, not the fallback box. It is a confirmation
        // with no title and Yes/No buttons, Yes being the default.
        const TTaskMessage& question = TaskDialogTestHook::Asked().at(0).Message;
        QVERIFY(!TaskDialogTestHook::Asked().at(0).Fallback);
        QVERIFY(question.Title.empty());
        QVERIFY(question.DlgType == TMsgDlgType::mtConfirmation);
        QVERIFY(question.Buttons == (mbYes | mbNo) && question.DefaultButton == mbYes);
        QCOMPARE(QString::fromStdString(Cell(*form, 0, TFileTagsModel::colFileName)), expectedName);
        QCOMPARE(form->TabShAttributes->FileTags->rowCount(), renamed ? 3 : 2);
        // Overwriting replaces every attribute: the old title "alt" is emptied, since the dialog
        // left the title blank.
        if (answers == QList<int>{mrYes}) {
            QCOMPARE(Cell(*form, 0, TFileTagsModel::colPriority), std::string("0.9"));
            QCOMPARE(Cell(*form, 0, TFileTagsModel::colPageTitle), std::string());
        }
        if (reopenCancelled) QVERIFY(!form->ProjectModified());
    }

    // Edit and Delete stay disabled until a record has focus and ApplicationIdle has run. The
    // dialog shows only values it can represent. "1.5" is not among the items, so priority shows
    // -1. An empty change frequency gives the placeholder. "2016-02-30" is invalid, so the date is
    // empty.
    void editingFillsTheDialogAndMayDuplicateNames() {
        TProgramFolder pf;
        auto form = OpenForm(pf, [](TSitemapProject& p) {
            p.FileOptions().Add("a.html", "0.4", "monthly", "", "Titel A");
            p.FileOptions().Add("b.html", "1.5", "", "2016-02-30", "");
        });
        form->ApplicationIdle();
        QVERIFY(!form->TabShAttributes->ActFileOptEdit->isEnabled());
        QVERIFY(!form->TabShAttributes->ActFileOptDelete->isEnabled());
        form->TabShAttributes->tvFileTags->FocusRecord(1);
        form->ApplicationIdle();
        QVERIFY(form->TabShAttributes->ActFileOptEdit->isEnabled());
        TModalDriver driver;
        driver.Expect([](QWidget* modal) {
            auto* dialog = dynamic_cast<TFormFileOption*>(modal);
            QCOMPARE(dialog->EditFileName->text(), QStringLiteral("b.html"));
            QCOMPARE(dialog->CoboxPriority->currentIndex(), -1);   // not among the items
            QCOMPARE(dialog->CoboxChangefreq->currentIndex(), -1);   // empty: the placeholder, not the empty choice
            QVERIFY(dialog->EditLastMod->IsEmpty());               // invalid date text
            FillDialog("a.html", -1, {})(modal);
        });
        QTest::mouseClick(form->TabShAttributes->BtnFileOptEdit, Qt::LeftButton);
        QCOMPARE(driver.Unexpected(), 0);
        // Renaming b.html to an existing name is accepted without a question. The values the
        // dialog could not show are saved empty.
        QCOMPARE(DisplayedNames(*form), (QStringList{"a.html", "a.html"}));
        QCOMPARE(Cell(*form, 1, TFileTagsModel::colPriority), std::string());
        QCOMPARE(Cell(*form, 1, TFileTagsModel::colLastmod), std::string());
        QVERIFY(TaskDialogTestHook::Asked().empty());
    }

    // Delete acts on the focused record and asks first, with title "Löschen?" and its own button
    // captions. No keeps both rows and leaves the project unmodified. Yes removes b.html.
    void deletingAsksFirst() {
        TProgramFolder pf;
        auto form = OpenForm(pf, [](TSitemapProject& p) {
            p.FileOptions().Add("a.html", "", "", "", "");
            p.FileOptions().Add("b.html", "", "", "", "");
        });
        form->TabShAttributes->tvFileTags->FocusRecord(1);
        form->ApplicationIdle();
        TaskDialogTestHook::PushAnswer(mrNo);
        form->TabShAttributes->ActFileOptDelete->trigger();
        QCOMPARE(form->TabShAttributes->FileTags->rowCount(), 2);
        QVERIFY(!form->ProjectModified());
        TaskDialogTestHook::PushAnswer(mrYes);
        form->TabShAttributes->ActFileOptDelete->trigger();
        QCOMPARE(form->TabShAttributes->FileTags->rowCount(), 1);
        QCOMPARE(Cell(*form, 0, TFileTagsModel::colFileName), std::string("a.html"));
        QCOMPARE(QString::fromStdString(TaskDialogTestHook::Asked()[0].Message.Title), QStringLiteral("Löschen?"));
        QCOMPARE(AskedTexts()[0], QStringLiteral("Möchten Sie \"b.html\" aus der Liste entfernen?"));
        QVERIFY((TaskDialogTestHook::Asked()[0].Message.Captions ==
                 std::vector<std::string>{"&Löschen", "&Nicht löschen"}));
        QVERIFY(form->ProjectModified());
    }

    void searchStartsAtTheFocusedRowAndWrapsAround() {
        TProgramFolder pf;
        auto form = OpenForm(pf, [](TSitemapProject& p) {
            for (const char* name : {"Doc.html", "index.html", "x-doc.html", "y-doc.html", "zz.html"})
                p.FileOptions().Add(name, "", "", "", "");
        });
        // Queues the search text (std::nullopt means a cancelled prompt), triggers Search and
        // returns the name of the record that now has focus.
        auto search = [&](std::optional<std::string> text) {
            UiDialogTestHook::PushAnswer(std::move(text));
            form->TabShAttributes->ActFileOptSearch->trigger();
            const TAttributesPage& page = *form->TabShAttributes;
            return QString::fromStdString(page.FileTags->Record(page.tvFileTags->FocusedRecord()).FileName);
        };
        // With no focus, the search starts at the first row. The match is case-sensitive, so
        // "Doc.html" is skipped and x-doc.html is found.
        QCOMPARE(search("doc"), QStringLiteral("x-doc.html"));       // no focus: from the first row; case matters
        QCOMPARE(UiDialogTestHook::Requests().back().Title, std::string("Suchen"));
        QCOMPARE(UiDialogTestHook::Requests().back().Prompt, std::string("Dateiname enthält"));
        // The search includes the focused row, so the same text stays on x-doc.html instead of
        // moving on to y-doc.html.
        QCOMPARE(search("doc"), QStringLiteral("x-doc.html"));       // the focused row itself first
        form->TabShAttributes->tvFileTags->FocusRecord(4);
        // From zz.html, the last record, the search wraps to the top, skips Doc.html and
        // index.html, and lands on x-doc.html. The prompt is pre-filled with the last search text.
        QCOMPARE(search("doc"), QStringLiteral("x-doc.html"));       // wraps around after the last row
        QCOMPARE(UiDialogTestHook::Requests().back().Value, std::string("doc"));   // pre-filled
        // A cancelled prompt moves nothing and keeps "doc" as the remembered search.
        QCOMPARE(search(std::nullopt), QStringLiteral("x-doc.html"));
        QCOMPARE(form->TabShAttributes->LastFileOptSearch(), std::string("doc"));
        TaskDialogTestHook::PushAnswer(mrOk);
        // When nothing matches, an information message with only an OK button appears, and focus
        // stays where it was.
        QCOMPARE(search("DOC"), QStringLiteral("x-doc.html"));        // not found: focus stays
        QCOMPARE(QString::fromStdString(TaskDialogTestHook::Asked().at(0).Message.Title), QStringLiteral("Nicht gefunden"));
        QCOMPARE(AskedTexts().at(0), QStringLiteral("Es wurde keine Datei gefunden, die \"DOC\" enthält."));
        QVERIFY(TaskDialogTestHook::Asked().at(0).Message.DlgType == TMsgDlgType::mtInformation);
        QVERIFY(TaskDialogTestHook::Asked().at(0).Message.Buttons == mbOK);
        TaskDialogTestHook::PushAnswer(mrOk);
        // The empty text counts as found in no name, so it shows the not-found message a second
        // time.
        search("");                                                     // the empty text is in no name
        QCOMPARE(TaskDialogTestHook::Asked().size(), size_t(2));
    }

    // With an empty table, Search is disabled while New is still enabled. Calling the search
    // handler directly still opens no prompt.
    void searchIsDisabledForAnEmptyTable() {
        TProgramFolder pf;
        auto form = OpenForm(pf);
        form->ApplicationIdle();
        QVERIFY(!form->TabShAttributes->ActFileOptSearch->isEnabled());
        QVERIFY(form->TabShAttributes->ActFileOptNew->isEnabled());
        QCOMPARE(TFileTagsView::EmptyText(), QStringLiteral("<Liste der Dateien mit besonderen Attributen>"));
        form->TabShAttributes->ActFileOptSearchExecute();
        QVERIFY(UiDialogTestHook::Requests().empty());
    }
};

// The Q_OBJECT class is declared in this .cpp, so its moc output is included at the end of the
// file.
VELDRIN_UI_TEST_MAIN(FormMainAttributesTest)
#include "form_main_attributes_test.moc"
