// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file below folders nested deeper than one system call can name, made level by level.
#include <filesystem>
#include <string>

namespace veldrin::test {

// How deep the tests nest, to get past the system's limit for one path.
#ifdef _WIN32
inline constexpr int kDeepLevels = 12;  // past MAX_PATH, and still a path wine can map to its host's files
inline constexpr std::size_t kSystemPathLimit = 260;
#else
inline constexpr int kDeepLevels = 24;
inline constexpr std::size_t kSystemPathLimit = 4096;
#endif

// Makes `levels` folders of 200-byte names below `dir`, each relative to the one above, and the
// file `name` with `bytes` in the deepest. Returns the file's path relative to `dir`.
std::string MakeDeepFile(const std::filesystem::path& dir, int levels, const std::string& name, const std::string& bytes);

// Removes what MakeDeepFile made below `dir` (too deep for std::filesystem::remove_all).
void RemoveDeepFolders(const std::filesystem::path& dir);

} // namespace veldrin::test
