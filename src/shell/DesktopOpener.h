// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Handing a document or address to the desktop, which picks the program that opens it.
#include <functional>
#include <string>

namespace veldrin {

// Starts opening `name` with the desktop's program for it. False when that cannot even start; `refused`
// runs then, and also later when the desktop finds no program for it (where the desktop tells so only
// after the start).
bool OpenWithDesktop(const std::string& name, const std::function<void()>& refused);

} // namespace veldrin
