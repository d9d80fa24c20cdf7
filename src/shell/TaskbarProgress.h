// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Progress shown on the program's launcher entry in the task bar.
#include <QtGlobal>
#include <memory>

namespace veldrin {

inline constexpr int TBPF_NOPROGRESS = 0, TBPF_NORMAL = 2, TBPF_PAUSED = 8;
class TTaskbarProgress;   // opaque
} // namespace veldrin

// Lets owners hold std::unique_ptr<TTaskbarProgress> without seeing the class.
template <> struct std::default_delete<veldrin::TTaskbarProgress> {
    void operator()(veldrin::TTaskbarProgress* p) const;
};

namespace veldrin {
void TaskbarProgressCreate(std::unique_ptr<TTaskbarProgress>& List);   // null without a session bus or while one lives
void TaskbarProgressSetState(TTaskbarProgress* List, int State);
void TaskbarProgressSetValue(TTaskbarProgress* List, qint64 Completed, qint64 Total);
void TaskbarProgressFree(std::unique_ptr<TTaskbarProgress>& List);

} // namespace veldrin
