// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/memory/MemoryFile.h"

#include "base/Files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace veldrin {

bool LinkStatus(const std::string& APath, struct stat& AStatus) { return ::lstat(APath.c_str(), &AStatus) == 0; }

bool OwnedByUser(const struct stat& AStatus) { return AStatus.st_uid == ::geteuid(); }

bool CreateEmptyFile(const std::string& APath, struct stat& AStatus) {
    TFileHandle fd(::open(APath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    return fd.IsOpen() && ::fstat(fd.Get(), &AStatus) == 0;
}

std::string RealFolderPath(const std::string& AFolder) {
    char real[PATH_MAX];
    return ::realpath(AFolder.c_str(), real) ? std::string(real) : std::string();
}

bool PathTaken(const std::string& APath) {
    struct stat st {};
    return ::lstat(APath.c_str(), &st) == 0 || errno != ENOENT;
}

// A file system that cannot refuse to replace gets a hard link and the removal of the old name instead, which
// never replaces either.
int RenameNoReplace(const std::string& AFrom, const std::string& ATo) {
    if (::renameat2(AT_FDCWD, AFrom.c_str(), AT_FDCWD, ATo.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(AFrom.c_str(), ATo.c_str()) != 0) return errno;
    return ::unlink(AFrom.c_str()) == 0 ? 0 : errno;
}

} // namespace veldrin
