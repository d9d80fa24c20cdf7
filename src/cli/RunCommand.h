// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "generation/AppSettings.h"

#include <optional>
#include <string>
#include <utility>

namespace veldrin {

class TTerminalUserInterface;

// What a run remembers and whom it tells, for this run only (a project file keeps its own settings).
struct TChangeOptions {
    std::string State;         // --state: the memory's file instead of the usual one
    bool NoState = false;      // --no-state: no memory at all
    std::string Changes;       // --changes: where the list of changed URLs goes; empty: nowhere
    bool NoGitDates = false;   // --no-git-dates
    bool IndexNow = false;     // --indexnow
    std::string IndexNowEndpoint, IndexNowKey;
    bool RobotsTxt = false;    // --robots-txt
};

struct TRunOptions {
    std::string Project;   // a *.prj.xml path or a project name in the data folder
    bool AssumeYes = false;
    int Connections = 0;   // URL test connections; 0: the setting in veldrin.ini, else the default
    int Threads = -1;      // page-reading threads; -1: InspectionThreads of veldrin.ini
    std::string RobotsAgent;   // whose group of robots.txt decides; empty: RobotsAgent of veldrin.ini
    bool Quiet = false;
    std::string Report;    // --report: where the list of the files left out goes; empty: nowhere
    bool Strict = false;   // --strict: kExitStrict when the URL check or the pages point elsewhere
    TChangeOptions Memory;
};

// The exit code of a run that did not start because another run holds the site's folder: the usual
// code for "temporary failure, try again later", apart from the codes of finished and failed runs.
inline constexpr int kExitRunLocked = 75;
// The exit code of --strict: the run finished and wrote its outputs, but a URL of the check was not answered
// 200, or a page was left out because it points to another URL (canonical link, redirect page, redirect).
inline constexpr int kExitStrict = 3;

// Runs a project as the desktop program does and writes the project file back afterwards.
// Returns the exit code: 0 finished, 1 failed or cancelled (the German text on stderr), kExitRunLocked
// when another run holds the site; the project file is then left as it was; kExitStrict as said there.
// A finished run writes the --report list (header only when nothing was left out).
int RunProjectCommand(const TRunOptions& AOptions, TTerminalUserInterface& AUi);

struct TFolderOptions {
    std::string Folder;          // the site's local folder
    std::string URL;             // the site's base URL
    std::string IndexMask = "index.*";
    bool CreateHTML = false;
    bool CheckURL = false;
    bool CleanUrls = false;      // page URLs without ".html"
    bool AssumeYes = false;
    int Connections = 0;         // as in TRunOptions
    int Threads = -1;            // page-reading threads; -1: InspectionThreads of veldrin.ini
    std::string RobotsAgent;     // as in TRunOptions
    bool Quiet = false;
    std::string Report;          // as in TRunOptions
    bool Strict = false;
    TChangeOptions Memory;
};

// Runs a new project's default masks over a folder without any project file; exit codes as above.
int RunFolderCommand(const TFolderOptions& AOptions, TTerminalUserInterface& AUi);

// The note on stderr after a run that skipped links leading out of the local folder.
std::string SkippedLinksText(int ACount);

// The project file a PROJECT argument names.
std::string ResolveProjectFile(const std::string& AProject);
// The desktop program's settings file, read as the desktop program reads it, once, when the first value
// is needed. Raises for a file that is no regular file or too large (InputRefusedError naming it), and for
// one that is not the user's alone (CheckOwnSettingsFile).
class TDesktopOptions {
public:
    explicit TDesktopOptions(std::string AFileName) : FFile(std::move(AFileName)) {}
    const TAppSettings& Values();

private:
    TSettingsFile FFile;
    std::optional<TAppSettings> FValues;
};

// The special-site mode: project name equals the special site (letter case ignored) and the
// desktop program's settings allow it (Options/AllowSpecial=1).
bool SpecialSiteAllowed(const std::string& AProjectName, TDesktopOptions& ASettings);
// The URL test's connections: AOption when given (not 0), else Options/UrlCheckConnections of the desktop
// program's settings as the desktop program reads it, else the default.
int UrlCheckConnectionsFor(int AOption, TDesktopOptions& ASettings);
// Threads that read the pages: AOption when given (>= 0), else Options/InspectionThreads of the
// desktop program's settings, else 0 (one per core).
int InspectionThreadsSetting(int AOption, TDesktopOptions& ASettings);
// The user agent whose group of the site's robots.txt decides: AOption when it names one, else Options/RobotsAgent
// of the desktop program's settings, else "*".
std::string RobotsAgentFor(const std::string& AOption, TDesktopOptions& ASettings);

} // namespace veldrin
