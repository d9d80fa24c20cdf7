// SPDX-License-Identifier: GPL-3.0-or-later
// The system side of TempDir.h on Windows: a folder with a random name, times set through a handle.
#include "support/TempDir.h"

#include "base/windows/WinApi.h"

#include <random>
#include <stdexcept>

namespace veldrin::test {

// Picks a random folder name below the system temp folder and tries again on a clash, up to 100
// times, before it throws.
TTempDir::TTempDir() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path path = base / ("veldrin-test-" + std::to_string(random()));
        std::error_code ec;
        if (std::filesystem::create_directory(path, ec)) {
            FPath = path;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

// Errors are swallowed, so the destructor never throws, even if files in the folder are still
// open.
TTempDir::~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
}

// `time` is in seconds as time_t counts them. It is turned into 100 ns FILETIME ticks.
void SetFileTimes(const std::filesystem::path& path, std::time_t time) {
    // 100 ns steps since 1601.
    const long long ticks = (static_cast<long long>(time) * 10000000LL) + 116444736000000000LL;
    // FILETIME holds the low 32 bits first, then the high 32 bits.
    FILETIME stamp{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const HANDLE h = ::CreateFileW(path.wstring().c_str(), FILE_WRITE_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // Both the last-access and last-write times are set to `time`. The creation time stays
    // unchanged.
    const bool set = h != INVALID_HANDLE_VALUE && ::SetFileTime(h, nullptr, &stamp, &stamp);
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    if (!set) throw std::runtime_error("cannot set the date of " + path.string());
}

} // namespace veldrin::test
