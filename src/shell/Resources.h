// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

namespace veldrin {

// Registers the program's built-in resources (":/veldrin/…", e.g. ":/veldrin/veldrin.svg").
// They live in a static library, whose automatic registration the linker may drop; safe to call
// any number of times.
void EnsureResources();

// The program's icon among them: an SVG image, or a PNG where no SVG plugin is shipped (Windows).
QString ProgramIconPath();

} // namespace veldrin
