#include "cli/RunCommand.h"

#include "base/Constants.h"
#include "base/Error.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "cli/ProgressLine.h"
#include "cli/TerminalUserInterface.h"
#include "generation/IniFile.h"
#include "generation/RunPreparation.h"
#include "project/ProjectName.h"
#include "project/SitemapProject.h"
#include "project/ValueText.h"

#include <fmt/format.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

namespace veldrin {
namespace fs = std::filesystem;
namespace {

volatile std::sig_atomic_t gCancelRequested = 0;

extern "C" void OnInterrupt(int) {
    gCancelRequested = 1;
    std::signal(SIGINT, SIG_DFL);
}

bool IsProjectFileName(const std::string& AFileName) {
    std::string name = fs::path(AFileName).filename().string();
    const size_t suffix = std::char_traits<char>::length(ProjectFileExtension);
    return name.size() > suffix && SameTextIgnoreCase(name.substr(name.size() - suffix), ProjectFileExtension);
}

// The values the desktop window tidies before every run.
void TidyLikeTheWindow(TSitemapProject& AProject) {
    AProject.SetLocalPath(AProject.LocalPath());
    const std::string& url = AProject.DomainURL();
    if (!url.empty() && url.back() != '/') AProject.SetDomainURL(url + "/");
}

void RunLoaded(TSitemapProject& AProject, bool AQuiet) {
    const TPreparedRun prepared = RunWithPreparation(AProject, [&AProject, AQuiet](const TSitemapTargets& targets) {
        TProgressLine progress(AQuiet ? nullptr : stderr);
        AProject.SetOnProgress([&progress](TSitemapProject& sender, const std::string& info, int pos, int max) {
            if (gCancelRequested) sender.SetCancelProgress(true);
            progress.Update(info, pos, max);
        });
        try {
            AProject.CreateSiteMaps(targets.Xml, targets.Html);
        } catch (...) {
            progress.Finish();
            throw;
        }
        progress.Finish();
    });
    if (prepared == TPreparedRun::Declined) throw Error(kUserAbortText);
}

} // namespace

void InstallCancelHandler() { std::signal(SIGINT, OnInterrupt); }

std::string ResolveProjectFile(const std::string& AProject) {
    if (AProject.find('/') != std::string::npos || fs::path(AProject).extension() == ".xml") return AProject;
    ValidateProjectName(AProject);
    return ProjectFileNameOf(DataFolder(), AProject);
}

bool SpecialSiteAllowed(const std::string& AProjectName, const std::string& ASettingsFile) {
    if (!SameTextIgnoreCase(AProjectName, SpecialSiteDomain)) return false;
    // Read as the desktop program reads it: an integer, anything else counts as missing.
    return StrToIntDef(TIniFile(ASettingsFile).ReadString("Options", "AllowSpecial"), 0) != 0;
}

int RunFolderCommand(const TFolderOptions& AOptions, TTerminalUserInterface& AUi) {
    TSitemapProject project;
    project.ResetToDefault();
    project.SetLocalPath(AOptions.Folder);
    project.SetDomainURL(AOptions.URL);
    project.SetServerDefaultFilename(AOptions.IndexMask);
    project.SetCreateHTML(AOptions.CreateHTML);
    project.SetCheckURL(AOptions.CheckURL);
    project.SetUserInterface(&AUi);
    TidyLikeTheWindow(project);
    try {
        if (project.LocalPath().empty() || !fs::is_directory(project.LocalPath()))
            throw Error(fmt::format("Das lokale Verzeichnis \"{}\" existiert nicht.", AOptions.Folder));
        RunLoaded(project, AUi.Quiet());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

int RunProjectCommand(const TRunOptions& AOptions, TTerminalUserInterface& AUi) {
    std::string file;
    TSitemapProject project;
    try {
        file = ResolveProjectFile(AOptions.Project);
        if (!fs::is_regular_file(file)) throw Error(fmt::format("Die Datei \"{}\" wurde nicht gefunden.", file));
        try {
            project.LoadFromFile(file);
        } catch (const std::exception& e) {
            throw Error(fmt::format("Ungültige Projektdatei \"{}\"\n{}", file, e.what()));
        }
        if (project.LocalPath().empty() || !fs::is_directory(project.LocalPath()))
            throw Error(fmt::format("Das lokale Verzeichnis \"{}\" des Projekts existiert nicht.", project.LocalPath()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    project.SetUserInterface(&AUi);
    project.SetSpecialSite(SpecialSiteAllowed(ProjectNameFromFile(file), SettingsFilePath(DesktopProgramFileName)));
    TidyLikeTheWindow(project);
    int exitCode = 0;
    try {
        RunLoaded(project, AUi.Quiet());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        exitCode = 1;
    }
    // The window saves a project under the name its file gives it, whatever the file said before.
    if (IsProjectFileName(file)) project.SetName(ProjectNameFromFile(file));
    project.SetOnProgress(nullptr);
    // As the desktop program does after every run: the file keeps this run's count for the next one.
    try {
        project.SaveToFile(file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        exitCode = 1;
    }
    return exitCode;
}

} // namespace veldrin
