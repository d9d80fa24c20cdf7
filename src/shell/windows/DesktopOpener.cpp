// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/DesktopOpener.h"

#include <QString>

#include <windows.h>
#include <shellapi.h>

namespace veldrin {

// The shell decides at once: a value of 32 or less means no program, or no such file or address.
bool OpenWithDesktop(const std::string& name, const std::function<void()>& refused) {
    const std::wstring wide = QString::fromStdString(name).toStdWString();
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32) return true;
    refused();
    return false;
}

} // namespace veldrin
