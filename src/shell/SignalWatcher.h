// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGTERM, SIGHUP and SIGINT as a close request without questions for the desktop program.
#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace veldrin {

// While an object of this class lives, the three signals no longer end the process at once. Each
// one is passed through a pipe into the event loop (a signal handler may do nothing else safely),
// and from then on the watcher closes open dialogs as declined and asks every window to close,
// again and again, until they are gone. The main window, seeing EndRequested(), closes without
// its save question; a running run is cancelled first and the window closes once it returned, so
// the settings file is written and no output is left half-done. One watcher at a time.
class TSignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit TSignalWatcher(QObject* parent = nullptr);
    ~TSignalWatcher() override;
    TSignalWatcher(const TSignalWatcher&) = delete;
    TSignalWatcher& operator=(const TSignalWatcher&) = delete;

    // True once one of the signals arrived in this process.
    static bool EndRequested();

signals:
    void Received(int signal);

private:
    void OnReadable();
    void CloseWindows();

    QSocketNotifier* FNotifier = nullptr;
    QTimer FCloser;
};

} // namespace veldrin
