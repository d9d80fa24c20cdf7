#include "base/UserFolders.h"

#include "base/Files.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace veldrin {
namespace {

constexpr const char* kFolderName = "veldrin/";

// $VARIABLE when it holds an absolute path (the XDG rule: relative values are ignored), else
// $HOME/`fallback`.
std::string XdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return WithTrailingSlash(value);
    const char* home = std::getenv("HOME");
    return WithTrailingSlash(std::string(home && home[0] ? home : "/tmp") + "/" + fallback);
}

} // namespace

bool FolderWritable(const std::string& folder) { return !folder.empty() && ::access(folder.c_str(), W_OK) == 0; }

TFileHomes FileHomesFor(const std::string& programFolder) {
    TFileHomes homes;
    // Also for a portable copy: what a run remembers belongs to the user, not to the copy.
    homes.StateFolder = XdgFolder("XDG_STATE_HOME", ".local/state") + kFolderName;
    if (FolderWritable(programFolder)) {
        homes.DataFolder = homes.SettingsFolder = WithTrailingSlash(programFolder);
        return homes;
    }
    homes.Installed = true;
    homes.DataFolder = XdgFolder("XDG_DATA_HOME", ".local/share") + kFolderName;
    homes.SettingsFolder = XdgFolder("XDG_CONFIG_HOME", ".config") + kFolderName;
    return homes;
}

} // namespace veldrin
