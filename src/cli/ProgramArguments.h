// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's command line as UTF-8, the text of every other part of the program.
#include <string>
#include <vector>

namespace veldrin {

// main's arguments; on Windows read again from the system's UTF-16 command line, as main's narrow ones
// lose every character outside the local code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace veldrin
