// SPDX-License-Identifier: GPL-3.0-or-later
// A folder's listing read from the folder opened within the site, so the names come from the folder the walk
// decided on; a link counts as what it points to when the site folder opens that inside the site.
#include "generation/FolderListing.h"

#include "base/Files.h"
#include "base/SiteFolder.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace veldrin {
namespace {

// A file's stamp, from the stat the walk already took (of a link's target) or from one more; a file gone since it
// was listed keeps a stamp that matches nothing remembered.
TFileStamp StampOf(const TWalkState& state, int dirFd, std::string_view name, struct stat& st) {
    if (!state.TakeStamps) return {};
    if (st.st_ino == 0 && ::fstatat(dirFd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
    return FileStampOf(st);
}

// A link counts as what it points to, as long as that lies inside the site; judged on the target opened through
// the link.
EEntryKind KindOfLink(TWalkState& state, int dirFd, const std::string& relative, const char* name, bool wantFolders,
                      struct stat& st) {
    const TFileHandle target(state.Site.Open(relative, O_PATH));
    if (target.IsOpen()) {
        if (::fstat(target.Get(), &st) != 0) return EEntryKind::Skip;
        return KindOfTarget(st, wantFolders);
    }
    // A link out counts when it would have been taken had it led inside; a broken link never does.
    if (errno != EXDEV || ::fstatat(dirFd, name, &st, 0) != 0) return EEntryKind::Skip;
    const EEntryKind kind = KindOfTarget(st, wantFolders);
    if (kind != EEntryKind::Skip) ++state.SkippedLinks;
    return kind == EEntryKind::File ? EEntryKind::FileOutside : EEntryKind::Skip;
}

// `st` gets the entry's stat where one was needed to tell its kind (0 in st_ino: none taken).
EEntryKind KindOf(TWalkState& state, int dirFd, const std::string& relative, const dirent& entry, bool wantFolders,
                  struct stat& st) {
    unsigned char type = entry.d_type;
    if (type == DT_UNKNOWN) {
        if (::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return EEntryKind::Skip;
        type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_FIFO;
    }
    switch (type) {
    case DT_REG: return EEntryKind::File;
    case DT_DIR: return wantFolders ? EEntryKind::Folder : EEntryKind::Skip;
    case DT_LNK: return KindOfLink(state, dirFd, relative + entry.d_name, entry.d_name, wantFolders, st);
    default: return EEntryKind::Skip;  // sockets, FIFOs, devices: the system files of this platform
    }
}

} // namespace

bool ReadFolderListing(TWalkState& AState, const std::string& ARelative, TFolderListing& AListing) {
    // Opened within the site: a folder replaced by a link out since it was listed is a link out.
    const int fd = AState.Site.Open(ARelative, O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        if (errno == EXDEV) ++AState.SkippedLinks;
        return false;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), &::closedir);
    if (!dir) {
        ::close(fd);
        return false;
    }
    struct stat folder {};
    if (::fstat(fd, &folder) != 0 || !AState.Walked.insert({folder.st_dev, folder.st_ino}).second) return false;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (IsOwnTempFileName(name)) continue;  // a write in progress or left by a killed run
        const bool hidden = name.front() == '.';
        struct stat st {};
        st.st_ino = 0;
        const EEntryKind kind = KindOf(AState, fd, ARelative, *entry, AState.Recursive && !hidden, st);
        AddEntry(AListing, kind, name, kind == EEntryKind::File ? StampOf(AState, fd, name, st) : TFileStamp{});
    }
    return true;
}

} // namespace veldrin
