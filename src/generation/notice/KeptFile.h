// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small file of the site that the program keeps up to date: rewritten only when its text has to change.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace veldrin {

// The new text of a kept file, made from its current text (nothing when no file stands there).
using TKeptText = std::function<std::string(const std::optional<std::string>& ACurrent)>;

// Reads the file that a write to APath replaces, and writes ANewText of it through WriteFileAtomic when that
// differs. A missing file is created. Raises Error naming APath for what a write there refuses (a link out of the
// folder or to nothing, a folder, FIFO, socket or device), for a file larger than AMaxBytes, and when reading or
// writing fails; nothing is written then. Returns whether it wrote.
bool KeepFile(const std::filesystem::path& APath, std::size_t AMaxBytes, const TKeptText& ANewText);

} // namespace veldrin
