// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/SitemapProject.h"

#include "base/Files.h"

#include <pugixml.hpp>

#include <filesystem>

namespace veldrin {

TSitemapProject::TSitemapProject()
    : FXMLDoc(std::make_unique<pugi::xml_document>()), FFileOptions(std::make_unique<TFileOptions>(*this)) {}

TSitemapProject::~TSitemapProject() = default;

void TSitemapProject::Clear() {
    FName = "unbenannt";
    FXMLDoc->reset();
    FLocalPath.clear();
    FDomainURL.clear();
    FCheckURL = false;
    // The setters, not the fields, are used so that the file options' default entry is emptied as
    // well.
    SetDefaultPriority("");
    SetDefaultChangefreq("");
    FCreateXML = true;
    FCreateHTML = false;
    FCleanUrls = false;
    FGitDates = true;
    FIndexNow = false;
    FIndexNowKey.clear();
    FIndexNowEndpoint.clear();
    FRobotsTxtSitemapLine = false;
    // The field alone: the history entry stays, but is not consulted while the mode is off.
    FSpecialSite = false;
    FFileInclude.clear();
    FFileExclude.clear();
    FExcludeEmptyFiles = true;
    FExcludeNoIndexFiles = true;
    // The file options are cleared after the defaults above have been pushed into them.
    FFileOptions->Clear();
    FNotes.clear();
}

void TSitemapProject::ResetToDefault() {
    Clear();
    FFileInclude = {"*.htm*", "*.sht*", "*.php*", "*.xml", "*.pdf", "rss.xml",
                    "beispielverzeichnis\\mit-aufnehmen.txt"};
    FFileExclude = {"*_vti_*", "* - Kopie*", "*Kopie von*", "robots.txt", "sitemap.xml",
                    "beispielverzeichnis\\ignorieren.html"};
    FNotes = {"(Hier können Sie beliebige Notizen zum Projekt hinterlegen)"};
}

void TSitemapProject::SetLocalPath(const std::string& Value) {
    // An empty folder stays empty: it must never turn into the file-system root.
    FLocalPath = WithTrailingSlash(Value);
}

void TSitemapProject::SetDefaultPriority(const std::string& Value) {
    FDefaultPriority = Value;
    // The project's default and the file options' default entry are kept equal. Every change must
    // go through this setter.
    if (FFileOptions) FFileOptions->FDefaultOption.Priority = Value;
}

void TSitemapProject::SetDefaultChangefreq(const std::string& Value) {
    FDefaultChangefreq = Value;
    if (FFileOptions) FFileOptions->FDefaultOption.Changefreq = Value;
}

void TSitemapProject::SetSpecialSite(bool Value) {
    FSpecialSite = Value;
    if (!FFileOptions) return;
    // A previous history entry is always dropped, so turning the mode on twice still leaves
    // exactly one entry.
    FFileOptions->FHistoryOption.reset();
    // The entry built here uses priority "0.3" and frequency "yearly".
    if (Value) FFileOptions->FHistoryOption = std::make_unique<TFileOption>("", "0.3", "yearly", "", "");
}

void TSitemapProject::ApplyRunResult(const TRunResult& AResult) {
    FUrlCount = AResult.UrlCount;
    FSkippedLinkCount = AResult.SkippedLinkCount;
    // The counts are always taken, but the lists only from a finished run. For example, a
    // cancelled run with 120 URLs sets UrlCount to 120, leaves LastUrlCount as it was and empties
    // both lists.
    FLeftOutFiles = AResult.Finished ? AResult.LeftOut : std::vector<TLeftOutFile>();
    FUrlChanges = AResult.Finished ? AResult.Changes : TUrlChanges();
    if (AResult.Finished) FLastUrlCount = AResult.UrlCount;
}

TUserInterface& TSitemapProject::UserInterface() {
    // One silent interface is shared by every project that has none set.
    static TSilentUserInterface silent;
    return FUserInterface ? *FUserInterface : silent;
}

std::string TSitemapProject::RelativePath(const std::string& AFullPath) const {
    std::string base = WithTrailingSlash(FLocalPath);
    std::string relative = AFullPath;
    // The prefix test compares characters exactly, so letter case and the kind of slash must match
    // LocalPath.
    if (!base.empty() && AFullPath.compare(0, base.size(), base) == 0) {
        relative = AFullPath.substr(base.size());
    } else if (!base.empty()) {
        // A path outside LocalPath is expressed relative to it and may climb with "..". An empty
        // result keeps the full path.
        std::string up = PathText(PathOf(AFullPath).lexically_relative(PathOf(base)));
        if (!up.empty()) relative = up;
    }
    for (char& c : relative)
        if (c == '/') c = '\\';
    // A path equal to the folder itself, or one made only of backslashes, gives an empty string.
    size_t start = relative.find_first_not_of('\\');
    return start == std::string::npos ? std::string() : relative.substr(start);
}

} // namespace veldrin
