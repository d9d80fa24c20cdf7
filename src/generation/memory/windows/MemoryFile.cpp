// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/memory/MemoryFile.h"

#include "base/Files.h"
#include "base/LongPath.h"
#include "base/windows/WinApi.h"

#include <cerrno>

namespace veldrin {

bool LinkStatus(const std::string& APath, struct stat& AStatus) {
    // O_NOFOLLOW gives the status of a link itself, not of its target. A failed open or a failed
    // status gives false.
    const TFileHandle fd(OpenLongPath(APath, O_PATH | O_NOFOLLOW));
    return fd.IsOpen() && FileStatus(fd.Get(), AStatus);
}

// Ownership is not checked here: every status is accepted as the user's.
bool OwnedByUser(const struct stat&) { return true; }

bool CreateEmptyFile(const std::string& APath, struct stat& AStatus) {
    // O_EXCL fails when the name exists, so an existing file is never truncated. The status
    // returned is that of the file just made.
    const TFileHandle fd(OpenLongPath(APath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW));
    return fd.IsOpen() && FileStatus(fd.Get(), AStatus);
}

std::string RealFolderPath(const std::string& AFolder) {
    // The folder is resolved to its final path with links followed. Empty is returned with errno
    // set on failure, and ENOENT is set when no final path can be read.
    const TFileHandle fd(OpenLongPath(AFolder, O_PATH | O_DIRECTORY));
    if (!fd.IsOpen()) return {};
    const std::wstring path = FinalPathOf(HandleOf(fd.Get()));
    if (path.empty()) {
        errno = ENOENT;
        return {};
    }
    return Utf8(path);
}

bool PathTaken(const std::string& APath) {
    if (::GetFileAttributesW(WidePath(APath).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = ::GetLastError();
    // Any failure other than "not found" counts as taken, so a name that cannot be checked is
    // never chosen.
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

int RenameNoReplace(const std::string& AFrom, const std::string& ATo) {
    // Without MOVEFILE_REPLACE_EXISTING the system refuses a taken name in the same step as the rename.
    if (::MoveFileExW(WidePath(AFrom).c_str(), WidePath(ATo).c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
    const DWORD error = ::GetLastError();
    // Both "exists" codes become EEXIST, which SetAside retries with a new name. Other codes are
    // mapped by ErrnoOf.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return EEXIST;
    return ErrnoOf(error);
}

} // namespace veldrin
