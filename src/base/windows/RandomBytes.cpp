// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/RandomBytes.h"

#include <windows.h>
#include <bcrypt.h>

namespace veldrin {

// Fills ASize bytes at ABuffer from the system's preferred generator; true only when
// BCryptGenRandom returns status 0.
bool SystemRandomBytes(void* ABuffer, std::size_t ASize) {
    return BCryptGenRandom(nullptr, static_cast<PUCHAR>(ABuffer), static_cast<ULONG>(ASize),
                           BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

} // namespace veldrin
