// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of TSiteFolder that are path text alone, the same on every system.
#include "base/SiteFolder.h"

#include <cerrno>

namespace veldrin {

std::optional<std::string> TSiteFolder::RelativeOf(const std::string& AFullPath) const {
    if (AFullPath.compare(0, FPath.size(), FPath) != 0) return std::nullopt;
    return AFullPath.substr(FPath.size());
}

int TSiteFolder::OpenFullPath(const std::string& AFullPath, int AFlags) const {
    const std::optional<std::string> relative = RelativeOf(AFullPath);
    if (relative) return Open(*relative, AFlags);
    errno = EXDEV;
    return -1;
}

} // namespace veldrin
