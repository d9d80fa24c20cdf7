// SPDX-License-Identifier: GPL-3.0-or-later
// Without a session bus there is no taskbar progress, and the program works on.
#include "shell/TaskbarProgress.h"

#include <QApplication>
#include <QDBusConnection>
#include <QtTest>

using namespace veldrin;

class TaskbarProgressNoBusTest : public QObject {
    Q_OBJECT

private slots:
    void createYieldsNothingAndEveryCallIsHarmless() {
        // main points the session bus at a socket that does not exist, so the connection has to
        // fail.
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
        std::unique_ptr<TTaskbarProgress> list;
        // When there is no bus, Create leaves the pointer null instead of failing.
        TaskbarProgressCreate(list);
        QVERIFY(!list);
        // Each call below receives the null indicator and must return without effect; Free also
        // leaves it null.
        TaskbarProgressSetState(list.get(), TBPF_NORMAL);
        TaskbarProgressSetValue(list.get(), 3, 4);
        TaskbarProgressFree(list);
        QVERIFY(!list);
    }
};

int main(int argc, char** argv) {
    // Set before QApplication exists, so Qt's D-Bus connection tries the missing address.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/veldrin-bus");
    QApplication app(argc, argv);
    TaskbarProgressNoBusTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "taskbar_progress_nobus_test.moc"
