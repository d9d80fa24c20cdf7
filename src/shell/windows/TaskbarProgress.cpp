// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/TaskbarProgress.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <algorithm>

#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

namespace veldrin {
namespace {

int gLiveIndicators = 0;

// The program's main window: the visible top-level window that is no dialog.
HWND MainWindowHandle() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && !qobject_cast<QDialog*>(widget)) return reinterpret_cast<HWND>(widget->winId());
    return nullptr;
}

} // namespace

// The progress on the program's task bar button; our state values are the task bar's own.
class TTaskbarProgress {
public:
    TTaskbarProgress(ITaskbarList3* list, HWND window) : FList(list), FWindow(window) {
        ++gLiveIndicators;
        SetState(TBPF_NORMAL);
    }
    ~TTaskbarProgress() {
        --gLiveIndicators;
        SetState(TBPF_NOPROGRESS);
        FList->Release();
    }
    TTaskbarProgress(const TTaskbarProgress&) = delete;
    TTaskbarProgress& operator=(const TTaskbarProgress&) = delete;

    void SetState(int state) { FList->SetProgressState(FWindow, static_cast<TBPFLAG>(state)); }

    void SetValue(qint64 completed, qint64 total) {
        const ULONGLONG whole = total > 0 ? ULONGLONG(total) : 1;
        FList->SetProgressValue(FWindow, ULONGLONG(std::clamp<qint64>(completed, 0, qint64(whole))), whole);
    }

private:
    ITaskbarList3* FList;
    HWND FWindow;
};

void TaskbarProgressCreate(std::unique_ptr<TTaskbarProgress>& List) {
    List.reset();
    if (gLiveIndicators != 0) return;
    const HWND window = MainWindowHandle();
    if (!window) return;
    ITaskbarList3* list = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                  reinterpret_cast<void**>(&list))))
        return;   // no task bar (a server core, or a session without a shell): no progress to show
    if (FAILED(list->HrInit())) {
        list->Release();
        return;
    }
    List = std::make_unique<TTaskbarProgress>(list, window);
}

void TaskbarProgressSetState(TTaskbarProgress* List, int State) {
    if (List) List->SetState(State);
}

void TaskbarProgressSetValue(TTaskbarProgress* List, qint64 Completed, qint64 Total) {
    if (List) List->SetValue(Completed, Total);
}

void TaskbarProgressFree(std::unique_ptr<TTaskbarProgress>& List) {
    List.reset();
}

} // namespace veldrin

void std::default_delete<veldrin::TTaskbarProgress>::operator()(veldrin::TTaskbarProgress* p) const {
    delete p;
}
