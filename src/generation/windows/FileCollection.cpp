// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: a folder's listing is read from its open handle, so the names come from the folder the walk decided
// on. Symbolic links and junctions (reparse points) count as what they lead to when TSiteFolder opens that
// inside the site. Besides names beginning with '.', folders marked hidden or system (the recycle bin, "System
// Volume Information") are never entered, as Windows keeps its own files there.
#include "generation/FileCollection.h"

#include "base/Files.h"
#include "base/LongPath.h"
#include "base/SiteFolder.h"
#include "base/Text.h"
#include "base/windows/WinApi.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace veldrin {
namespace {

using TFolderId = std::pair<DWORD, std::uint64_t>;  // volume serial number, file index

struct TEntry {
    std::string Key;  // case-folded name, sorts first
    std::string Name;
    bool LeadsOut = false;  // a link to a file outside the site: named, never listed
    TFileStamp Stamp;       // of a file, when the walk takes stamps
    bool operator<(const TEntry& other) const { return std::tie(Key, Name) < std::tie(other.Key, other.Name); }
};

struct TListing {
    std::vector<TEntry> Files;
    std::vector<TEntry> Folders;
};

enum class EKind { Skip, File, Folder, FileOutside };

std::optional<TFolderId> IdOf(HANDLE AFolder) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(AFolder, &info)) return std::nullopt;
    return TFolderId{info.dwVolumeSerialNumber, (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// Calls AEach for every entry of the open folder; false when the listing cannot be read.
template <typename TEach>
bool ForEachEntry(HANDLE AFolder, TEach AEach) {
    std::vector<std::uint64_t> buffer(8192);  // 64 KiB, aligned as the entries need
    for (;;) {
        if (!::GetFileInformationByHandleEx(AFolder, FileIdBothDirectoryInfo, buffer.data(),
                                            static_cast<DWORD>(buffer.size() * sizeof buffer[0])))
            return ::GetLastError() == ERROR_NO_MORE_FILES;
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
        for (;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes);
            AEach(*entry);
            if (entry->NextEntryOffset == 0) break;
            bytes += entry->NextEntryOffset;
        }
    }
}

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
        const TFileHandle folder(FSite.Open(relative, O_RDONLY | O_DIRECTORY));
        if (!folder.IsOpen()) {
            if (errno == EXDEV) ++SkippedLinks;
            return false;
        }
        const HANDLE h = HandleOf(folder.Get());
        const std::optional<TFolderId> id = IdOf(h);
        if (!id || !FWalked.insert(*id).second) return false;
        const bool read = ForEachEntry(h, [&](const FILE_ID_BOTH_DIR_INFO& entry) {
            const std::string name = Utf8(std::wstring_view(entry.FileName, entry.FileNameLength / sizeof(WCHAR)));
            if (name.empty() || name == "." || name == "..") return;
            if (IsOwnTempFileName(name)) return;  // a write in progress or left by a killed run
            const bool systemFolder = (entry.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                                      (entry.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
            const bool hidden = name.front() == '.' || systemFolder;
            TFileStamp stamp;
            switch (KindOf(relative, name, entry, FRecursive && !hidden, stamp)) {
            case EKind::File: listing.Files.push_back({FoldCase(name), name, false, stamp}); break;
            case EKind::Folder: listing.Folders.push_back({FoldCase(name), name, false, {}}); break;
            case EKind::FileOutside: listing.Files.push_back({FoldCase(name), name, true, {}}); break;
            case EKind::Skip: break;
            }
        });
        std::sort(listing.Files.begin(), listing.Files.end());
        std::sort(listing.Folders.begin(), listing.Folders.end());
        return read;
    }

    EKind KindOf(const std::string& relative, const std::string& name, const FILE_ID_BOTH_DIR_INFO& entry,
                 bool wantFolders, TFileStamp& stamp) {
        if (entry.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return KindOfLink(relative + name, wantFolders, stamp);
        if (entry.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) return wantFolders ? EKind::Folder : EKind::Skip;
        if (FStamps)
            stamp = FileStampOf(entry.EndOfFile.QuadPart, entry.LastWriteTime.QuadPart, entry.ChangeTime.QuadPart,
                                static_cast<std::uint64_t>(entry.FileId.QuadPart));
        return EKind::File;
    }

    // A link counts as what it leads to, as long as that lies inside the site; judged on the target opened
    // through the link.
    EKind KindOfLink(const std::string& relative, bool wantFolders, TFileStamp& stamp) {
        struct stat st {};
        const TFileHandle target(FSite.Open(relative, O_PATH));
        if (target.IsOpen()) {
            if (!FileStatus(target.Get(), st)) return EKind::Skip;
            const EKind kind = KindOfTarget(st, wantFolders);
            if (kind == EKind::File && FStamps) stamp = FileStampOf(target.Get(), st);
            return kind;
        }
        // A link out counts when it would have been taken had it led inside; a broken link never does.
        if (errno != EXDEV) return EKind::Skip;
        const TFileHandle outside(OpenLongPath(FSite.Path() + relative, O_PATH));
        if (!outside.IsOpen() || !FileStatus(outside.Get(), st)) return EKind::Skip;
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
    // An empty path stays empty and names no folder; it never becomes the current drive's root.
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
