#pragma once
#include <string>

namespace veldrin {

class TTerminalUserInterface;

struct TRunOptions {
    std::string Project;   // a *.prj.xml path or a project name in the data folder
    bool AssumeYes = false;
    bool Quiet = false;
};

// Runs a project as the desktop program does and writes the project file back afterwards.
// Returns the exit code: 0 finished, 1 failed or cancelled (the German text on stderr).
int RunProjectCommand(const TRunOptions& AOptions, TTerminalUserInterface& AUi);

struct TFolderOptions {
    std::string Folder;          // the site's local folder
    std::string URL;             // the site's base URL
    std::string IndexMask = "index.*";
    bool CreateHTML = false;
    bool CheckURL = false;
    bool AssumeYes = false;
    bool Quiet = false;
};

// Runs a new project's default masks over a folder without any project file.
int RunFolderCommand(const TFolderOptions& AOptions, TTerminalUserInterface& AUi);

// Ctrl+C asks the running project to cancel; a second Ctrl+C ends the program at once.
void InstallCancelHandler();

// The project file a PROJECT argument names.
std::string ResolveProjectFile(const std::string& AProject);
// The special-site mode: project name equals the special site (letter case ignored) and the
// desktop program's settings file ASettingsFile allows it (Options/AllowSpecial=1).
bool SpecialSiteAllowed(const std::string& AProjectName, const std::string& ASettingsFile);

} // namespace veldrin
