// SPDX-License-Identifier: GPL-3.0-or-later
// Link labels in the Tab chain: one stop each, showing the link as soon as it has the focus.
#include "ui/FormHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace veldrin;

class LinkLabelTest : public QObject {
    Q_OBJECT
private slots:
    // Builds a line edit, the link label and a second line edit in that order, then walks Tab
    // forward and Backtab back, checking that focus stops on the link exactly once each way and
    // that the link's whole text is selected whichever side focus comes from.
    void linkLabelIsOneTabStopInBothDirections() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit;
        auto* after = new QLineEdit;
        layout->addWidget(before);
        QLabel* link = NewLinkLabel(QStringLiteral("Hilfeseite öffnen"), QStringLiteral("hilfe.html"), &window);
        layout->addWidget(link);
        layout->addWidget(after);
        window.show();
        window.activateWindow();
        // Focus changes and key clicks are only handled reliably once the window is active, so the
        // test stops here if activation never happens.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        // Each key goes to whatever widget has the focus at that moment, so the presses follow the
        // focus chain the way a user's keystrokes would.
        auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), link);
        QCOMPARE(link->selectedText(), QStringLiteral("Hilfeseite öffnen"));   // the link shows its focus
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        press(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), link);
        QCOMPARE(link->selectedText(), QStringLiteral("Hilfeseite öffnen"));
        press(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), before);
    }
};

QTEST_MAIN(LinkLabelTest)
#include "link_label_test.moc"
