// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a copy of the program needs beside its executable to start, where the system does not provide it.
#include <string>

namespace veldrin {

// Copies the libraries, plug-ins and data folders that the program in `fromProgramFolder` loads from its
// own folder into `toProgramFolder`, replacing files of the same names. True when there is nothing to copy
// (Linux: the system provides them) or everything was copied.
bool CopyRuntimeBeside(const std::string& fromProgramFolder, const std::string& toProgramFolder);

} // namespace veldrin
