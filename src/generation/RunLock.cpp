// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/RunLock.h"

#include "base/LongPath.h"

#include <fmt/format.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace veldrin {

std::string RunLockedText(const std::string& AFolder) {
    return fmt::format("Ein anderer Durchlauf erstellt gerade die Sitemaps in \"{}\". Bitte warten Sie, bis er beendet "
                       "ist, und starten Sie dann erneut.",
                       AFolder);
}

TRunLock::TRunLock(const std::string& AFolder) {
    if (AFolder.empty()) return;
    // The folder itself carries the lock: no file is added to the user's site, and every run on it meets the
    // same lock, whichever user or program started it. Each open is a lock of its own, so threads meet it too.
    FFolder = TFileHandle(OpenLongPath(AFolder, O_RDONLY | O_DIRECTORY));
    if (!FFolder.IsOpen()) return;
    int result = 0;
    do {
        result = ::flock(FFolder.Get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return;
    if (errno == EWOULDBLOCK) throw RunLockedError(RunLockedText(AFolder));
    FFolder = TFileHandle();
}

} // namespace veldrin
