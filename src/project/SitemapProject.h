// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A project: one web site whose sitemaps the program builds.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Constants.h"
#include "base/UserInterface.h"
#include "project/FileOptions.h"
#include "project/LeftOutReason.h"
#include "project/UrlChange.h"

namespace pugi { class xml_document; }

namespace veldrin {

class TSitemapProject;
class TUrlChecker;

// What a run hands back to its project: the URLs it counted, and whether it got to its closing
// message (only then does the count become the last run's count).
struct TRunResult {
    int UrlCount = 0;
    bool Finished = false;
    int SkippedLinkCount = 0;  // links leading out of the local folder
    std::vector<TLeftOutFile> LeftOut;  // in walk order: the files that passed the masks but are not listed
    TUrlChanges Changes;                // the listed URLs compared with the last run's
};

// Sender, AInfo, APos (-1 = unchanged), AMax (-1 = unchanged, 0 = no measurable progress).
using TSMPProgressNotifyEvent = std::function<void(TSitemapProject& Sender, const std::string& AInfo, int APos, int AMax)>;

class TSitemapProject {
public:
    TSitemapProject();
    virtual ~TSitemapProject();
    TSitemapProject(const TSitemapProject&) = delete;
    TSitemapProject& operator=(const TSitemapProject&) = delete;

    void Clear();
    void ResetToDefault();
    void LoadFromFile(const std::string& AFileName);
    void SaveToFile(const std::string& AFileName);

    bool CancelProgress() const { return FCancelProgress; }
    void SetCancelProgress(bool v) { FCancelProgress = v; }
    const TSMPProgressNotifyEvent& OnProgress() const { return FOnProgress; }
    void SetOnProgress(TSMPProgressNotifyEvent v) { FOnProgress = std::move(v); }

    const std::string& Name() const { return FName; }
    void SetName(std::string v) { FName = std::move(v); }
    const std::string& LocalPath() const { return FLocalPath; }
    void SetLocalPath(const std::string& Value);
    const std::string& DomainURL() const { return FDomainURL; }
    void SetDomainURL(std::string v) { FDomainURL = std::move(v); }
    bool CheckURL() const { return FCheckURL; }
    void SetCheckURL(bool v) { FCheckURL = v; }
    const std::string& ServerDefaultFilename() const { return FServerDefaultFilename; }
    void SetServerDefaultFilename(std::string v) { FServerDefaultFilename = std::move(v); }
    const std::string& DefaultPriority() const { return FDefaultPriority; }
    void SetDefaultPriority(const std::string& Value);
    const std::string& DefaultChangefreq() const { return FDefaultChangefreq; }
    void SetDefaultChangefreq(const std::string& Value);
    bool CreateXML() const { return FCreateXML; }
    void SetCreateXML(bool v) { FCreateXML = v; }
    bool CreateHTML() const { return FCreateHTML; }
    void SetCreateHTML(bool v) { FCreateHTML = v; }
    bool DateInHTML() const { return FDateInHTML; }
    void SetDateInHTML(bool v) { FDateInHTML = v; }
    bool DateInHtmlUseMeta() const { return FDateInHtmlUseMeta; }
    void SetDateInHtmlUseMeta(bool v) { FDateInHtmlUseMeta = v; }
    bool SpecialSite() const { return FSpecialSite; }
    void SetSpecialSite(bool Value);
    std::vector<std::string>& FileInclude() { return FFileInclude; }
    const std::vector<std::string>& FileInclude() const { return FFileInclude; }
    std::vector<std::string>& FileExclude() { return FFileExclude; }
    const std::vector<std::string>& FileExclude() const { return FFileExclude; }
    bool ExcludeEmptyFiles() const { return FExcludeEmptyFiles; }
    void SetExcludeEmptyFiles(bool v) { FExcludeEmptyFiles = v; }
    bool ExcludeNoIndexFiles() const { return FExcludeNoIndexFiles; }
    void SetExcludeNoIndexFiles(bool v) { FExcludeNoIndexFiles = v; }
    TFileOptions& FileOptions() { return *FFileOptions; }
    const TFileOptions& FileOptions() const { return *FFileOptions; }
    std::vector<std::string>& Notes() { return FNotes; }
    const std::vector<std::string>& Notes() const { return FNotes; }

    // How many URLs the last finished run listed (the project file keeps it), and how many the latest run
    // counted, finished or not.
    int LastUrlCount() const { return FLastUrlCount; }
    void SetLastUrlCount(int v) { FLastUrlCount = v; }
    int UrlCount() const { return FUrlCount; }
    // Links the last run skipped because they lead out of the local folder.
    int SkippedLinkCount() const { return FSkippedLinkCount; }
    // The files the last finished run left out (and the URLs it listed unchecked), in walk order, each with
    // its reason; empty after a run that did not finish.
    const std::vector<TLeftOutFile>& LeftOutFiles() const { return FLeftOutFiles; }
    // The URLs the last finished run added, changed and removed; not Known after a run that did not finish.
    const TUrlChanges& UrlChanges() const { return FUrlChanges; }

