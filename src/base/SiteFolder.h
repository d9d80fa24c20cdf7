// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A site's local folder, held open, and names below it opened only where they lead to a place
// inside it: the files of a site may be replaced by links at any time, also while a run reads them.
#include <optional>
#include <string>
#include <sys/types.h>

#include "base/Files.h"
#include "base/PosixNames.h"

namespace veldrin {

class TSiteFolder {
public:
    // Opens the folder APath (links in APath itself are followed: the folder is the user's choice).
    // IsOpen() is false when APath names no folder that can be opened.
    explicit TSiteFolder(const std::string& APath);

    bool IsOpen() const { return FFolder.IsOpen(); }
    // The path as given, with a trailing '/'.
    const std::string& Path() const { return FPath; }

    // Opens ARelative ('/'-separated, no leading '/'; empty for the folder itself) with AFlags, close-on-exec
    // added. Symbolic links on the way are followed as long as the place the name finally leads to lies inside
    // the folder; this is decided on the opened file, so a link put in meanwhile cannot lead out. Names of any
    // length are opened. Returns the descriptor, or -1 with errno set: EXDEV when the name leads out.
    int Open(const std::string& ARelative, int AFlags) const;

    // Open() for a full path below Path() (as the walk lists them); -1 with errno EXDEV also when AFullPath does
    // not begin with Path().
    int OpenFullPath(const std::string& AFullPath, int AFlags) const;

    // The part of AFullPath after Path(), or nothing when AFullPath does not begin with it.
    std::optional<std::string> RelativeOf(const std::string& AFullPath) const;

private:
    int OpenStep(int AFolderFd, const char* AName, int AFlags) const;
    bool LiesInside(int AFd) const;

    std::string FPath;
    TFileHandle FFolder;
    std::string FRealPath;  // as the system names the open folder; empty when it cannot say
    struct stat FRoot {};   // the open folder's status, for judging folders by their parents
};

} // namespace veldrin
