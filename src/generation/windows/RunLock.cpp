// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: a folder cannot carry a byte-range lock (LockFileEx needs a file, and a lock file would add a file
// to the user's site), so the lock is a named mutex object whose name is the folder's identity, volume serial
// number and file index: every path to the same folder meets the same name. It exists while a run holds its
// handle; asking for it again, in this process or any other of the machine, finds it existing.
#include "generation/RunLock.h"

#include "base/LongPath.h"
#include "base/windows/WinApi.h"

#include <fmt/format.h>

#include <algorithm>

namespace veldrin {

// The folder as Windows names it, whichever separators the project or the command line gave.
std::string RunLockedText(const std::string& AFolder) {
    std::string folder = AFolder;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return fmt::format("Ein anderer Durchlauf erstellt gerade die Sitemaps in \"{}\". Bitte warten Sie, bis er beendet "
                       "ist, und starten Sie dann erneut.",
                       folder);
}

void TRunLock::TRelease::operator()(void* AHandle) const { ::CloseHandle(AHandle); }

TRunLock::TRunLock(const std::string& AFolder) {
    if (AFolder.empty()) return;
    const TFileHandle folder(OpenLongPath(AFolder, O_RDONLY | O_DIRECTORY));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!folder.IsOpen() || !::GetFileInformationByHandle(HandleOf(folder.Get()), &info)) return;
    const std::string identity = fmt::format("veldrin-run-{:08x}-{:08x}{:08x}", info.dwVolumeSerialNumber,
                                             info.nFileIndexHigh, info.nFileIndexLow);
    // Global: the runs of every session of the machine meet; where that namespace is closed, the session's own.
    for (const char* space : {"Global\\", "Local\\"}) {
        const std::wstring name = Wide(space + identity);
        ::SetLastError(ERROR_SUCCESS);
        HANDLE lock = ::CreateMutexW(nullptr, FALSE, name.c_str());
        // Another account's run holds it: its object exists, and this one may not open it.
        if (!lock && ::GetLastError() == ERROR_ACCESS_DENIED) throw RunLockedError(RunLockedText(AFolder));
        if (!lock) continue;
        const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
        FLock.reset(lock);
        if (existed) {
            FLock.reset();
            throw RunLockedError(RunLockedText(AFolder));
        }
        return;
    }
}

} // namespace veldrin
