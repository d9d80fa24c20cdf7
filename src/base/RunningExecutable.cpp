// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ProgramFolder.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace veldrin {

const std::string& RunningExecutable() {
    // Resolved once on first call and cached; if the /proc link cannot be read, every call returns
    // an empty string.
    static const std::string exe = [] {
        std::error_code ec;
        fs::path path = fs::read_symlink("/proc/self/exe", ec);
        return ec ? std::string() : path.string();
    }();
    return exe;
}

} // namespace veldrin
