// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/notice/FolderEntry.h"

#include "base/LongPath.h"
#include "base/windows/WinApi.h"

#include <cerrno>

namespace veldrin {

// The folder's own path as the system resolved it for the open handle: the name is opened where the folder is now.
int OpenFolderEntry(int AFolder, const std::string& AName, int AFlags) {
    const std::wstring folder = FinalPathOf(HandleOf(AFolder));
    if (folder.empty()) {
        errno = ENOENT;
        return -1;
    }
    return OpenLongPath(Utf8(folder) + "\\" + AName, AFlags);
}

} // namespace veldrin
