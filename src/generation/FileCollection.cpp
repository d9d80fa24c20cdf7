#include "generation/FileCollection.h"

#include "base/Files.h"
#include "base/LongPath.h"
#include "base/Text.h"

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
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
    bool operator<(const TEntry& other) const { return std::tie(Key, Name) < std::tie(other.Key, other.Name); }
};

// One folder's listing, read in a single pass and closed before the walk goes deeper, so
// only one listing is open at a time however deep the tree is.
struct TListing {
    std::vector<TEntry> Files;
    std::vector<TEntry> Folders;
};

enum class EKind { Skip, File, Folder };

// Whether the folder `folderFd` is the folder `root` or lies below it, judged by climbing ".."
// (which the system resolves physically) up to the file system's root.
bool FolderLiesWithin(int folderFd, TFolderId root) {
    TFileHandle current(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    struct stat st {};
    if (current.Get() < 0 || ::fstat(current.Get(), &st) != 0) return false;
    for (;;) {
        TFolderId id = IdOf(st);
        if (id == root) return true;
        current = TFileHandle(::openat(current.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (current.Get() < 0 || ::fstat(current.Get(), &st) != 0) return false;
        if (IdOf(st) == id) return false;  // the file system's root is its own parent
    }
}

// The folder that holds the final target of the link `name` in `folderFd`, with the name of that
// target in it: each link text is followed from the folder it was found in.
int TargetFolderOf(int folderFd, std::string& name) {
    TFileHandle current(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    for (int hop = 0; hop < 40 && current.Get() >= 0; ++hop) {
        char buffer[PATH_MAX];
        ssize_t n = ::readlinkat(current.Get(), name.c_str(), buffer, sizeof buffer);
        if (n < 0) {
            int fd = current.Get();
            return errno == EINVAL ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;  // EINVAL: no link, the end of the chain
        }
        std::string target(buffer, static_cast<size_t>(n));
        size_t slash = target.rfind('/');
        name = slash == std::string::npos ? target : target.substr(slash + 1);
        if (slash == std::string::npos) continue;
        std::string folder = slash == 0 ? "/" : target.substr(0, slash);
        current = TFileHandle(::openat(current.Get(), folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    return -1;
}

class TWalker {
public:
    TWalker(std::vector<std::string>& AList, bool ARecursive) : FList(AList), FRecursive(ARecursive) {}

    int SkippedLinks = 0;

    void Start(const std::string& path, const std::string& siteRoot) {
        struct stat st {};
        if (!StatLongPath(siteRoot, st) || !S_ISDIR(st.st_mode)) return;
        FRoot = IdOf(st);
        Walk(path);
    }

private:
    void Walk(const std::string& path) {
        TListing listing;
        if (!ReadListing(path, listing)) return;
        for (const TEntry& file : listing.Files) FList.push_back(path + file.Name);
        for (const TEntry& folder : listing.Folders) Walk(path + folder.Name + "/");
    }

    // False when the folder cannot be read or was walked before (through a link, or a link back up).
    bool ReadListing(const std::string& path, TListing& listing) {
        int fd = OpenLongPath(path, O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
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
            switch (KindOf(fd, *entry, FRecursive && !hidden)) {
            case EKind::File: listing.Files.push_back({FoldCase(name), std::string(name)}); break;
            case EKind::Folder: listing.Folders.push_back({FoldCase(name), std::string(name)}); break;
            case EKind::Skip: break;
            }
        }
        std::sort(listing.Files.begin(), listing.Files.end());
        std::sort(listing.Folders.begin(), listing.Folders.end());
        return true;
    }

    EKind KindOf(int dirFd, const dirent& entry, bool wantFolders) {
        unsigned char type = entry.d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return EKind::Skip;
            type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_FIFO;
        }
        switch (type) {
        case DT_REG: return EKind::File;
        case DT_DIR: return wantFolders ? EKind::Folder : EKind::Skip;
        case DT_LNK: return KindOfLink(dirFd, entry.d_name, wantFolders);
        default: return EKind::Skip;  // sockets, FIFOs, devices: the system files of this platform
        }
    }

    // A link counts as what it points to, as long as that lies inside the site.
    EKind KindOfLink(int dirFd, const char* name, bool wantFolders) {
        struct stat st {};
        if (::fstatat(dirFd, name, &st, 0) != 0) return EKind::Skip;  // broken link
        EKind kind = S_ISREG(st.st_mode) ? EKind::File : S_ISDIR(st.st_mode) && wantFolders ? EKind::Folder : EKind::Skip;
        if (kind == EKind::Skip) return kind;
        if (kind == EKind::Folder ? FolderLinkInside(dirFd, name) : FileLinkInside(dirFd, name)) return kind;
        ++SkippedLinks;
        return EKind::Skip;
    }

    bool FolderLinkInside(int dirFd, const char* name) const {
        TFileHandle target(::openat(dirFd, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
        return target.Get() >= 0 && FolderLiesWithin(target.Get(), FRoot);
    }

    bool FileLinkInside(int dirFd, const char* name) const {
        std::string last = name;
        TFileHandle folder(TargetFolderOf(dirFd, last));
        return folder.Get() >= 0 && FolderLiesWithin(folder.Get(), FRoot);
    }

    std::vector<std::string>& FList;
    bool FRecursive;
    TFolderId FRoot{};
    std::set<TFolderId> FWalked;
};

} // namespace

int CollectFiles(const std::string& APath, std::vector<std::string>& AList, bool ARecursive,
                 const std::string& ASiteRoot) {
    // An empty path stays empty and names no folder; it never becomes the file system root.
    if (APath.empty()) return 0;
    TWalker walker(AList, ARecursive);
    walker.Start(WithTrailingSlash(APath), ASiteRoot.empty() ? APath : ASiteRoot);
    return walker.SkippedLinks;
}

long long FileSizeOf(const std::string& AFileName) {
    struct stat st {};
    if (AFileName.empty() || !StatLongPath(AFileName, st)) return -1;
    return S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
}

} // namespace veldrin
