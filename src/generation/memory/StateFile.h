// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the memory of a run (ChangeMemory.h) lives.
#include <string>

namespace veldrin {

// Beside the project file: "NAME.prj.xml" → "NAME.prj.sqlite"; any other name gets ".sqlite" added.
std::string ProjectStatePath(const std::string& AProjectFile);

// For a run on a folder without a project: "ordner-<16 hex digits>.sqlite" in the user's state folder (made
// when missing), the digits the XXH3 fingerprint of the folder's absolute, normalised path with a trailing '/'.
// Raises Error for an empty AFolder and when the state folder cannot be made or is not the user's.
std::string FolderStatePath(const std::string& AFolder);

} // namespace veldrin
