// SPDX-License-Identifier: GPL-3.0-or-later
// The system side of Files.h on Windows: inputs opened through CreateFileW, identity by volume and file index.
#include "base/Files.h"

#include "base/LongPath.h"
#include "base/windows/WinApi.h"

#include <cerrno>

namespace veldrin {
namespace fs = std::filesystem;

std::string PathText(const fs::path& APath) { return Utf8Path(APath); }
std::string GenericPathText(const fs::path& APath) { return Utf8Path(APath.generic_wstring()); }
fs::path PathOf(std::string_view AUtf8) { return fs::path(Wide(AUtf8)); }

bool FileStatus(int AFd, struct stat& AStat) {
    const HANDLE handle = HandleOf(AFd);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    return StatusOfHandle(handle, AStat);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_rdev == b.st_rdev && a.st_ino == b.st_ino && a.st_uid == b.st_uid;
}

// Climbs the open folder's final path one name at a time, judging each folder by its identity.
bool FolderLiesWithin(int AFolder, const struct stat& ARoot) {
    std::wstring path = FinalPathOf(HandleOf(AFolder));
    while (!path.empty()) {
        TFileHandle folder(OpenWidePath(WidePath(Utf8(path)), O_PATH | O_DIRECTORY));
        struct stat st {};
        if (!folder.IsOpen() || !FileStatus(folder.Get(), st)) return false;
        if (SameFile(st, ARoot)) return true;
        const size_t cut = path.find_last_of(L'\\');
        // "C:\" or "\\server\share" is the top.
        if (cut == std::wstring::npos || cut + 1 == path.size() || path.find(L'\\', 2) >= cut) return false;
        path.resize(cut == 2 && path[1] == L':' ? 3 : cut);
    }
    return false;
}

TFileHandle OpenRegularFile(const fs::path& path, int& AError, struct stat* AStat) {
    return RegularInput(TFileHandle(OpenLongPath(Utf8Path(path), kInputOpenFlags)), AError, AStat);
}

// A FIFO or device never blocks an open on Windows, so there is no waiting to switch off afterwards.
TFileHandle RegularInput(TFileHandle fd, int& AError, struct stat* AStat) {
    AError = 0;
    struct stat st {};
    if (!fd.IsOpen() || !FileStatus(fd.Get(), st)) {
        AError = errno;
        return {};
    }
    AError = NotRegularReason(st);
    if (AError != 0) return {};
    if (AStat) *AStat = st;
    return fd;
}

TFileHandle OpenRegularFile(const fs::path& path, struct stat* AStat) {
    return RegularInput(TFileHandle(OpenLongPath(Utf8Path(path), kInputOpenFlags)), path, AStat);
}

} // namespace veldrin
