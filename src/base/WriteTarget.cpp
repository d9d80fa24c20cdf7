// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/WriteTarget.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace veldrin {
namespace fs = std::filesystem;

namespace {

// The loop makes at most 41 lookups, so a chain of 40 links still resolves and a 41st link raises
// ELOOP.
constexpr int kMaxLinkDepth = 40;

// Every message names APath as the caller gave it, never a link's target.
[[noreturn]] void Refuse(const fs::path& APath, int AReason) { throw Error(FileCreateErrorText(APath, AReason)); }

TFileHandle OpenFolder(int AAt, const std::string& APath) {
    // An O_PATH handle serves only as the base for the *at calls. On failure the handle is not
    // open and errno is left from openat.
    return TFileHandle(::openat(AAt, APath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Follows the link AName in AFolder one step: AFolder and AName become the folder its text names (from the
// folder the link lies in) and the name in it. False when that folder does not exist.
bool FollowLink(TFileHandle& AFolder, std::string& AName, const fs::path& APath) {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlinkat(AFolder.Get(), AName.c_str(), buffer, sizeof buffer);
    if (n < 0) Refuse(APath, errno);
    // readlinkat adds no terminator, and a result that fills the buffer may be cut short, so it is
    // refused.
    if (static_cast<size_t>(n) == sizeof buffer) Refuse(APath, ENAMETOOLONG);
    const std::string text(buffer, static_cast<size_t>(n));
    const size_t slash = text.rfind('/');
    // "folder/" names the folder itself.
    AName = slash + 1 == text.size() ? std::string(".") : text.substr(slash == std::string::npos ? 0 : slash + 1);
    if (slash == std::string::npos) return true;
    TFileHandle folder = OpenFolder(AFolder.Get(), slash == 0 ? "/" : text.substr(0, slash));
    if (!folder.IsOpen()) {
        // A missing folder is reported by the caller as a dangling link; other errors raise here.
        if (errno == ENOENT || errno == ENOTDIR) return false;
        Refuse(APath, errno);
    }
    AFolder = std::move(folder);
    return true;
}

} // namespace

TWriteTarget FindWriteTarget(const fs::path& APath) {
    TWriteTarget target;
    // The root is the folder as named; it is "." for a bare file name.
    target.Folder = OpenFolder(AT_FDCWD, APath.has_parent_path() ? APath.parent_path().string() : ".");
    struct stat root {};
    // The root's status is kept so that FolderLiesWithin can recognise it after links are
    // followed.
    if (!target.Folder.IsOpen() || ::fstat(target.Folder.Get(), &root) != 0) Refuse(APath, errno);
    target.Name = APath.filename().string();
    // A path such as "dir/" has an empty file name.
    if (target.Name.empty() || target.Name == "." || target.Name == "..") Refuse(APath, EISDIR);
    bool linked = false;
    for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
        struct stat& st = target.Status;
        if (::fstatat(target.Folder.Get(), target.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) Refuse(APath, errno);
            // Nothing stands at an unlinked path, so a new file is made in the root with Exists
            // false.
            if (!linked) return target;
            Refuse(APath, FolderLiesWithin(target.Folder.Get(), root) ? kLinkDangling : kLinkLeadsOut);
        }
        if (S_ISLNK(st.st_mode)) {
            linked = true;
            if (!FollowLink(target.Folder, target.Name, APath)) Refuse(APath, kLinkDangling);
            continue;
        }
        // Containment is judged only once a chain of links ends at an existing entry.
        if (linked && !FolderLiesWithin(target.Folder.Get(), root)) Refuse(APath, kLinkLeadsOut);
        if (S_ISDIR(st.st_mode)) Refuse(APath, EISDIR);
        if (!S_ISREG(st.st_mode)) Refuse(APath, kNotRegularFile);
        target.Exists = true;
        return target;
    }
    Refuse(APath, ELOOP);
}

int OpenWriteTarget(const TWriteTarget& ATarget, int AFlags) {
    // O_NOFOLLOW makes the open fail if a link has replaced Name since FindWriteTarget.
    return ::openat(ATarget.Folder.Get(), ATarget.Name.c_str(), AFlags | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace veldrin
