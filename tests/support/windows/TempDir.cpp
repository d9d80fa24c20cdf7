// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempDir.h"

#include "base/windows/WinApi.h"

#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace veldrin::test {
// Tries up to 100 random names below the system temp folder. create_directory returns false for a
// name that already exists, and the error_code overload does not throw, so a clash just tries
// another name.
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

// The error_code overload keeps the destructor from throwing. A folder that cannot be removed is
// left behind silently.
TTempDir::~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
}

// Returns the full path. Any missing parent folders of `relative` are created first.
std::filesystem::path TTempDir::Write(std::string_view relative, std::string_view bytes) const {
    // Named as Folder() + relative, as the program's own paths below a folder are.
    const std::filesystem::path path(Wide(Folder() + std::string(relative)));
    std::filesystem::create_directories(path.parent_path());
    WriteFile(path, bytes);
    return path;
}

// Any open or write failure shows in the stream state checked afterward. trunc replaces an
// existing file.
void TTempDir::WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A missing or unreadable file gives an empty string.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Noon local time, so a shift of a few hours still falls on the same calendar day. tm_isdst = -1
// lets mktime decide whether daylight saving applies.
void SetFileDay(const std::filesystem::path& path, int year, int month, int day) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    const std::time_t noon = std::mktime(&local);
    // 100 ns steps since 1601.
    const long long ticks = (static_cast<long long>(noon) * 10000000LL) + 116444736000000000LL;
    // FILETIME takes the low 32 bits first, then the high 32 bits.
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    // FILE_FLAG_BACKUP_SEMANTICS lets this also open folders. The sharing flags stop other open
    // handles from blocking it.
    const HANDLE h = ::CreateFileW(path.wstring().c_str(), FILE_WRITE_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // Sets the last-access and last-write times and leaves the creation time unchanged.
    const bool set = h != INVALID_HANDLE_VALUE && ::SetFileTime(h, nullptr, &time, &time);
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    if (!set) throw std::runtime_error("cannot set the date of " + path.string());
}

} // namespace veldrin::test
