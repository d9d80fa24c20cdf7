// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name of the program's shortcut on the desktop; CreateShortcut (shell/ApiTools.h) writes it in the
// desktop's own form: a desktop entry on Linux, a shell link on Windows.

namespace veldrin {

extern const char* const kShortcutFileName;

} // namespace veldrin
