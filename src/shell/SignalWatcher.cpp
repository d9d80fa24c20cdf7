// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SignalWatcher.h"

#include "base/Error.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace veldrin {
namespace {

constexpr std::array kEndingSignals = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCloseRetryMs = 50;

// Read end and write end of the pipe. Both are -1 while no watcher lives, which the constructor
// checks to refuse a second watcher.
int gPipe[2] = {-1, -1};
bool gEndRequested = false;

extern "C" void OnEndingSignal(int signal) {
    // write may change errno, and the code the signal interrupted may be about to read it.
    const int saved = errno;
    const char number = static_cast<char>(signal);
    [[maybe_unused]] ssize_t written = ::write(gPipe[1], &number, 1);   // a full pipe already holds a request
    errno = saved;
}

void SetDisposition(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Reads and waits interrupted by one of the signals resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : kEndingSignals) ::sigaction(signal, &action, nullptr);
}

} // namespace

TSignalWatcher::TSignalWatcher(QObject* parent) : QObject(parent) {
    if (gPipe[0] >= 0) throw Error("Die Signalüberwachung läuft bereits.");
    // The pipe is non-blocking so a handler never waits on a full pipe and the read loop ends once
    // the pipe is empty. Close-on-exec keeps programs started from here from inheriting it.
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) throw Error("Die Signalüberwachung kann nicht starten.");
    FNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
    FCloser.setInterval(kCloseRetryMs);
    connect(&FCloser, &QTimer::timeout, this, [this] { CloseWindows(); });
    SetDisposition(OnEndingSignal);
}

TSignalWatcher::~TSignalWatcher() {
    // The default disposition comes back before the pipe closes, so a late signal never writes to
    // a closed descriptor.
    SetDisposition(SIG_DFL);
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
    gEndRequested = false;
}

bool TSignalWatcher::EndRequested() { return gEndRequested; }

void TSignalWatcher::OnReadable() {
    char number = 0;
    // Drains every queued byte, emitting one Received per signal that arrived.
    while (::read(gPipe[0], &number, 1) == 1) {
        gEndRequested = true;
        emit Received(number);
    }
    // The first request closes windows at once and starts the repeating retry every kCloseRetryMs.
    // Later signals find the timer active and do not restart it.
    if (gEndRequested && !FCloser.isActive()) {
        FCloser.start();
        CloseWindows();
    }
}

// One step at a time: a dialog's own event loop must return before the window below it can close.
void TSignalWatcher::CloseWindows() {
    // Handles only the topmost modal window in each step; the windows below it follow on later
    // ticks.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) window->close();
}

} // namespace veldrin
