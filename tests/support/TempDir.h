// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A temporary folder for one test, removed with everything in it.
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace veldrin::test {

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    // Path text with a trailing '/'.
    std::string Folder() const { return FPath.string() + "/"; }
    // Writes a file below the folder (creating subfolders) and returns its full path.
    std::filesystem::path Write(std::string_view relative, std::string_view bytes) const;
    // Writes a file at an absolute path.
    static void WriteFile(const std::filesystem::path& path, std::string_view bytes);

private:
    std::filesystem::path FPath;
};

std::string ReadAll(const std::filesystem::path& path);

// Sets the file's (or folder's) last-write time to noon of the given local day; throws std::runtime_error when it
// cannot.
void SetFileDay(const std::filesystem::path& path, int year, int month, int day);
// Sets its last-write and access times to the given second.
void SetFileTimes(const std::filesystem::path& path, std::time_t time);

} // namespace veldrin::test
