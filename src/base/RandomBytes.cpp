// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/RandomBytes.h"

#include <sys/random.h>
#include <sys/types.h>

namespace veldrin {

bool SystemRandomBytes(void* ABuffer, std::size_t ASize) {
    // A short read or -1 counts as failure: only the full size returns true.
    return ::getrandom(ABuffer, ASize, 0) == static_cast<ssize_t>(ASize);
}

} // namespace veldrin
