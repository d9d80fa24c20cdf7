// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace veldrin {

// A project name becomes a file name in the program folder: it must not hold a path separator or a
// control character, and must not be "." or "..". Raises Error with a German text otherwise.
void ValidateProjectName(const std::string& AName);

inline constexpr const char* ProjectFileExtension = ".prj.xml";

// The project file of a name: folder + name + ".prj.xml". Project names ignore letter case: when no
// file is named exactly so but one differs only in letter case, that file is the project's file.
std::string ProjectFileNameOf(const std::string& AFolder, const std::string& AName);
// Whether the folder holds a project of that name, letter case ignored.
bool ProjectExists(const std::string& AFolder, const std::string& AName);
// The project name of a project file: its file name without folder and without the last 8 characters.
std::string ProjectNameFromFile(const std::string& AFileName);

} // namespace veldrin
