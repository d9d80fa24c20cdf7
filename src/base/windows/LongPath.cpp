// SPDX-License-Identifier: GPL-3.0-or-later
// Windows takes paths of any length in one call when they carry the "\\?\" prefix.
#include "base/LongPath.h"

#include "base/windows/WinApi.h"

#include <io.h>

namespace veldrin {

int OpenLongPath(const std::string& APath, int AFlags) { return OpenWidePath(WidePath(APath), AFlags); }

bool StatLongPath(const std::string& APath, struct stat& AStat) {
    const int fd = OpenLongPath(APath, O_PATH);
    if (fd < 0) return false;
    const bool ok = StatusOfHandle(HandleOf(fd), AStat);
    const int saved = errno;
    ::_close(fd);
    errno = saved;
    return ok;
}

} // namespace veldrin
