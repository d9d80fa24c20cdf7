// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening a name in a folder held open.
#include <string>

namespace veldrin {

// Opens AName (one name, no separator) in the open folder AFolder with AFlags (the flags of base/Files.h; close-on-
// exec added). Returns the descriptor, or -1 with errno set.
int OpenFolderEntry(int AFolder, const std::string& AName, int AFlags);

} // namespace veldrin
