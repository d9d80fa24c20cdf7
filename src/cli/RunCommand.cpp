#include "cli/RunCommand.h"

#include "base/Constants.h"
#include "base/Error.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "cli/ProgressLine.h"
#include "cli/TerminalUserInterface.h"
#include "generation/IniFile.h"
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

// "Überschreiben?" with the existing targets, as the window asks before a run.
bool ConfirmOverwriteTargets(TSitemapProject& AProject, TUserInterface& AUi, const std::string& AXml,
                             const std::string& AHtml, bool AHtmlExisted) {
    std::string list;
    auto add = [&](const std::string& file) { list += "\r\n" + file; };
    if (AProject.CreateXML()) {
        if (fs::exists(AXml)) add(AXml);
        if (AProject.SpecialSite())
            for (const char* name : {SpecialSiteManualSitemapName, SpecialSiteMenuSitemapName})
                if (fs::exists(AProject.LocalPath() + name + ".xml")) add(AProject.LocalPath() + name + ".xml");
    }
    if (AProject.CreateHTML() && AHtmlExisted) add(AHtml);
    if (list.empty()) return true;
    return TaskMessageDlgPlain(AUi, "Überschreiben?" + list, TMsgDlgType::mtConfirmation, mbYes | mbNo, mbYes) == mrYes;
}

void RunLoaded(TSitemapProject& AProject, TTerminalUserInterface& AUi) {
    const std::string xml = AProject.LocalPath() + "sitemap.xml";
    const std::string html = AProject.LocalPath() + "sitemap.html";
    bool htmlExisted = false;
    if (AProject.CreateHTML()) {
        htmlExisted = fs::exists(html);
        if (!AProject.ValidateHtmlTemplate(html, true)) AProject.SetCreateHTML(false);
    }
    if (!AProject.CreateXML() && !AProject.CreateHTML()) return;
    if (!ConfirmOverwriteTargets(AProject, AUi, xml, html, htmlExisted)) throw Error(kUserAbortText);

    TProgressLine progress(AUi.Quiet() ? nullptr : stderr);
    AProject.SetOnProgress([&progress](TSitemapProject& sender, const std::string& info, int pos, int max) {
        if (gCancelRequested) sender.SetCancelProgress(true);
        progress.Update(info, pos, max);
    });
    try {
        AProject.CreateSiteMaps(xml, html);
    } catch (...) {
        progress.Finish();
        throw;
    }
    progress.Finish();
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
        RunLoaded(project, AUi);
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
    const bool createHtml = project.CreateHTML();
    int exitCode = 0;
    try {
        RunLoaded(project, AUi);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        exitCode = 1;
    }
    // As the desktop program does after every run: the file keeps this run's count for the next one.
    project.SetCreateHTML(createHtml);
    // The window saves a project under the name its file gives it, whatever the file said before.
    if (IsProjectFileName(file)) project.SetName(ProjectNameFromFile(file));
    project.SetOnProgress(nullptr);
    try {
        project.SaveToFile(file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        exitCode = 1;
    }
    return exitCode;
}

} // namespace veldrin
