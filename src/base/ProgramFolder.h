#pragma once
#include <string>

namespace veldrin {

// Folder of the running executable with a trailing '/'. Tests and tools may set another one.
const std::string& ProgramFolder();
void SetProgramFolder(std::string folder);
// The program's version as four numbers joined by points.
const std::string& ExeVersion();

} // namespace veldrin
