// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shell's test hooks as a Qt test's init() and cleanup() set them: no scripted answer or record
// is left from an earlier test, and help pages and programs are recorded instead of started.
#include "shell/ApiTools.h"
#include "shell/TaskMessageDlg.h"

namespace veldrin::test {

inline void ClearShellHooks() {
    TaskDialogTestHook::Reset();
    ApiToolsTestHook::Reset();
}

inline void ResetShellHooks() {
    ClearShellHooks();
    ApiToolsTestHook::SetRecording(true);
}

} // namespace veldrin::test
