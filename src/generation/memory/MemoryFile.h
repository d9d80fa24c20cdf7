// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file system calls of the change memory's file, one set per platform.
#include <string>
#include <sys/stat.h>

namespace veldrin {

// The status of APath itself (a symbolic link is not followed); false with errno set.
bool LinkStatus(const std::string& APath, struct stat& AStatus);
// Whether the user owns the file. On Windows the access list that its folder hands down governs a file: yes.
bool OwnedByUser(const struct stat& AStatus);
// Creates APath as an empty file of the user's alone, never through a link and never over anything; false with
// errno set. AStatus gets the new file's status.
bool CreateEmptyFile(const std::string& APath, struct stat& AStatus);
// The folder's path with every link resolved; empty with errno set on failure.
std::string RealFolderPath(const std::string& AFolder);

// Whether anything stands at APath (a link counts as itself); a failure other than "not there" counts as taken.
bool PathTaken(const std::string& APath);
// Renames AFrom to ATo unless something stands at ATo; returns 0, or the errno value (EEXIST: ATo is taken).
int RenameNoReplace(const std::string& AFrom, const std::string& ATo);

} // namespace veldrin
