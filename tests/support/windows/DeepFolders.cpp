// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: folders below the system's usual path limit are made through "\\?\" paths, which have none.
#include "support/DeepFolders.h"

#include "base/windows/WinApi.h"

#include <filesystem>
#include <stdexcept>

namespace veldrin::test {
namespace {

// Every level uses this 200-character name, so a few levels exceed the usual path limit.
// RemoveDeepFolders finds the levels again by the same name.
const std::string kLevelName(200, 'd');

} // namespace

// The CreateDirectoryW result is ignored, so an existing level is fine. A real failure shows only
// when the file cannot be created. With levels=2 and name "a.txt", it returns "<200 d>/<200
// d>/a.txt", relative to dir.
std::string MakeDeepFile(const std::filesystem::path& dir, int levels, const std::string& name, const std::string& bytes) {
    std::string relative;
    for (int level = 0; level < levels; ++level) {
        relative += kLevelName + "/";
        ::CreateDirectoryW(WidePath(dir.string() + "/" + relative).c_str(), nullptr);
    }
    const HANDLE file = ::CreateFileW(WidePath(dir.string() + "/" + relative + name).c_str(), GENERIC_WRITE, 0,
                                      nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    // Succeeds only when the file opened and every byte was written.
    const bool ok = file != INVALID_HANDLE_VALUE &&
                    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    if (!ok) throw std::runtime_error("cannot make the deep file below " + dir.string());
    return relative + name;
}

void RemoveDeepFolders(const std::filesystem::path& dir) {
    // Deepest first: the files, then each folder on the way back up.
    std::string folder = dir.string();
    int levels = 0;
    // Walks down while a child folder with the level name exists, counting the levels.
    while (::GetFileAttributesW(WidePath(folder + "/" + kLevelName).c_str()) != INVALID_FILE_ATTRIBUTES) {
        folder += "/" + kLevelName;
        ++levels;
    }
    bool removed = true;
    // From the deepest level upward, it deletes the files, removes the folder, then cuts "/" plus
    // the name off the path. Writing `call && removed` runs each call even after an earlier
    // failure, so as much as possible is removed before the throw. dir itself stays.
    for (; levels > 0; --levels) {
        const std::wstring wide = WidePath(folder);
        WIN32_FIND_DATAW entry{};
        const HANDLE find = ::FindFirstFileW((wide + L"\\*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    removed = ::DeleteFileW((wide + L"\\" + entry.cFileName).c_str()) && removed;
            } while (::FindNextFileW(find, &entry));
            ::FindClose(find);
        }
        removed = ::RemoveDirectoryW(wide.c_str()) && removed;
        folder.resize(folder.size() - kLevelName.size() - 1);
    }
    if (!removed) throw std::runtime_error("cannot remove " + dir.string());
}

} // namespace veldrin::test
