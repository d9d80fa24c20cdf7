// SPDX-License-Identifier: GPL-3.0-or-later
// Saves a picture of each page of the main window (with the example project), of the attribute
// dialog and of a task message dialog under <build>/screenshots/, so the look can be reviewed.
#include "FormMainTestSupport.h"

#include "ui/FileOptionDialog.h"
#include "ui/FileTagsView.h"
#include "ui/OptionalDateEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTabWidget>
#include <filesystem>

using namespace veldrin;
using namespace veldrin::test;

namespace {

// The folder sits beside the binary directory and is created on every call; mkpath also succeeds
// when it already exists.
QString ShotFolder() {
    const QString folder = QFileInfo(QStringLiteral(VELDRIN_BIN_DIR)).dir().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    return folder;
}

// The pictures also go into the build tree's manual, whose pages show them.
QString ManualPictureFolder() {
    const QString folder =
        QFileInfo(QStringLiteral(VELDRIN_BIN_DIR)).dir().filePath(QStringLiteral("share/veldrin/handbuch/bilder"));
    QDir().mkpath(folder);
    return folder;
}

// Grabs the widget into a PNG in the screenshot folder, then copies that file into the manual's
// picture folder. The old copy is removed first because QFile::copy will not overwrite an existing
// file. A failed QVERIFY2 here leaves only this helper, so the calling test records the failure
// and goes on.
void Save(QWidget* widget, const QString& name) {
    const QString file = ShotFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    QVERIFY2(widget->grab().save(file), qPrintable(file));
    const QString copy = ManualPictureFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    QFile::remove(copy);
    QVERIFY2(QFile::copy(file, copy), qPrintable(copy));
}

} // namespace

class ScreenshotsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, so no hook set by one test carries into the next.
    void init() { ResetHooks(); }

    void mainWindowPagesAndDialogs() {
        TProgramFolder pf;
        const std::string examples = std::string(VELDRIN_SOURCE_DIR) + "/examples/";
        {
            TSitemapProject project;
            // Uses the example project from the source tree if it exists; otherwise it builds a
            // default project that points at the program folder's site.
            if (std::filesystem::exists(examples + "Beispiel.prj.xml")) {
                project.LoadFromFile(examples + "Beispiel.prj.xml");
                project.SetLocalPath(examples + "site/");
            } else {
                project.ResetToDefault();
                project.SetLocalPath(pf.Site());
                project.SetDomainURL("https://www.beispiel.example/");
                project.SetServerDefaultFilename("index.*");
            }
            // Makes sure the attribute page has rows to show, for example the PDF with priority
            // 0.3 and yearly change.
            if (project.FileOptions().Count() == 0) {
                project.FileOptions().Add("downloads\\satzung.pdf", "0.3", "yearly", "2016-05-31", "Satzung");
                project.FileOptions().Add("index.html", "1.0", "weekly", "", "");
            }
            project.SetName("Beispiel");
            project.SaveToFile(pf.Folder() + "Beispiel.prj.xml");
        }
        // Written in binary mode with CRLF line ends, this settings file makes the form open
        // Beispiel with enhanced options on start.
        std::ofstream(SettingsFilePath(), std::ios::binary) << "[Options]\r\nLastProject=Beispiel\r\nEnhancedOptions=1\r\n";
        auto form = NewForm();
        QVERIFY(form->Project());
        form->ApplicationIdle();
        // names[i] is the file name for page i of PageControl.
        const char* const names[] = {"1-start", "2-dateifilter", "3-attribute", "4-optionen", "5-notizen", "6-info"};
        for (int i = 0; i < form->PageControl->count(); ++i) {
            form->PageControl->setCurrentIndex(i);
            // The short wait lets the newly chosen page paint before it is grabbed.
            QTest::qWait(20);
            Save(form.get(), QString::fromLatin1(names[i]));
        }
        form->PageControl->setCurrentIndex(0);
        form->ShowEnhancedOptions(false);
        QTest::qWait(20);
        Save(form.get(), QStringLiteral("0-start-ohne-tabs"));

        TFormFileOption& dialog = form->TabShAttributes->EnsureFileOptionDialog();
        dialog.LocalPath = form->Project()->LocalPath();
        dialog.EditFileName->setText(QStringLiteral("downloads\\satzung.pdf"));
        dialog.EditPageTitle->setText(QStringLiteral("Satzung des Vereins"));
        // Index -1 leaves the change frequency box empty in the picture.
        dialog.CoboxPriority->setCurrentIndex(3);
        dialog.CoboxChangefreq->setCurrentIndex(-1);
        dialog.EditLastMod->setDate(QDate(2016, 5, 31));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Save(&dialog, QStringLiteral("7-datei-attribute"));
        dialog.hide();

        // ConfirmSaveChanges blocks in a modal dialog's event loop. The timer fires inside that
        // loop after 100 ms, saves the active modal widget and closes it with Escape, which is why
        // the result must be mrCancel. The grabbed flag proves the dialog really appeared.
        bool grabbed = false;
        QTimer::singleShot(100, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                Save(modal, QStringLiteral("8-aufgabendialog"));
                grabbed = true;
                QTest::keyClick(modal, Qt::Key_Escape);
            }
        });
        QCOMPARE(ConfirmSaveChanges(), mrCancel);
        QVERIFY(grabbed);
    }

    // The special-site notice, wrapped in a window at its smallest width, and a run in progress.
    void specialSiteNoticeAndRunRow() {
        TProgramFolder pf;
        pf.WriteProject("Sonderseite.Example");
        std::ofstream(SettingsFilePath(), std::ios::binary)
            << "[Options]\r\nLastProject=Sonderseite.Example\r\nAllowSpecial=1\r\n";
        auto form = NewForm();
        // The picture is only meaningful if the form has recognised the project as a special site.
        QVERIFY(form->SpecialSite());
        form->ApplicationIdle();
        // Qt clamps the width to the window's minimum, so this shows the notice wrapped at its
        // narrowest width.
        form->resize(1, form->height());
        QTest::qWait(20);
        Save(form.get(), QStringLiteral("9-sonderseite-schmal"));
        form->resize(792, form->height());
        // Swapping the execute button for the cancel button and setting a progress text makes the
        // start page look like a run is in progress, without starting one.
        form->TabShStart->BtnExecute->hide();
        form->TabShStart->BtnCancel->show();
        form->TabShStart->LabelProgress->setText(QStringLiteral("Lese index.html ..."));
        QTest::qWait(20);
        Save(form.get(), QStringLiteral("9-sonderseite-lauf"));
    }
};

VELDRIN_UI_TEST_MAIN(ScreenshotsTest)
#include "screenshots_test.moc"
