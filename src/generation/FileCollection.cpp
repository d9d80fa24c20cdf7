#include "generation/FileCollection.h"

#include "base/Files.h"
#include "base/Text.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <tuple>

namespace veldrin {
namespace {

struct TFolderId {
    dev_t Dev;
    ino_t Ino;
    bool operator==(const TFolderId&) const = default;
};

struct TEntry {
    std::string Key;  // case-folded name, sorts first
    std::string Name;
    bool operator<(const TEntry& other) const { return std::tie(Key, Name) < std::tie(other.Key, other.Name); }
};

// One folder's listing, read in a single pass and closed before the walk goes deeper, so
// only one listing is open at a time however deep the tree is.
struct TListing {
    TFolderId Id{};
    std::vector<TEntry> Files;
    std::vector<TEntry> Folders;
};

enum class EKind { Skip, File, Folder };

EKind KindOf(int dirFd, const dirent& entry, bool wantFolders) {
    switch (entry.d_type) {
    case DT_REG: return EKind::File;
    case DT_DIR: return wantFolders ? EKind::Folder : EKind::Skip;
    case DT_LNK:
    case DT_UNKNOWN: break;
    default: return EKind::Skip;  // sockets, FIFOs, devices: the system files of this platform
    }
    struct stat st {};
    if (::fstatat(dirFd, entry.d_name, &st, 0) != 0) return EKind::Skip;  // broken link
    if (S_ISREG(st.st_mode)) return EKind::File;
    if (S_ISDIR(st.st_mode) && wantFolders) return EKind::Folder;
    return EKind::Skip;
}

// False when the folder cannot be read or is already on the walk path (a link back up).
bool ReadListing(const std::string& path, bool wantFolders, const std::vector<TFolderId>& walkPath, TListing& listing) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), &::closedir);
    if (!dir) return false;
    int fd = ::dirfd(dir.get());
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    listing.Id = {st.st_dev, st.st_ino};
    if (std::find(walkPath.begin(), walkPath.end(), listing.Id) != walkPath.end()) return false;
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (IsOwnTempFileName(name)) continue;  // a write in progress or left by a killed run
        bool hidden = name.front() == '.';
        switch (KindOf(fd, *entry, wantFolders && !hidden)) {
        case EKind::File: listing.Files.push_back({FoldCase(name), std::string(name)}); break;
        case EKind::Folder: listing.Folders.push_back({FoldCase(name), std::string(name)}); break;
        case EKind::Skip: break;
        }
    }
    std::sort(listing.Files.begin(), listing.Files.end());
    std::sort(listing.Folders.begin(), listing.Folders.end());
    return true;
}

void Walk(const std::string& path, std::vector<std::string>& list, bool recursive, std::vector<TFolderId>& walkPath) {
    TListing listing;
    if (!ReadListing(path, recursive, walkPath, listing)) return;
    for (const TEntry& file : listing.Files) list.push_back(path + file.Name);
    if (!recursive) return;
    walkPath.push_back(listing.Id);
    for (const TEntry& folder : listing.Folders) Walk(path + folder.Name + "/", list, true, walkPath);
    walkPath.pop_back();
}

} // namespace

void CollectFiles(const std::string& APath, std::vector<std::string>& AList, bool ARecursive) {
    // An empty path stays empty and names no folder; it never becomes the file system root.
    if (APath.empty()) return;
    std::vector<TFolderId> walkPath;
    Walk(WithTrailingSlash(APath), AList, ARecursive, walkPath);
}

long long FileSizeOf(const std::string& AFileName) {
    struct stat st {};
    if (AFileName.empty() || ::stat(AFileName.c_str(), &st) != 0) return -1;
    return S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
}

} // namespace veldrin
