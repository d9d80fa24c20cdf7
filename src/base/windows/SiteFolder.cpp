// SPDX-License-Identifier: GPL-3.0-or-later
// The site folder on Windows: a name below it is opened with links (symbolic links, junctions) followed by
// the system, and the opened file is kept only when the path the system resolved it to lies inside the
// folder's own resolved path, so a link put in meanwhile cannot lead out.
#include "base/SiteFolder.h"

#include "base/LongPath.h"
#include "base/windows/WinApi.h"

#include <cerrno>

namespace veldrin {

TSiteFolder::TSiteFolder(const std::string& APath) : FPath(WithTrailingSlash(APath)) {
    // An empty path names no folder; it never becomes the working folder.
    if (APath.empty()) return;
    FFolder = TFileHandle(OpenLongPath(FPath, O_PATH | O_DIRECTORY));
    if (FFolder.IsOpen()) FRealPath = Utf8(FinalPathOf(HandleOf(FFolder.Get())));
    // Without its resolved path nothing below the folder could be judged.
    if (!FFolder.IsOpen() || FRealPath.empty() || !FileStatus(FFolder.Get(), FRoot)) FFolder = TFileHandle();
}

// Opened by the folder's resolved path, which stays the folder's while it is held open.
int TSiteFolder::Open(const std::string& ARelative, int AFlags) const {
    if (!IsOpen()) {
        errno = ENOENT;
        return -1;
    }
    TFileHandle fd(OpenLongPath(ARelative.empty() ? FRealPath : FRealPath + "\\" + ARelative, AFlags));
    if (!fd.IsOpen()) return -1;
    if (!LiesInside(fd.Get())) {
        errno = EXDEV;
        return -1;
    }
    return fd.Release();
}

bool TSiteFolder::LiesInside(int AFd) const {
    const std::wstring path = FinalPathOf(HandleOf(AFd));
    return !path.empty() && WidePathLiesBelow(path, Wide(FRealPath));
}

} // namespace veldrin
