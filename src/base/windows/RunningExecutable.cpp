// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ProgramFolder.h"

#include "base/windows/WinApi.h"

namespace veldrin {

const std::string& RunningExecutable() {
    static const std::string exe = [] {
        std::wstring path(MAX_PATH, L'\0');
        for (;;) {
            const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
            if (length == 0) return std::string();
            if (length < path.size()) {
                path.resize(length);
                break;
            }
            path.resize(path.size() * 2);  // cut short: a longer buffer
        }
        // A long path comes with the "\\?\" prefix: the program's files are named without it.
        if (path.starts_with(L"\\\\?\\") && !path.starts_with(L"\\\\?\\UNC\\")) path.erase(0, 4);
        std::string text = Utf8(path);
        for (char& c : text)
            if (c == '\\') c = '/';
        return text;
    }();
    return exe;
}

} // namespace veldrin
