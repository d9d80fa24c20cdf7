// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ProgramFolder.h"

#include "Version.h"
#include "base/Constants.h"
#include "base/Files.h"
#include "base/Text.h"
#include "base/UserFolders.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace veldrin {
namespace {

std::string& Folder() {
    static std::string folder = [] {
        const std::string& exe = RunningExecutable();
        // Cut as text: a path built from a narrow string would not keep its UTF-8 on every platform.
        return exe.empty() ? std::string("./") : exe.substr(0, exe.rfind('/') + 1);
    }();
    return folder;
}

} // namespace

const std::string& ProgramFolder() { return Folder(); }
void SetProgramFolder(std::string folder) { Folder() = WithTrailingSlash(std::move(folder)); }

std::string DataFolder() {
    const TFileHomes homes = FileHomesFor(ProgramFolder());
    return homes.Installed ? MadeUserFolder(homes.DataFolder) : homes.DataFolder;
}

std::string StateFolder() { return MadeUserFolder(StateFolderPath()); }

// "veldrin" and "veldrin.exe" both keep their settings in "veldrin.ini".
std::string SettingsFileOf(const std::string& programFile) {
    constexpr std::string_view kExe = ".exe";
    const bool exe = programFile.size() > kExe.size() &&
                     SameTextIgnoreCase(std::string_view(programFile).substr(programFile.size() - kExe.size()), kExe);
    return programFile.substr(0, programFile.size() - (exe ? kExe.size() : 0)) + ".ini";
}

std::string SettingsFilePath() {
    const std::string& exe = RunningExecutable();
    return SettingsFilePath(exe.empty() ? std::string(DesktopProgramFileName) : exe.substr(exe.rfind('/') + 1));
}

std::string SettingsFilePath(const std::string& programName) {
    const TFileHomes homes = FileHomesFor(ProgramFolder());
    // Installed, every program of the installation shares the desktop program's settings file.
    if (homes.Installed) return SettingsFileOf(MadeUserFolder(homes.SettingsFolder) + DesktopProgramFileName);
    return SettingsFileOf(ProgramFolder() + programName);
}

const std::string& ExeVersion() {
    static const std::string version = VELDRIN_VERSION_TEXT;
    return version;
}

} // namespace veldrin
