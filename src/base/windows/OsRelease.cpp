// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/OsVersion.h"

#include <windows.h>

#include <fmt/format.h>

namespace veldrin {

// RtlGetVersion tells the true version; GetVersionEx answers what the program's manifest declares.
std::string OsReleaseText() {
    using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) return {};
    const auto get = reinterpret_cast<TRtlGetVersion>(
        reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!get || get(&info) != 0) return {};
    return fmt::format("{}.{}.{}", info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber);
}

} // namespace veldrin
