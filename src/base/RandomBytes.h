// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Random bytes from the system's generator, for names and keys that others must not guess.
#include <cstddef>

namespace veldrin {

// Fills ABuffer with ASize random bytes; false when the system could not give them all.
bool SystemRandomBytes(void* ABuffer, std::size_t ASize);

} // namespace veldrin
