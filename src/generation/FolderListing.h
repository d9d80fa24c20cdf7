// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One folder's listing for the site walk of FileCollection.h. The walk is the same on every system; reading a
// folder's entries and telling their kinds is each system's own (FolderListing.cpp, windows/FolderListing.cpp).
#include "generation/memory/RememberedFile.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <tuple>
#include <utility>
#include <vector>

namespace veldrin {

class TSiteFolder;

struct TListedEntry {
    std::string Key;  // case-folded name, sorts first
    std::string Name;
    bool LeadsOut = false;  // a link to a file outside the site: named, never listed
    TFileStamp Stamp;       // of a file, when the walk takes stamps
    bool operator<(const TListedEntry& other) const {
        return std::tie(Key, Name) < std::tie(other.Key, other.Name);
    }
};

// Read in a single pass and closed before the walk goes deeper, so only one listing is open at a time however
// deep the tree is.
struct TFolderListing {
    std::vector<TListedEntry> Files;
    std::vector<TListedEntry> Folders;
};

enum class EEntryKind { Skip, File, Folder, FileOutside };

// What the walk keeps from one folder to the next.
struct TWalkState {
    const TSiteFolder& Site;
    bool Recursive = false;    // subfolders are listed
    bool TakeStamps = false;   // files get their stamps
    int SkippedLinks = 0;      // links leading out of the site
    std::set<std::pair<std::uint64_t, std::uint64_t>> Walked;  // the identities of the folders read so far
};

// Reads the folder ARelative (below the site, ending with '/') into AListing, unsorted. False when it cannot be
// read or was read before (through a link, or a link back up).
bool ReadFolderListing(TWalkState& AState, const std::string& ARelative, TFolderListing& AListing);

// Adds an entry of the kind found; a Skip adds nothing.
void AddEntry(TFolderListing& AListing, EEntryKind AKind, std::string_view AName, const TFileStamp& AStamp);

// What a link's opened target counts as.
inline EEntryKind KindOfTarget(const struct stat& st, bool wantFolders) {
    if (S_ISREG(st.st_mode)) return EEntryKind::File;
    return S_ISDIR(st.st_mode) && wantFolders ? EEntryKind::Folder : EEntryKind::Skip;
}

} // namespace veldrin
