// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/SiteFolder.h"

#include "base/LongPath.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace veldrin {
namespace {

// Set once the system turned out to have no openat2 (kernels before 5.6).
std::atomic<bool> GNoOpenat2{false};

// openat2 confined below AFolderFd: every step of the lookup, links included, must stay there. Returns -1 with
// errno EXDEV when a step leaves, ENOSYS when the system lacks the call.
int OpenConfined(int AFolderFd, const char* AName, int AFlags) {
    if (GNoOpenat2.load(std::memory_order_relaxed)) {
        errno = ENOSYS;
        return -1;
    }
    open_how how{};
    how.flags = static_cast<unsigned long long>(AFlags) | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0; attempt < 16; ++attempt) {
        long fd = ::syscall(SYS_openat2, AFolderFd, AName, &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        // EAGAIN: a rename meanwhile kept the system from vouching for a "..": it may be asked again.
        if (errno != EAGAIN && errno != EINTR) break;
    }
    if (errno == ENOSYS) GNoOpenat2.store(true, std::memory_order_relaxed);
    return -1;
}

// The path the system gives for an open descriptor, or empty when it cannot say.
std::string PathOfDescriptor(int AFd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", AFd);
    char buffer[PATH_MAX];
    ssize_t n = ::readlink(link, buffer, sizeof buffer);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer || buffer[0] != '/') return {};
    return std::string(buffer, static_cast<size_t>(n));
}

bool PathLiesBelow(std::string_view APath, std::string_view AFolder) {
    if (APath.substr(0, AFolder.size()) != AFolder) return false;
    return APath.size() == AFolder.size() || AFolder == "/" || APath[AFolder.size()] == '/';
}

} // namespace

TSiteFolder::TSiteFolder(const std::string& APath) : FPath(WithTrailingSlash(APath)) {
    // An empty path names no folder; it never becomes the working folder.
    if (APath.empty()) return;
    FFolder = TFileHandle(OpenLongPath(FPath, O_PATH | O_DIRECTORY));
    if (!FFolder.IsOpen() || ::fstat(FFolder.Get(), &FRoot) != 0) {
        FFolder = TFileHandle();
        return;
    }
    FRealPath = PathOfDescriptor(FFolder.Get());
}

int TSiteFolder::Open(const std::string& ARelative, int AFlags) const {
    if (!IsOpen()) {
        errno = ENOENT;
        return -1;
    }
    // A name too long for one call is opened piece by piece, each piece below the one before, which
    // lies inside already.
    TFileHandle folder;
    size_t pos = 0;
    while (ARelative.size() - pos >= PATH_MAX) {
        size_t cut = ARelative.rfind('/', pos + PATH_MAX - 1);
        if (cut == std::string::npos || cut <= pos) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const std::string piece = ARelative.substr(pos, cut - pos);
        folder = TFileHandle(OpenStep(folder.IsOpen() ? folder.Get() : FFolder.Get(), piece.c_str(),
                                      O_PATH | O_DIRECTORY));
        if (!folder.IsOpen()) return -1;
        pos = cut + 1;
    }
    const char* rest = pos < ARelative.size() ? ARelative.c_str() + pos : ".";
    return OpenStep(folder.IsOpen() ? folder.Get() : FFolder.Get(), rest, AFlags);
}

int TSiteFolder::OpenStep(int AFolderFd, const char* AName, int AFlags) const {
    int fd = OpenConfined(AFolderFd, AName, AFlags);
    if (fd >= 0 || (errno != EXDEV && errno != ENOSYS)) return fd;
    // A link that leaves on the way may still end inside (an absolute link to a page of the site): it is
    // followed as the system follows it, and the open file is judged by where it lies. Opened without
    // waiting, so that a FIFO put in its place cannot hold the run before it is judged.
    const bool plain = (AFlags & O_PATH) == 0;
    fd = ::openat(AFolderFd, AName, AFlags | O_CLOEXEC | (plain ? O_NONBLOCK : 0));
    if (fd < 0) return -1;
    bool usable = LiesInside(fd);
    int error = EXDEV;
    if (usable && plain && (AFlags & O_NONBLOCK) == 0) {
        int flags = ::fcntl(fd, F_GETFL);
        usable = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
        error = errno;
    }
    if (usable) return fd;
    ::close(fd);
    errno = error;
    return -1;
}

bool TSiteFolder::LiesInside(int AFd) const {
    if (!FRealPath.empty()) {
        const std::string path = PathOfDescriptor(AFd);
        if (!path.empty()) return PathLiesBelow(path, FRealPath);
    }
    // Without a path from the system, a folder is judged by its parents; a file cannot be.
    struct stat st {};
    return ::fstat(AFd, &st) == 0 && S_ISDIR(st.st_mode) && FolderLiesWithin(AFd, FRoot);
}

} // namespace veldrin
