// SPDX-License-Identifier: GPL-3.0-or-later
// The system side of Files.h: opening inputs, file status and identity.
#include "base/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace veldrin {
namespace fs = std::filesystem;

std::string PathText(const fs::path& APath) { return APath.string(); }
std::string GenericPathText(const fs::path& APath) { return APath.generic_string(); }
fs::path PathOf(std::string_view AUtf8) { return fs::path(std::string(AUtf8)); }

bool FileStatus(int AFd, struct stat& AStat) { return ::fstat(AFd, &AStat) == 0; }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool FolderLiesWithin(int AFolder, const struct stat& ARoot) {
    // Works on a duplicate, because reassigning the handle closes it, and the caller's AFolder
    // must stay open.
    TFileHandle current(::fcntl(AFolder, F_DUPFD_CLOEXEC, 0));
    struct stat st {}, parent {};
    if (!current.IsOpen() || ::fstat(current.Get(), &st) != 0) return false;
    // Each pass climbs one level: true once ARoot is reached, false when an open or fstat fails or
    // the parent is the folder itself, i.e. the root was passed without meeting ARoot.
    while (!SameFile(st, ARoot)) {
        // The move assignment closes the descriptor of the level just left.
        current = TFileHandle(::openat(current.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!current.IsOpen() || ::fstat(current.Get(), &parent) != 0 || SameFile(parent, st)) return false;
        st = parent;   // the file system's root is its own parent: ended above
    }
    return true;
}

TFileHandle OpenRegularFile(const fs::path& path, int& AError, struct stat* AStat) {
    return RegularInput(TFileHandle(::open(path.c_str(), kInputOpenFlags)), AError, AStat);
}

TFileHandle RegularInput(TFileHandle fd, int& AError, struct stat* AStat) {
    AError = 0;
    struct stat st {};
    // An invalid handle means the open failed, so errno still holds the open's reason.
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0) {
        AError = errno;
        return {};
    }
    AError = NotRegularReason(st);
    if (AError != 0) return {};
    int flags = ::fcntl(fd.Get(), F_GETFL);
    // O_NONBLOCK was only needed so that the open never waits; it is cleared so that later reads
    // block as usual.
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        AError = errno;
        return {};
    }
    // AStat is written only on success.
    if (AStat) *AStat = st;
    return fd;
}

TFileHandle OpenRegularFile(const fs::path& path, struct stat* AStat) {
    return RegularInput(TFileHandle(::open(path.c_str(), kInputOpenFlags)), path, AStat);
}

} // namespace veldrin
