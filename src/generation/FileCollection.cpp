// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/FileCollection.h"

#include "base/Files.h"
#include "base/LongPath.h"
#include "base/SiteFolder.h"
#include "base/Text.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace veldrin {
namespace {

using TFolderId = std::pair<dev_t, ino_t>;

TFolderId IdOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

struct TEntry {
    std::string Key;  // case-folded name, sorts first
    std::string Name;
    bool LeadsOut = false;  // a link to a file outside the site: named, never listed
    TFileStamp Stamp;       // of a file, when the walk takes stamps
    bool operator<(const TEntry& other) const { return std::tie(Key, Name) < std::tie(other.Key, other.Name); }
};

// One folder's listing, read in a single pass and closed before the walk goes deeper, so
// only one listing is open at a time however deep the tree is.
struct TListing {
    std::vector<TEntry> Files;
    std::vector<TEntry> Folders;
};

enum class EKind { Skip, File, Folder, FileOutside };

class TWalker {
public:
    TWalker(const TSiteFolder& ASite, std::vector<std::string>& AList, bool ARecursive,
            std::vector<TSkippedLink>* ASkippedFiles, std::vector<TFileStamp>* AStamps)
        : FSite(ASite), FList(AList), FRecursive(ARecursive), FSkippedFiles(ASkippedFiles), FStamps(AStamps) {}

    int SkippedLinks = 0;

    void Start(const std::string& path) {
        const std::optional<std::string> relative = FSite.RelativeOf(path);
        if (relative) Walk(path, *relative);
    }

private:
    // `path` is the folder's path as listed, `relative` the same below the site folder.
    void Walk(const std::string& path, const std::string& relative) {
        TListing listing;
        if (!ReadListing(relative, listing)) return;
        for (const TEntry& file : listing.Files) {
            if (!file.LeadsOut) {
                FList.push_back(path + file.Name);
                if (FStamps) FStamps->push_back(file.Stamp);
            } else if (FSkippedFiles)
                FSkippedFiles->push_back({path + file.Name, FList.size()});
        }
        for (const TEntry& folder : listing.Folders) Walk(path + folder.Name + "/", relative + folder.Name + "/");
    }

    // False when the folder cannot be read or was walked before (through a link, or a link back up).
    bool ReadListing(const std::string& relative, TListing& listing) {
        // Opened within the site: a folder replaced by a link out since it was listed is a link out.
        int fd = FSite.Open(relative, O_RDONLY | O_DIRECTORY);
        if (fd < 0) {
            if (errno == EXDEV) ++SkippedLinks;
            return false;
        }
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), &::closedir);
        if (!dir) {
            ::close(fd);
            return false;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !FWalked.insert(IdOf(st)).second) return false;
        while (const dirent* entry = ::readdir(dir.get())) {
            std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            if (IsOwnTempFileName(name)) continue;  // a write in progress or left by a killed run
            bool hidden = name.front() == '.';
            struct stat st {};
            st.st_ino = 0;
            switch (KindOf(fd, relative, *entry, FRecursive && !hidden, st)) {
            case EKind::File:
                listing.Files.push_back({FoldCase(name), std::string(name), false, StampOf(fd, name, st)});
                break;
            case EKind::Folder: listing.Folders.push_back({FoldCase(name), std::string(name), false, {}}); break;
            case EKind::FileOutside: listing.Files.push_back({FoldCase(name), std::string(name), true, {}}); break;
            case EKind::Skip: break;
            }
        }
        std::sort(listing.Files.begin(), listing.Files.end());
        std::sort(listing.Folders.begin(), listing.Folders.end());
        return true;
    }

    // A file's stamp, from the stat the walk already took (of a link's target) or from one more; a file gone
    // since it was listed keeps a stamp that matches nothing remembered.
    TFileStamp StampOf(int dirFd, std::string_view name, struct stat& st) const {
        if (!FStamps) return {};
        if (st.st_ino == 0 && ::fstatat(dirFd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
        return FileStampOf(st);
    }

    // `st` gets the entry's stat where one was needed to tell its kind (0 in st_ino: none taken).
    EKind KindOf(int dirFd, const std::string& relative, const dirent& entry, bool wantFolders, struct stat& st) {
        unsigned char type = entry.d_type;
        if (type == DT_UNKNOWN) {
            if (::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return EKind::Skip;
            type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_FIFO;
        }
        switch (type) {
        case DT_REG: return EKind::File;
        case DT_DIR: return wantFolders ? EKind::Folder : EKind::Skip;
        case DT_LNK: return KindOfLink(dirFd, relative + entry.d_name, entry.d_name, wantFolders, st);
        default: return EKind::Skip;  // sockets, FIFOs, devices: the system files of this platform
        }
    }

    // A link counts as what it points to, as long as that lies inside the site; judged on the target
    // opened through the link.
    EKind KindOfLink(int dirFd, const std::string& relative, const char* name, bool wantFolders, struct stat& st) {
        TFileHandle target(FSite.Open(relative, O_PATH));
        if (target.IsOpen()) {
            if (::fstat(target.Get(), &st) != 0) return EKind::Skip;
            return KindOfTarget(st, wantFolders);
        }
        // A link out counts when it would have been taken had it led inside; a broken link never does.
        if (errno != EXDEV || ::fstatat(dirFd, name, &st, 0) != 0) return EKind::Skip;
        const EKind kind = KindOfTarget(st, wantFolders);
        if (kind != EKind::Skip) ++SkippedLinks;
        return kind == EKind::File ? EKind::FileOutside : EKind::Skip;
    }

    static EKind KindOfTarget(const struct stat& st, bool wantFolders) {
        if (S_ISREG(st.st_mode)) return EKind::File;
        return S_ISDIR(st.st_mode) && wantFolders ? EKind::Folder : EKind::Skip;
    }

    const TSiteFolder& FSite;
    std::vector<std::string>& FList;
    bool FRecursive;
    std::vector<TSkippedLink>* FSkippedFiles;
    std::vector<TFileStamp>* FStamps;
    std::set<TFolderId> FWalked;
};

} // namespace

int CollectFiles(const std::string& APath, std::vector<std::string>& AList, bool ARecursive,
                 const std::string& ASiteRoot) {
    // An empty path stays empty and names no folder; it never becomes the file system root.
    if (APath.empty()) return 0;
    return CollectFiles(TSiteFolder(ASiteRoot.empty() ? APath : ASiteRoot), APath, AList, ARecursive);
}

int CollectFiles(const TSiteFolder& ASite, const std::string& APath, std::vector<std::string>& AList,
                 bool ARecursive, std::vector<TSkippedLink>* ASkippedFiles, std::vector<TFileStamp>* AStamps) {
    if (APath.empty() || !ASite.IsOpen()) return 0;
    TWalker walker(ASite, AList, ARecursive, ASkippedFiles, AStamps);
    walker.Start(WithTrailingSlash(APath));
    return walker.SkippedLinks;
}

long long FileSizeOf(const std::string& AFileName) {
    struct stat st {};
    if (AFileName.empty() || !StatLongPath(AFileName, st)) return -1;
    return S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
}

} // namespace veldrin
