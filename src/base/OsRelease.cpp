// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/OsVersion.h"

#include <sys/utsname.h>

namespace veldrin {

std::string OsReleaseText() {
    struct utsname info {};
    // When uname fails, the result is empty, and OsVersionText turns that into "0.0.0".
    return ::uname(&info) == 0 ? std::string(info.release) : std::string();
}

} // namespace veldrin
