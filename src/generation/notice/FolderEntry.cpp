// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/notice/FolderEntry.h"

#include <fcntl.h>

namespace veldrin {

int OpenFolderEntry(int AFolder, const std::string& AName, int AFlags) {
    // O_CLOEXEC keeps the descriptor out of child processes. AName resolves against AFolder, not
    // the current folder.
    return ::openat(AFolder, AName.c_str(), AFlags | O_CLOEXEC);
}

} // namespace veldrin
