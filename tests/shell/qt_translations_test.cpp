// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own dialogs and menus speak German once the start-up installed Qt's translations.
#include "shell/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace veldrin;

namespace {

// Collects each button caption with every '&' removed, so a mnemonic marker inside a caption still
// compares equal to the plain German word.
QStringList Texts(const QList<QAbstractButton*>& buttons) {
    QStringList texts;
    for (const QAbstractButton* b : buttons) texts << b->text().remove(QLatin1Char('&'));
    return texts;
}

} // namespace

class QtTranslationsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots, and every check below depends on it: if the German Qt
    // catalogue cannot be installed, the message names the file that was looked for.
    void initTestCase() { QVERIFY2(InstallGermanQtTranslations(), "qtbase_de.qm nicht gefunden"); }

    void folderChooserIsGerman() {
        // The folder chooser as the program opens it (Qt's own dialog, not a desktop portal).
        QTemporaryDir home;
        // Builds a small folder tree inside a temporary home so the dialog lists real directories;
        // mkpath also creates the intermediate "Webseite" folder that the dialog opens in.
        for (const char* folder : {"Dokumente", "Webseite/aktuelles", "Webseite/bilder"})
            QDir(home.path()).mkpath(QString::fromUtf8(folder));
        QFileDialog dialog(nullptr, QStringLiteral("Lokales Verzeichnis"), home.path() + QStringLiteral("/Webseite"));
        dialog.setFileMode(QFileDialog::Directory);
        // DontUseNativeDialog forces Qt's widget-based dialog, which is the only kind whose
        // buttons and labels findChild can reach.
        dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly | QFileDialog::DontUseNativeDialog);
        dialog.resize(640, 420);
        dialog.show();
        // Waits until the window is mapped, so the layout and translated texts are in place before
        // they are read and grabbed.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* box = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(box);
        const QStringList buttons = Texts(box->buttons());
        // On failure the message lists all captions joined by '|', which shows the language that
        // came out instead.
        QVERIFY2(buttons.contains(QStringLiteral("Abbrechen")), qPrintable(buttons.join(QLatin1Char('|'))));
        QVERIFY2(buttons.contains(QStringLiteral("Auswählen")), qPrintable(buttons.join(QLatin1Char('|'))));
        QStringList labels;
        for (const QLabel* l : dialog.findChildren<QLabel*>()) labels << l->text().remove(QLatin1Char('&'));
        QVERIFY2(labels.contains(QStringLiteral("Suchen in:")), qPrintable(labels.join(QLatin1Char('|'))));

        // The screenshot folder is a sibling of the directory named by VELDRIN_BIN_DIR, because
        // dir() yields its parent and filePath then appends "screenshots".
        const QString shots = QFileInfo(QStringLiteral(VELDRIN_BIN_DIR)).dir().filePath(QStringLiteral("screenshots"));
        QDir().mkpath(shots);
        QVERIFY(dialog.grab().save(shots + QStringLiteral("/9-ordnerauswahl.png")));
    }

    void contextMenuIsGerman() {
        QLineEdit edit(QStringLiteral("Text"));
        // createStandardContextMenu hands ownership of the new menu to the caller, hence the
        // unique_ptr.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList actions;
        // An action's text can carry a tab followed by its shortcut; section keeps only the part
        // before the first tab, after the '&' markers are removed.
        for (const QAction* a : menu->actions()) actions << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(actions.contains(QStringLiteral("Alles auswählen")), qPrintable(actions.join(QLatin1Char('|'))));
        QVERIFY2(actions.contains(QStringLiteral("Einfügen")), qPrintable(actions.join(QLatin1Char('|'))));
    }
};

// QTEST_MAIN creates the QApplication that widgets need, then runs each private slot in order.
QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
