// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A 64-bit FNV-1a hash of bytes and of files: tells whether a file still holds what the program wrote
// there. It guards against changes, not against forgery.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace veldrin {

inline constexpr std::uint64_t kFnvOffsetBasis = 14695981039346656037ull;

// Continues AHash over ABytes, so pieces hash as their concatenation.
std::uint64_t Fnv1a64(std::string_view ABytes, std::uint64_t AHash = kFnvOffsetBasis);

// The hash of the regular file at APath (symbolic links followed) when it holds exactly AExpectedSize
// bytes; nothing when it is missing, no regular file, unreadable or of another size. Never blocks on a
// FIFO; reads in small pieces.
std::optional<std::uint64_t> HashOfFile(const std::filesystem::path& APath, std::uint64_t AExpectedSize);

} // namespace veldrin
