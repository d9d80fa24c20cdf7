// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a write lands: the regular file that a write to a path replaces, found link by link on open
// folders, so that no write ever leaves the folder that holds the path.
#include "base/Files.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace veldrin {

struct TWriteTarget {
    TFileHandle Folder;   // the folder that holds the file (opened O_PATH)
    std::string Name;     // the file's name in Folder
    bool Exists = false;  // false: nothing stands at the path, a new file is made there
    struct stat Status {};  // the existing file's status
};

// The file a write to APath replaces. The folder that holds APath as named is the root: a symbolic link
// is followed when its chain ends at a regular file in the root or below it. Raises Error
// (FileCreateErrorText) for a link that leads out of the root or to nothing, for a folder, FIFO, socket or
// device, and when the root cannot be opened.
TWriteTarget FindWriteTarget(const std::filesystem::path& APath);

// Opens the target's file itself (never through a link that stood in its place meanwhile) with open(2)'s
// AFlags; close-on-exec added. Returns the descriptor, or -1 with errno set.
int OpenWriteTarget(const TWriteTarget& ATarget, int AFlags);

} // namespace veldrin
