// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SignalWatcher.h"

namespace veldrin {

// Windows sends a desktop program no ending signals: logging off and closing arrive as window messages,
// which Qt turns into the session's commit request and close events. The watcher has nothing to watch.
TSignalWatcher::TSignalWatcher(QObject* parent) : QObject(parent) {}

TSignalWatcher::~TSignalWatcher() = default;

bool TSignalWatcher::EndRequested() { return false; }

} // namespace veldrin
