// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// veldrin.ini, the desktop program's settings, which veldrin-cli reads too: both read it here, so that
// they never take different values from the same file.
#include "base/Constants.h"
#include "base/ProgramFolder.h"
#include "generation/RobotsTxt.h"

#include <optional>
#include <string>

namespace veldrin {

struct TAppSettings {
    bool AllowSpecial = false;
    int UrlCheckConnections = DefaultUrlCheckConnections;   // Options/UrlCheckConnections: URL tests at once
    int InspectionThreads = 0;            // threads that read pages in a run; 0 = one per core
    std::string RobotsAgent = DefaultRobotsAgent;   // Options/RobotsAgent: whose group of robots.txt decides
    std::string LastProject;
    std::string FileSearchText;
    bool EnhancedOptions = false;
    bool HasLeft = false;                 // key Form/Left exists
    std::optional<int> Left, Top, Width, Height;
    int WindowState = 0;
};

// What a file that is no regular file or is too large gives: the window starts with the defaults,
// a run stops and names the file (InputRefusedError).
enum class TRefusedSettings { Defaults, Raise };

class TSettingsFile {
public:
    explicit TSettingsFile(std::string path = SettingsFilePath());
    // A missing or unreadable file has no entries; one that another account owns or may change raises
    // veldrin::Error (CheckOwnSettingsFile) and is left as it is by Write too.
    TAppSettings Read(TRefusedSettings ARefused = TRefusedSettings::Defaults) const;
    // Keeps every other line of the file (sections, keys, comments); atomic. Raises veldrin::Error on
    // failure, and also when the file exists but cannot be read, which is then left as it is.
    void Write(const TAppSettings& s);
private:
    std::string Path;
};

} // namespace veldrin
