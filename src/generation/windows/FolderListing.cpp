// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: a folder's listing is read from its open handle, so the names come from the folder the walk decided
// on. Symbolic links and junctions (reparse points) count as what they lead to when TSiteFolder opens that
// inside the site. Besides names beginning with '.', folders marked hidden or system (the recycle bin, "System
// Volume Information") are never entered, as Windows keeps its own files there.
#include "generation/FolderListing.h"

#include "base/Files.h"
#include "base/LongPath.h"
#include "base/SiteFolder.h"
#include "base/windows/WinApi.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <vector>

namespace veldrin {
namespace {

// Volume serial number and file index.
std::optional<std::pair<std::uint64_t, std::uint64_t>> IdOf(HANDLE AFolder) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(AFolder, &info)) return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>{info.dwVolumeSerialNumber,
                                                   (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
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

// A link counts as what it leads to, as long as that lies inside the site; judged on the target opened through
// the link.
EEntryKind KindOfLink(TWalkState& state, const std::string& relative, bool wantFolders, TFileStamp& stamp) {
    struct stat st {};
    const TFileHandle target(state.Site.Open(relative, O_PATH));
    if (target.IsOpen()) {
        if (!FileStatus(target.Get(), st)) return EEntryKind::Skip;
        const EEntryKind kind = KindOfTarget(st, wantFolders);
        if (kind == EEntryKind::File && state.TakeStamps) stamp = FileStampOf(target.Get(), st);
        return kind;
    }
    // A link out counts when it would have been taken had it led inside; a broken link never does.
    if (errno != EXDEV) return EEntryKind::Skip;
    const TFileHandle outside(OpenLongPath(state.Site.Path() + relative, O_PATH));
    if (!outside.IsOpen() || !FileStatus(outside.Get(), st)) return EEntryKind::Skip;
    const EEntryKind kind = KindOfTarget(st, wantFolders);
    if (kind != EEntryKind::Skip) ++state.SkippedLinks;
    return kind == EEntryKind::File ? EEntryKind::FileOutside : EEntryKind::Skip;
}

EEntryKind KindOf(TWalkState& state, const std::string& relative, const std::string& name,
                  const FILE_ID_BOTH_DIR_INFO& entry, bool wantFolders, TFileStamp& stamp) {
    if (entry.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return KindOfLink(state, relative + name, wantFolders, stamp);
    if (entry.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) return wantFolders ? EEntryKind::Folder : EEntryKind::Skip;
    if (state.TakeStamps)
        stamp = FileStampOf(entry.EndOfFile.QuadPart, entry.LastWriteTime.QuadPart, entry.ChangeTime.QuadPart,
                            static_cast<std::uint64_t>(entry.FileId.QuadPart));
    return EEntryKind::File;
}

} // namespace

bool ReadFolderListing(TWalkState& AState, const std::string& ARelative, TFolderListing& AListing) {
    // Opened within the site: a folder replaced by a link out since it was listed is a link out.
    const TFileHandle folder(AState.Site.Open(ARelative, O_RDONLY | O_DIRECTORY));
    if (!folder.IsOpen()) {
        if (errno == EXDEV) ++AState.SkippedLinks;
        return false;
    }
    const HANDLE h = HandleOf(folder.Get());
    const auto id = IdOf(h);
    if (!id || !AState.Walked.insert(*id).second) return false;
    return ForEachEntry(h, [&](const FILE_ID_BOTH_DIR_INFO& entry) {
        const std::string name = Utf8(std::wstring_view(entry.FileName, entry.FileNameLength / sizeof(WCHAR)));
        if (name.empty() || name == "." || name == "..") return;
        if (IsOwnTempFileName(name)) return;  // a write in progress or left by a killed run
        const bool systemFolder = (entry.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                                  (entry.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
        const bool hidden = name.front() == '.' || systemFolder;
        TFileStamp stamp;
        AddEntry(AListing, KindOf(AState, ARelative, name, entry, AState.Recursive && !hidden, stamp), name, stamp);
    });
}

} // namespace veldrin
