// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace veldrin {

// The path of `fullPath` relative to the folder `baseFolder`, written with backslashes as masks and
// per-file entries keep it: "sub\datei.html" below the folder, one "..\" per folder to climb
// otherwise. Folder names compare without regard to letter case. An empty base gives the full path.
std::string RelativeFileName(const std::string& baseFolder, const std::string& fullPath);

// A stored relative name (backslashes) as a path below `baseFolder` on this system.
std::string NativeFileName(const std::string& baseFolder, const std::string& relativeName);

} // namespace veldrin
