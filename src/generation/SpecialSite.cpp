#include "generation/SpecialSite.h"

#include "base/Constants.h"
#include "base/Files.h"
#include "base/Text.h"
#include "generation/FileCollection.h"
#include "generation/HtmlSitemap.h"
#include "generation/IniFile.h"
#include "generation/PageInspection.h"
#include "generation/SitemapTargets.h"
#include "generation/SitemapXml.h"
#include "generation/UrlCheck.h"
#include "generation/UrlEncoding.h"
#include "project/SitemapProject.h"

#include <fmt/format.h>

#include <filesystem>

namespace veldrin {
namespace {

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }
std::string StemOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

std::string WithSlashes(const std::string& text) { return ReplaceAll(text, "\\", "/"); }
std::string WithBackslashes(const std::string& text) { return ReplaceAll(text, "/", "\\"); }

// Only *.ini files (exact letter case) that are not drafts, deleted or under construction take part.
bool TakesPart(const std::string& AFileName) {
    std::string name = FileNameOf(AFileName);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.substr(dot) != ".ini") return false;
    for (const char* prefix : {"_", "del-", "baustelle-"})
        if (StartsWithIgnoreCase(name, prefix)) return false;
    return true;
}

std::string LinkLine(const std::string& AHref, const std::string& AText, const std::string& ADateText) {
    return "<a href=\"" + AHref + "\">" + AText + "</a>" + ADateText + "<br />";
}

} // namespace

TSpecialSite::TSpecialSite(TRunContext& AContext, const std::string& AXMLFileName) : FContext(AContext) {
    const TSitemapTargets targets =
        SitemapTargetsIn(WithTrailingSlash(std::filesystem::path(AXMLFileName).parent_path().string()));
    FManualFileName = targets.ManualXml;
    FMenuFileName = targets.MenuXml;
}

void TSpecialSite::AddHeaders(const std::vector<std::string>& AHeaderLines) {
    FManualLines = AHeaderLines;
    FMenuLines = AHeaderLines;
}

std::vector<std::string>& TSpecialSite::TargetList(const std::string& ARelativePath,
                                                   std::vector<std::string>& AMainList) {
    if (StartsWithIgnoreCase(ARelativePath, std::string(SpecialSiteManualFolder) + "\\")) return FManualLines;
    if (ARelativePath == SpecialSiteMenuPage) return FMenuLines;
    return AMainList;
}

void TSpecialSite::CollectIniPages(const std::string& AFolder, const std::string& APageURL) {
    TSitemapProject& project = FContext.Project;
    std::vector<std::string>& files = FContext.AllFiles;
    files.clear();
    FContext.Progress("Erstelle Dateiliste für \"" + AFolder + "\"...", -1, -1);
    CollectFiles(project.LocalPath() + WithSlashes(AFolder), files, false);
    FContext.Progress(fmt::format("{} INI-Dateien werden gefiltert...", files.size()), -1, -1);
    for (size_t i = files.size(); i-- > 0;) {
        FContext.CheckCancel();
        if (!TakesPart(files[i])) {
            files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!project.CheckURL()) continue;
        std::string iniUrl =
            project.DomainURL() + EncodeUrlPath(WithSlashes(AFolder) + LowerUnicode(FileNameOf(files[i])));
        FContext.Progress("prüfe INI-URL : " + iniUrl, -1, -1);
        if (!FContext.Checker.UrlExists(iniUrl, false)) {
            FContext.MissingUrls.push_back(APageURL);
            files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
        }
        FContext.Progress("", -1, -1);
    }
    FContext.Progress("Verarbeite \"" + AFolder + "\"-Parameter...", -1, -1);
}

void TSpecialSite::AddXmlSubPages(const std::string& ARelativePath, const std::string& AURL,
                                  const std::string& AXmlDate, std::vector<std::string>& ATarget) {
    if (ARelativePath == SpecialSiteMenuPage) {
        CollectIniPages(SpecialSiteMenuDataFolder, AURL);
        const std::string base = AURL + "?" + SpecialSitePageQueryKey + "=";
        AddUrlEntry(base + "Sitemap", AXmlDate, "", "", ATarget);
        for (const auto& file : FContext.AllFiles) {
            TIniFile ini(file);
            std::string name = ini.ReadString("control", "name");
            if (name.empty()) {
                FContext.Ui.ShowMessage(file + "\r\n[control]-name ist leer.", TMsgDlgType::mtWarning);
                name = StemOf(file);
            }
            ++FMenuCount;
            AddUrlEntry(base + EncodeUrlQueryValue(name), GetFileDateText(file, "yyyy-mm-dd"),
                        ini.ReadString("sitemap", "changefreq"), ini.ReadString("sitemap", "priority"), ATarget);
        }
    } else if (ARelativePath == SpecialSiteGlossaryPage) {
        CollectIniPages(SpecialSiteGlossaryDataFolder, AURL);
        const std::string base = AURL + "?" + SpecialSiteSectorQueryKey + "=";
        for (const auto& file : FContext.AllFiles) {
            ++FGlossaryCount;
            AddUrlEntry(base + EncodeUrlQueryValue(LowerUnicode(StemOf(file))), GetFileDateText(file, "yyyy-mm-dd"), "",
                        "0.7", ATarget);
        }
    }
}

bool TSpecialSite::AddHtmlLines(const std::string& ARelativePath, const std::string& AUrlPath, const std::string&,
                                const std::string& ADateText) {
    if (ARelativePath != SpecialSiteMenuPage) return false;
    const std::string href = HtmlLinkTarget(AUrlPath);
    THtmlPageList& html = FContext.Html;
    html.AddRawLine(LinkLine(href, SpecialSiteMenuLinkText, ADateText));
    html.AddRawLine("&nbsp; &nbsp; Siehe auch <a href=\"" + href + "?" + SpecialSitePageQueryKey +
                    "=Sitemap\">Sitemap der Rechercheseite</a><br />");
    return true;
}

void TSpecialSite::AfterHtmlLink(const std::string& ARelativePath, const std::string& AUrlPath,
                                 const std::string& AURL) {
    if (ARelativePath != SpecialSiteGlossaryPage) return;
    TSitemapProject& project = FContext.Project;
    CollectIniPages(SpecialSiteGlossaryDataFolder, AURL);
    const std::string page = AUrlPath.empty() ? "./" : AUrlPath;
    for (const auto& file : FContext.AllFiles) {
        if (!project.CreateXML()) ++FGlossaryCount;
        const std::string key = LowerUnicode(StemOf(file));
        const std::string subPage = page + "?" + SpecialSiteSectorQueryKey + "=" + key;
        std::string title = project.FileOptions().Get(WithBackslashes(subPage)).PageTitle;
        if (title.empty()) title = key;
        std::string dateText = project.DateInHTML() ? " (" + GetFileDateText(file, "dd.mm.yyyy") + ")" : "";
        FContext.Html.AddRawLine(LinkLine(HtmlLinkTarget(AUrlPath) + "?" + SpecialSiteSectorQueryKey + "=" +
                                              XmlEscape(EncodeUrlQueryValue(key)),
                                          title, dateText));
    }
}

void TSpecialSite::Save() {
    FManualLines.emplace_back(SitemapXmlClosingLine);
    SaveSitemapXml(FManualFileName, FManualLines);
    FMenuLines.emplace_back(SitemapXmlClosingLine);
    SaveSitemapXml(FMenuFileName, FMenuLines);
}

std::string TSpecialSite::ClosingLine() const {
    return fmt::format("Davon {} für {}", FMenuCount, FileNameOf(WithSlashes(SpecialSiteMenuPage)));
}

} // namespace veldrin
