// SPDX-License-Identifier: GPL-3.0-or-later
// Taskbar progress, observed on a private session bus that this test starts for itself.
#include "shell/TaskbarProgress.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <string>

using namespace veldrin;

namespace {

// One received Update signal. The defaults only show up in the empty record that WaitForUpdate
// returns when it times out.
struct TUpdate {
    QString AppUri;
    double Progress = -1;
    bool Visible = false;
};

// A bus daemon of our own, so that nothing else on a shared bus interferes.
struct TPrivateBus {
    QString Address;
    pid_t Pid = 0;
    TPrivateBus() {
        // --fork lets pclose return while the daemon keeps running; the daemon prints its address
        // and then its pid to stdout, one line each.
        FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (!out) return;
        char line[512];
        // trimmed drops the trailing newline from the address.
        if (fgets(line, sizeof line, out)) Address = QString::fromLocal8Bit(line).trimmed();
        if (fgets(line, sizeof line, out)) Pid = pid_t(std::stol(line));
        pclose(out);
    }
    ~TPrivateBus() {
        // The daemon is killed only if its pid was read, since it outlives the pclose.
        if (Pid > 0) kill(Pid, SIGTERM);
    }
};

// Set in main before any test runs; initTestCase reads the address from it.
TPrivateBus* gBus = nullptr;

} // namespace

class TaskbarProgressTest : public QObject {
    Q_OBJECT

public slots:
    // The Update signal carries the app URI and an a{sv} dictionary; qdbus_cast unpacks the
    // dictionary into a QVariantMap.
    void OnUpdate(const QDBusMessage& message) {
        TUpdate u;
        u.AppUri = message.arguments().value(0).toString();
        QVariantMap properties = qdbus_cast<QVariantMap>(message.arguments().value(1));
        u.Progress = properties.value(QStringLiteral("progress")).toDouble();
        u.Visible = properties.value(QStringLiteral("progress-visible")).toBool();
        FUpdates.push_back(u);
    }

private:
    std::vector<TUpdate> FUpdates;

    // Returns the count-th update (1-based). QTRY_VERIFY returns from its enclosing function on
    // failure, so it is wrapped in a lambda; on timeout the test is marked failed and the static
    // empty record is returned.
    const TUpdate& WaitForUpdate(size_t count) {
        [&] { QTRY_VERIFY(FUpdates.size() >= count); }();
        static const TUpdate none;
        return FUpdates.size() >= count ? FUpdates[count - 1] : none;
    }

private slots:
    void initTestCase() {
        QVERIFY2(!gBus->Address.isEmpty(), "dbus-daemon did not start");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // A second, named connection to the same daemon listens, so the program's signals arrive
        // as they would at another client.
        QDBusConnection listener = QDBusConnection::connectToBus(gBus->Address, QStringLiteral("listener"));
        QVERIFY(listener.isConnected());
        // The empty service and path match Update signals from any sender and object.
        QVERIFY(listener.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                 QStringLiteral("Update"), this, SLOT(OnUpdate(QDBusMessage))));
    }

    void progressIsShownPausedAndHidden() {
        FUpdates.clear();
        std::unique_ptr<TTaskbarProgress> list;
        TaskbarProgressCreate(list);
        QVERIFY(list);
        // Creating the indicator already sends a first update with progress visible.
        const TUpdate& created = WaitForUpdate(1);
        QCOMPARE(created.AppUri, QStringLiteral("application://veldrin.desktop"));
        QVERIFY(created.Visible);

        TaskbarProgressSetValue(list.get(), 5, 10);
        // 5 of 10 gives 0.5.
        QCOMPARE(WaitForUpdate(2).Progress, 0.5);
        QVERIFY(FUpdates[1].Visible);
        TaskbarProgressSetValue(list.get(), 5, 10);   // unchanged: nothing is sent
        // Because the repeated value sent nothing, the pause is the third update, and it keeps
        // progress visible at 0.5.
        TaskbarProgressSetState(list.get(), TBPF_PAUSED);
        const TUpdate& paused = WaitForUpdate(3);
        QVERIFY(paused.Visible);
        QCOMPARE(paused.Progress, 0.5);
        TaskbarProgressSetState(list.get(), TBPF_NORMAL);
        TaskbarProgressSetValue(list.get(), 20, 10);   // clamped
        // Returning to normal sends update 4; 20 of 10 is clamped to 1.0 and sent as update 5.
        QCOMPARE(WaitForUpdate(5).Progress, 1.0);

        TaskbarProgressFree(list);
        QVERIFY(!list);
        // Freeing sends a final update that hides the progress.
        QVERIFY(!WaitForUpdate(6).Visible);
        // The wait gives any further update time to arrive, so the count proves that exactly six
        // were sent.
        QTest::qWait(50);
        QCOMPARE(FUpdates.size(), size_t(6));
    }

    void onlyOneIndicatorLivesAtATime() {
        std::unique_ptr<TTaskbarProgress> first, second;
        TaskbarProgressCreate(first);
        TaskbarProgressCreate(second);
        QVERIFY(first);
        // While the first indicator lives, a second Create yields null.
        QVERIFY(!second);
        TaskbarProgressFree(second);   // null: the count stays
        TaskbarProgressCreate(second);
        QVERIFY(!second);
        TaskbarProgressFree(first);
        TaskbarProgressCreate(second);
        QVERIFY(second);
        second.reset();   // dropping the owner counts it out as well
        TaskbarProgressCreate(first);
        QVERIFY(first);
        TaskbarProgressFree(first);
    }

    void nullIndicatorIgnoresEveryCall() {
        TaskbarProgressSetState(nullptr, TBPF_PAUSED);
        TaskbarProgressSetValue(nullptr, 1, 2);
        std::unique_ptr<TTaskbarProgress> none;
        TaskbarProgressFree(none);
        QVERIFY(!none);
    }
};

int main(int argc, char** argv) {
    TPrivateBus bus;
    gBus = &bus;
    // The variable is set before QApplication exists, so the default session bus is the private
    // daemon.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address.toUtf8());
    QApplication app(argc, argv);
    TaskbarProgressTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "taskbar_progress_test.moc"
