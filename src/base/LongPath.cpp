// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/LongPath.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace veldrin {

int OpenLongPath(const std::string& APath, int AFlags) {
    AFlags |= O_CLOEXEC;
    // A path shorter than PATH_MAX takes one plain open.
    if (APath.size() < PATH_MAX) return ::open(APath.c_str(), AFlags);
    int folder = AT_FDCWD;
    size_t pos = 0;
    // Each step opens the longest run of whole names that one call can take.
    while (APath.size() - pos >= PATH_MAX) {
        // The piece before this slash is at most PATH_MAX - 1 characters, so it fits one call with
        // its terminator.
        size_t cut = APath.rfind('/', pos + PATH_MAX - 1);
        // The path fails with ENAMETOOLONG when no slash lies within reach, meaning one name is
        // too long, or when the only slash lies at `pos`, which would make an empty piece.
        if (cut == std::string::npos || cut < pos || (cut == pos && pos != 0)) {
            if (folder != AT_FDCWD) ::close(folder);
            errno = ENAMETOOLONG;
            return -1;
        }
        // A cut at 0 is the leading slash of an absolute path, so the first step opens the root.
        std::string piece = cut == 0 ? "/" : APath.substr(pos, cut - pos);
        int next = ::openat(folder, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // errno is kept across close, which could change it.
        int saved = errno;
        if (folder != AT_FDCWD) ::close(folder);
        if (next < 0) {
            errno = saved;
            return -1;
        }
        folder = next;
        pos = cut + 1;
    }
    // A path ending in '/' leaves nothing after the last cut, so "." opens that folder itself.
    const char* rest = pos < APath.size() ? APath.c_str() + pos : ".";
    int fd = ::openat(folder, rest, AFlags);
    int saved = errno;
    if (folder != AT_FDCWD) ::close(folder);
    errno = saved;
    return fd;
}

bool StatLongPath(const std::string& APath, struct stat& AStat) {
    if (APath.size() < PATH_MAX) return ::stat(APath.c_str(), &AStat) == 0;
    // An O_PATH descriptor is enough for fstat. Without O_NOFOLLOW, links are followed, as stat
    // does.
    int fd = OpenLongPath(APath, O_PATH);
    if (fd < 0) return false;
    bool ok = ::fstat(fd, &AStat) == 0;
    int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

} // namespace veldrin
