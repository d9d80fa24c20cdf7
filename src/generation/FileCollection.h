// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lists the files below a site's local folder.
#include <string>
#include <vector>

#include "generation/memory/RememberedFile.h"

namespace veldrin {

class TSiteFolder;

// A link to a file that leads out of the site, skipped by the walk: its path as it would have been listed, and
// how many files the walk had listed before it (its place in the walk order).
struct TSkippedLink {
    std::string Path;
    size_t Position = 0;
};

// Appends APath + name for every file of the folder APath (which ends with '/'), then, when
// ARecursive is set, the trees of its subfolders, each walked the same way. One folder's names
// are sorted (case-folded, then bytewise) and its files come before its subfolders' trees.
// Hidden files (name begins with '.') are taken, hidden folders never entered; anything that is
// neither a regular file nor a folder, and broken links, are skipped. A folder that cannot be
// read contributes nothing. Paths longer than the system's limit are walked all the same.
//
// Links are followed only when their target lies inside ASiteRoot (APath when empty); links
// leading out are skipped and counted. Every real folder is walked once, the first time the
// walk reaches it, so links back up or side by side never repeat a tree. Folders are opened
// within the site folder, so one replaced by a link out while the walk goes on is never listed.
// Returns the number of links skipped because they lead out of the site.
int CollectFiles(const std::string& APath, std::vector<std::string>& AList, bool ARecursive,
                 const std::string& ASiteRoot = "");
// The same within a site folder already open; APath begins with ASite.Path(). ASkippedFiles, when given, gets
// the links to files among the skipped links (links to folders are only counted).
// AStamps, when given, gets the stamp of each file listed (of a link's target), in the order of AList.
int CollectFiles(const TSiteFolder& ASite, const std::string& APath, std::vector<std::string>& AList,
                 bool ARecursive, std::vector<TSkippedLink>* ASkippedFiles = nullptr,
                 std::vector<TFileStamp>* AStamps = nullptr);

// Size in bytes of the file (links followed), or -1 when there is no such file.
long long FileSizeOf(const std::string& AFileName);

} // namespace veldrin
