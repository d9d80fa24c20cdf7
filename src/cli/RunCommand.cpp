// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RunCommand.h"

#include "base/Constants.h"
#include "base/Error.h"
#include "base/ErrorText.h"
#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "cli/CancelSignals.h"
#include "cli/ProgressLine.h"
#include "cli/TerminalUserInterface.h"
#include "generation/LeftOutReport.h"
#include "generation/RobotsTxt.h"
#include "generation/UrlCheck.h"
#include "generation/RunLock.h"
#include "generation/RunPreparation.h"
#include "generation/SitemapRun.h"
#include "generation/memory/StateFile.h"
#include "generation/memory/UrlChanges.h"
#include "project/ProjectName.h"
#include "project/SitemapProject.h"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>

namespace veldrin {
namespace fs = std::filesystem;
namespace {

// The name's last characters are compared with ProjectFileExtension regardless of case. The name
// must be longer than the extension, so a file named just the extension does not count.
bool IsProjectFileName(const std::string& AFileName) {
    std::string name = PathText(PathOf(AFileName).filename());
    const size_t suffix = std::char_traits<char>::length(ProjectFileExtension);
    return name.size() > suffix && SameTextIgnoreCase(name.substr(name.size() - suffix), ProjectFileExtension);
}

// The values the desktop window tidies before every run.
void TidyLikeTheWindow(TSitemapProject& AProject) {
    // The path goes through its setter once more, so the project holds it in whatever form the
    // setter gives it.
    AProject.SetLocalPath(AProject.LocalPath());
    const std::string& url = AProject.DomainURL();
    if (!url.empty() && url.back() != '/') AProject.SetDomainURL(url + "/");
}

// The options of this run over the project's own; AStatePath: where the memory lives unless --state says.
void ApplyChangeOptions(TSitemapProject& AProject, const TChangeOptions& AOptions, const std::string& AStatePath) {
    // For example, --no-state gives "" (no memory), --state a.sqlite gives a.sqlite, and neither
    // gives AStatePath, which is itself empty when the folder's state folder cannot be used.
    AProject.SetStatePath(AOptions.NoState ? "" : AOptions.State.empty() ? AStatePath : AOptions.State);
    // The other options only override when given, so a left-out flag keeps the project's value.
    // --no-git-dates can only switch dates off, and --indexnow and --robots-txt can only switch
    // them on.
    if (AOptions.NoGitDates) AProject.SetGitDates(false);
    if (AOptions.IndexNow) AProject.SetIndexNow(true);
    if (!AOptions.IndexNowEndpoint.empty()) AProject.SetIndexNowEndpoint(AOptions.IndexNowEndpoint);
    if (!AOptions.IndexNowKey.empty()) AProject.SetIndexNowKey(AOptions.IndexNowKey);
    if (AOptions.RobotsTxt) AProject.SetRobotsTxtSitemapLine(true);
}

// The folder's memory in the state folder; a state folder that cannot be used leaves the run without a memory.
std::string UsualFolderState(const TSitemapProject& AProject) {
    // Only an Error from FolderStatePath is caught. Its message goes to stderr, and the empty path
    // makes the run go without memory; other exceptions pass on to RunFolderCommand's catch.
    try {
        return FolderStatePath(AProject.LocalPath());
    } catch (const Error& e) {
        std::fprintf(stderr, "Ohne Änderungsgedächtnis: %s\n", UserErrorText(e).c_str());
        return "";
    }
}

// The project's own settings of the above, put back before its file is written.
class TKeptChangeSettings {
public:
    // Taken in RunProjectCommand before ApplyChangeOptions, so PutBack restores what the project
    // file held. The state path is not among the kept values.
    explicit TKeptChangeSettings(const TSitemapProject& AProject)
        : FGitDates(AProject.GitDates()), FIndexNow(AProject.IndexNow()), FKey(AProject.IndexNowKey()),
          FEndpoint(AProject.IndexNowEndpoint()), FRobotsTxt(AProject.RobotsTxtSitemapLine()) {}
    void PutBack(TSitemapProject& AProject) const {
        AProject.SetGitDates(FGitDates);
        AProject.SetIndexNow(FIndexNow);
        AProject.SetIndexNowKey(FKey);
        AProject.SetIndexNowEndpoint(FEndpoint);
        AProject.SetRobotsTxtSitemapLine(FRobotsTxt);
    }

private:
    bool FGitDates, FIndexNow;
    std::string FKey, FEndpoint;
    bool FRobotsTxt;
};

// The lambda receives the sitemap targets from RunWithPreparation and does the run itself. A
// Declined result ends like a cancel, and both CSV files are written only after a run that did not
// throw.
void RunLoaded(TSitemapProject& AProject, bool AQuiet, const std::string& AReport, const std::string& AChanges) {
    const TPreparedRun prepared = RunWithPreparation(AProject, [&AProject, AQuiet](const TSitemapTargets& targets) {
        if (CancelRequested()) throw Error(kUserAbortText);   // a signal while a question was open
        // A null stream turns the line off, since TProgressLine draws only on a terminal, so -q
        // keeps stderr free of progress.
        TProgressLine progress(AQuiet ? nullptr : stderr);
        AProject.SetOnProgress([&progress](TSitemapProject& sender, const std::string& info, int pos, int max) {
            // Each progress report is also the cancel test: a signal sets the project's cancel
            // flag, and the run stops at its next check.
            if (CancelRequested()) sender.SetCancelProgress(true);
            progress.Update(info, pos, max);
        });
        try {
            CreateSiteMaps(AProject, targets.Xml, targets.Html);
        } catch (...) {
            progress.Finish();
            throw;
        }
        progress.Finish();
    });
    if (prepared == TPreparedRun::Declined) throw Error(kUserAbortText);
    // Both files are written after the sitemaps, so a failure here leaves the sitemaps in place
    // and ends with exit code 1 through the caller's catch.
    if (!AReport.empty()) WriteFileAtomic(AReport, LeftOutCsv(AProject.LeftOutFiles(), AProject.LocalPath()));
    if (!AChanges.empty()) WriteFileAtomic(AChanges, UrlChangesCsv(AProject.UrlChanges()));
    if (const int skipped = AProject.SkippedLinkCount(); skipped > 0)
        std::fprintf(stderr, "%s\n", SkippedLinksText(skipped).c_str());
}

int StrictExitCode(const TSitemapProject& AProject, bool AStrict, int AExitCode) {
    // Only a successful run is judged: exit code 1 stays 1, and 0 becomes kExitStrict only with
    // --strict and a left-out list that fails the gate.
    if (AExitCode != 0 || !AStrict || !FailsStrictGate(AProject.LeftOutFiles())) return AExitCode;
    std::fprintf(stderr, "--strict: nicht jede geprüfte URL wurde mit 200 beantwortet, oder Seiten verweisen auf "
                         "eine andere URL (siehe \"Nicht aufgenommen\").\n");
    return kExitStrict;
}

// Another run holds the site: a code of its own, so that a script can wait and start again.
int ExitCodeOf(const std::exception& AError) {
    // A lock held by another run gives kExitRunLocked (75 in the help's footer); every other error
    // gives 1.
    return dynamic_cast<const RunLockedError*>(&AError) ? kExitRunLocked : 1;
}

} // namespace

std::string SkippedLinksText(int ACount) {
    if (ACount == 1) return "1 symbolische Verknüpfung zeigt aus dem lokalen Verzeichnis hinaus und wurde übersprungen.";
    return fmt::format("{} symbolische Verknüpfungen zeigen aus dem lokalen Verzeichnis hinaus und wurden übersprungen.",
                       ACount);
}

std::string ResolveProjectFile(const std::string& AProject) {
    // A '/' or a ".xml" extension marks a path, taken as given. For example, "shop" is validated
    // and looked up in the data folder, while "shop.prj.xml" is opened from the current folder.
    if (AProject.find('/') != std::string::npos || fs::path(AProject).extension() == ".xml") return AProject;
    ValidateProjectName(AProject);
    return ProjectFileNameOf(DataFolder(), AProject);
}

const TAppSettings& TDesktopOptions::Values() {
    // The file is read at the first call and kept. Callers ask only for values an option leaves
    // open, so a command giving every option for a project not named SpecialSiteDomain never reads
    // it.
    if (!FValues) FValues = FFile.Read(TRefusedSettings::Raise);
    return *FValues;
}

bool SpecialSiteAllowed(const std::string& AProjectName, TDesktopOptions& ASettings) {
    return SameTextIgnoreCase(AProjectName, SpecialSiteDomain) && ASettings.Values().AllowSpecial;
}

int UrlCheckConnectionsFor(int AOption, TDesktopOptions& ASettings) {
    return AOption != 0 ? UrlCheckConnectionsOf(AOption) : ASettings.Values().UrlCheckConnections;
}

int InspectionThreadsSetting(int AOption, TDesktopOptions& ASettings) {
    return AOption >= 0 ? AOption : ASettings.Values().InspectionThreads;
}

std::string RobotsAgentFor(const std::string& AOption, TDesktopOptions& ASettings) {
    const bool given = AOption.find_first_not_of(" \t") != std::string::npos;   // "*" too, against the setting
    return given ? RobotsAgentOf(AOption) : ASettings.Values().RobotsAgent;
}

// Builds a new project in memory from the arguments. No project file is read or written, so errors
// simply end with 1 or 75.
int RunFolderCommand(const TFolderOptions& AOptions, TTerminalUserInterface& AUi) {
    // Messages and the example template name the folder as the window would: by its absolute path.
    const std::string folder =
        AOptions.Folder.empty() ? std::string() : PathText(fs::absolute(PathOf(AOptions.Folder)).lexically_normal());
    TSitemapProject project;
    project.ResetToDefault();
    project.SetLocalPath(folder);
    project.SetDomainURL(AOptions.URL);
    project.SetServerDefaultFilename(AOptions.IndexMask);
    project.SetCreateHTML(AOptions.CreateHTML);
    project.SetCheckURL(AOptions.CheckURL);
    project.SetCleanUrls(AOptions.CleanUrls);
    project.SetUserInterface(&AUi);
    TidyLikeTheWindow(project);
    try {
        TDesktopOptions settings(SettingsFilePath(DesktopProgramFileName));
        project.SetUrlCheckConnections(UrlCheckConnectionsFor(AOptions.Connections, settings));
        project.SetInspectionThreads(InspectionThreadsSetting(AOptions.Threads, settings));
        project.SetRobotsAgent(RobotsAgentFor(AOptions.RobotsAgent, settings));
        if (project.LocalPath().empty() || !fs::is_directory(PathOf(project.LocalPath())))
            throw Error(fmt::format("Das lokale Verzeichnis \"{}\" existiert nicht.", folder));
        ApplyChangeOptions(project, AOptions.Memory,
                           AOptions.Memory.NoState || !AOptions.Memory.State.empty() ? "" : UsualFolderState(project));
        RunLoaded(project, AUi.Quiet(), AOptions.Report, AOptions.Memory.Changes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", UserErrorText(e).c_str());
        return ExitCodeOf(e);
    }
    return StrictExitCode(project, AOptions.Strict, 0);
}

// Loading problems end with 1 before anything is written. After loading, the project file is
// written back even when the run fails, except when another run holds the lock.
int RunProjectCommand(const TRunOptions& AOptions, TTerminalUserInterface& AUi) {
    std::string file;
    TSitemapProject project;
    try {
        file = ResolveProjectFile(AOptions.Project);
        if (!fs::is_regular_file(PathOf(file))) throw Error(fmt::format("Die Datei \"{}\" wurde nicht gefunden.", file));
        try {
            project.LoadFromFile(file);
        } catch (const std::exception& e) {
            throw Error(fmt::format("Ungültige Projektdatei \"{}\"\n{}", file, UserErrorText(e)));
        }
        if (project.LocalPath().empty() || !fs::is_directory(PathOf(project.LocalPath())))
            throw Error(fmt::format("Das lokale Verzeichnis \"{}\" des Projekts existiert nicht.", project.LocalPath()));
        // The settings file is read here, where a file that cannot be used is reported like the project's.
        TDesktopOptions settings(SettingsFilePath(DesktopProgramFileName));
        project.SetSpecialSite(SpecialSiteAllowed(ProjectNameFromFile(file), settings));
        project.SetUrlCheckConnections(UrlCheckConnectionsFor(AOptions.Connections, settings));
        project.SetInspectionThreads(InspectionThreadsSetting(AOptions.Threads, settings));
        project.SetRobotsAgent(RobotsAgentFor(AOptions.RobotsAgent, settings));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", UserErrorText(e).c_str());
        return 1;
    }

    project.SetUserInterface(&AUi);
    TidyLikeTheWindow(project);
    const TKeptChangeSettings projectSettings(project);
    ApplyChangeOptions(project, AOptions.Memory, ProjectStatePath(file));
    int exitCode = 0;
    try {
        RunLoaded(project, AUi.Quiet(), AOptions.Report, AOptions.Memory.Changes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", UserErrorText(e).c_str());
        exitCode = ExitCodeOf(e);
    }
    // A run that never started changed nothing; the running one writes the file back.
    if (exitCode == kExitRunLocked) return exitCode;
    // The window saves a project under the name its file gives it, whatever the file said before.
    if (IsProjectFileName(file)) project.SetName(ProjectNameFromFile(file));
    // The callback set in RunLoaded refers to a progress line that no longer exists, so it is
    // removed before the project is saved.
    project.SetOnProgress(nullptr);
    projectSettings.PutBack(project);
    // As the desktop program does after every run: the file keeps this run's count for the next one.
    try {
        // A failed save turns even a successful run into exit code 1, and StrictExitCode then
        // leaves that 1 as it is.
        project.SaveToFile(file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", UserErrorText(e).c_str());
        exitCode = 1;
    }
    return StrictExitCode(project, AOptions.Strict, exitCode);
}

} // namespace veldrin
