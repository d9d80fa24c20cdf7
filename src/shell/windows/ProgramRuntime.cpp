// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ProgramRuntime.h"

#include "base/Files.h"
#include "base/Text.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

namespace fs = std::filesystem;

namespace veldrin {
namespace {

// The folders of the program's zip beside veldrin.exe: Qt's plug-ins and translations, the templates, the licence.
constexpr std::array<std::string_view, 4> kRuntimeFolders = {"plugins", "translations", "vorlagen", "doc"};

// The name is case-folded first, so "Qt6Core.DLL" and "QT.CONF" match the lower-case patterns.
bool IsRuntimeFile(const fs::path& file) {
    const std::string name = FoldCase(PathText(file.filename()));
    return name.ends_with(".dll") || name == "qt.conf" || name == "veldrin-cli.exe";
}

} // namespace

// Copies only the top-level runtime files and the listed folders, overwriting files of the same
// name at the target; anything else in either folder is left alone.
bool CopyRuntimeBeside(const std::string& fromProgramFolder, const std::string& toProgramFolder) {
    const fs::path from = PathOf(fromProgramFolder), to = PathOf(toProgramFolder);
    std::error_code ec;
    // The same folder under two spellings needs no copy. If either path is missing, the error goes
    // into ec and the iterator below then decides.
    if (fs::equivalent(from, to, ec)) return true;
    try {
        for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
            const fs::path name = entry.path().filename();
            if (entry.is_regular_file() && IsRuntimeFile(entry.path()))
                fs::copy_file(entry.path(), to / name, fs::copy_options::overwrite_existing);
            else if (entry.is_directory() && std::find(kRuntimeFolders.begin(), kRuntimeFolders.end(), PathText(name)) !=
                                                 kRuntimeFolders.end())
                fs::copy(entry.path(), to / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace veldrin
