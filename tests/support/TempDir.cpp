// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempDir.h"

#include "base/Files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace veldrin::test {

std::filesystem::path TTempDir::Write(std::string_view relative, std::string_view bytes) const {
    // Named as Folder() + relative, as the program's own paths below a folder are.
    const std::filesystem::path path = PathOf(Folder() + std::string(relative));
    // Missing subfolders are made; ones that already exist are left as they are.
    std::filesystem::create_directories(path.parent_path());
    WriteFile(path, bytes);
    return path;
}

void TTempDir::WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    // Binary mode keeps the bytes unchanged, and trunc replaces any earlier content.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One check after the write covers both a failed open and a failed write.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file yields no bytes, so the result is an empty string.
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void SetFileDay(const std::filesystem::path& path, int year, int month, int day) {
    // The month is zero-based and the year counts from 1900; for example, 2016-11-12 gives tm_year
    // 116 and tm_mon 10.
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 12;
    // With -1, mktime itself decides whether daylight time applies on that day.
    local.tm_isdst = -1;
    SetFileTimes(path, std::mktime(&local));
}

} // namespace veldrin::test
