// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace veldrin {

// Registers the program's built-in resources (":/veldrin/…", e.g. ":/veldrin/veldrin.svg").
// They live in a static library, whose automatic registration the linker may drop; safe to call
// any number of times.
void EnsureResources();

} // namespace veldrin
