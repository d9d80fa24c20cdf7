// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/FileCollection.h"

#include "base/LongPath.h"
#include "base/SiteFolder.h"
#include "base/Text.h"
#include "generation/FolderListing.h"

#include <algorithm>
#include <optional>

namespace veldrin {
namespace {

// Walks one site folder depth first and appends to the caller's list; FState holds the site, the
// recursion flag, whether stamps are wanted, the count of links out and the set of folders already
// walked, all shared with ReadFolderListing.
class TWalker {
public:
    // TakeStamps is set only when a stamp vector is given, so no extra stat is taken otherwise;
    // the count starts at 0 and the walked set empty.
    TWalker(const TSiteFolder& ASite, std::vector<std::string>& AList, bool ARecursive,
            std::vector<TSkippedLink>* ASkippedFiles, std::vector<TFileStamp>* AStamps)
        : FState{ASite, ARecursive, AStamps != nullptr, 0, {}}, FList(AList), FSkippedFiles(ASkippedFiles),
          FStamps(AStamps) {}

    int SkippedLinks() const { return FState.SkippedLinks; }

    // A path that has no place below the site folder lists nothing.
    void Start(const std::string& path) {
        const std::optional<std::string> relative = FState.Site.RelativeOf(path);
        if (relative) Walk(path, *relative);
    }

private:
    // `path` is the folder's path as listed, `relative` the same below the site folder.
    void Walk(const std::string& path, const std::string& relative) {
        TFolderListing listing;
        // A folder that cannot be opened within the site, or one already walked, adds nothing, and
        // the descent stops there.
        if (!ReadFolderListing(FState, relative, listing)) return;
        // Sorting each folder's entries makes the output independent of the order in which readdir
        // returns them.
        std::sort(listing.Files.begin(), listing.Files.end());
        std::sort(listing.Folders.begin(), listing.Folders.end());
        for (const TListedEntry& file : listing.Files) {
            // Links out are never listed; their Position is FList.size() at that moment, the
            // number of files listed before them. Stamps are pushed in step with FList, so index i
            // of both describes the same file.
            if (!file.LeadsOut) {
                FList.push_back(path + file.Name);
                if (FStamps) FStamps->push_back(file.Stamp);
            } else if (FSkippedFiles)
                FSkippedFiles->push_back({path + file.Name, FList.size()});
        }
        // The listed path and the site-relative path grow in step, one folder name and '/' at a
        // time.
        for (const TListedEntry& folder : listing.Folders)
            Walk(path + folder.Name + "/", relative + folder.Name + "/");
    }

    TWalkState FState;
    std::vector<std::string>& FList;
    std::vector<TSkippedLink>* FSkippedFiles;
    std::vector<TFileStamp>* FStamps;
};

} // namespace

// Each entry stores the case-folded name first and the name as read second; folders and links out
// get no stamp, and Skip adds nothing.
void AddEntry(TFolderListing& AListing, EEntryKind AKind, std::string_view AName, const TFileStamp& AStamp) {
    switch (AKind) {
    case EEntryKind::File: AListing.Files.push_back({FoldCase(AName), std::string(AName), false, AStamp}); break;
    case EEntryKind::Folder: AListing.Folders.push_back({FoldCase(AName), std::string(AName), false, {}}); break;
    case EEntryKind::FileOutside: AListing.Files.push_back({FoldCase(AName), std::string(AName), true, {}}); break;
    case EEntryKind::Skip: break;
    }
}

int CollectFiles(const std::string& APath, std::vector<std::string>& AList, bool ARecursive,
                 const std::string& ASiteRoot) {
    // An empty path stays empty and names no folder; it never becomes the file system's or the drive's root.
    if (APath.empty()) return 0;
    // With no ASiteRoot, the folder being listed also bounds which links may be followed.
    return CollectFiles(TSiteFolder(ASiteRoot.empty() ? APath : ASiteRoot), APath, AList, ARecursive);
}

int CollectFiles(const TSiteFolder& ASite, const std::string& APath, std::vector<std::string>& AList,
                 bool ARecursive, std::vector<TSkippedLink>* ASkippedFiles, std::vector<TFileStamp>* AStamps) {
    // A site folder that did not open lists nothing and reports 0 skipped links.
    if (APath.empty() || !ASite.IsOpen()) return 0;
    TWalker walker(ASite, AList, ARecursive, ASkippedFiles, AStamps);
    walker.Start(WithTrailingSlash(APath));
    return walker.SkippedLinks();
}

// Gives -1 for an empty name or a failed stat. A path that exists but is not a regular file, such
// as a folder, gives 0, so the empty-file rule treats it as empty.
long long FileSizeOf(const std::string& AFileName) {
    struct stat st {};
    if (AFileName.empty() || !StatLongPath(AFileName, st)) return -1;
    return S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
}

} // namespace veldrin