    // Who answers the run's questions and sees its notes; not owned. Silent when unset.
    void SetUserInterface(TUserInterface* ui) { FUserInterface = ui; }
    TUserInterface& UserInterface();
    // Time limits and an extra trusted CA file for the URL test; not owned. Defaults when unset.
    void SetUrlChecker(TUrlChecker* checker) { FUrlChecker = checker; }
    // How many URL tests run at the same time (the program's setting, not stored in the project file).
    int UrlCheckConnections() const { return FUrlCheckConnections; }
    void SetUrlCheckConnections(int v) { FUrlCheckConnections = v; }
    TUrlChecker* UrlChecker() const { return FUrlChecker; }
    // Threads that read and scan the pages of a run ahead of it; 0 = one per core, 1 = none (the
    // run reads each page itself). A setting of the program, not saved in the project file.
    int InspectionThreads() const { return FInspectionThreads; }
    void SetInspectionThreads(int v) { FInspectionThreads = v; }
    // The user agent whose group of the site's robots.txt decides (a setting of the program, not of the project).
    const std::string& RobotsAgent() const { return FRobotsAgent; }
    void SetRobotsAgent(const std::string& v) { FRobotsAgent = v; }
    // "URLs ohne .html": a page's URL drops ".html" (a project option, stored in the project file).
    bool CleanUrls() const { return FCleanUrls; }
    void SetCleanUrls(bool v) { FCleanUrls = v; }
    // A committed, unmodified file of a git work tree takes its last commit's date (project option, on by default).
    bool GitDates() const { return FGitDates; }
    void SetGitDates(bool v) { FGitDates = v; }
    // After a finished run, the URLs added, changed and removed are sent to IndexNow (project option, off by
    // default); the key is made when the option is first turned on, the endpoint is empty for the shared address.
    bool IndexNow() const { return FIndexNow; }
    void SetIndexNow(bool v) { FIndexNow = v; }
    const std::string& IndexNowKey() const { return FIndexNowKey; }
    void SetIndexNowKey(std::string v) { FIndexNowKey = std::move(v); }
    const std::string& IndexNowEndpoint() const { return FIndexNowEndpoint; }
    void SetIndexNowEndpoint(std::string v) { FIndexNowEndpoint = std::move(v); }
    // Keep one "Sitemap:" line for sitemap.xml in the local robots.txt (project option, off by default).
    bool RobotsTxtSitemapLine() const { return FRobotsTxtSitemapLine; }
    void SetRobotsTxtSitemapLine(bool v) { FRobotsTxtSitemapLine = v; }
    // Where the run remembers the files of this site for the next run; empty: it remembers nothing (set by the
    // front ends for each run, not stored in the project file).
    const std::string& StatePath() const { return FStatePath; }
    void SetStatePath(std::string v) { FStatePath = std::move(v); }

    // Full path -> path relative to LocalPath with backslashes, no leading backslash.
    std::string RelativePath(const std::string& AFullPath) const;

    // Takes what a run (generation/SitemapRun.h) hands back: the counts, and the files left out and the
    // changed URLs of a run that finished.
    void ApplyRunResult(const TRunResult& AResult);

private:

    std::string FName = "unbenannt";
    std::unique_ptr<pugi::xml_document> FXMLDoc;
    bool FCancelProgress = false;
    int FLastUrlCount = 0;
    int FUrlCount = 0;
    int FSkippedLinkCount = 0;
    std::vector<TLeftOutFile> FLeftOutFiles;
    TUrlChanges FUrlChanges;
    std::string FLocalPath;
    std::string FDomainURL;
    bool FCheckURL = false;
    std::string FServerDefaultFilename;
    std::string FDefaultPriority;
    std::string FDefaultChangefreq;
    bool FCreateXML = true;
    bool FCreateHTML = false;
    bool FDateInHTML = false;
    bool FDateInHtmlUseMeta = false;
    bool FSpecialSite = false;
    std::vector<std::string> FFileInclude;
    std::vector<std::string> FFileExclude;
    bool FExcludeEmptyFiles = true;
    bool FExcludeNoIndexFiles = true;
    std::unique_ptr<TFileOptions> FFileOptions;
    std::vector<std::string> FNotes;
    TSMPProgressNotifyEvent FOnProgress;
    TUserInterface* FUserInterface = nullptr;
    TUrlChecker* FUrlChecker = nullptr;
    int FUrlCheckConnections = DefaultUrlCheckConnections;
    int FInspectionThreads = 0;
    std::string FRobotsAgent = "*";
    bool FCleanUrls = false;
    bool FGitDates = true;
    bool FIndexNow = false;
    std::string FIndexNowKey;
    std::string FIndexNowEndpoint;
    bool FRobotsTxtSitemapLine = false;
    std::string FStatePath;
};

} // namespace veldrin
