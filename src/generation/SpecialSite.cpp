// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/SpecialSite.h"

#include "base/Constants.h"
#include "base/Dates.h"
#include "base/Files.h"
#include "base/SiteFolder.h"
#include "base/Text.h"
#include "generation/FileCollection.h"
#include "generation/HtmlPageList.h"
#include "generation/HtmlSitemap.h"
#include "generation/IniFile.h"
#include "generation/PageInspection.h"
#include "generation/SitemapTargets.h"
#include "generation/SitemapXml.h"
#include "generation/RunUrlCheck.h"
#include "generation/UrlEncoding.h"
#include "project/SitemapProject.h"

#include <fmt/format.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace veldrin {
namespace {

std::string FileNameOf(const std::string& path) { return PathText(PathOf(path).filename()); }
std::string StemOf(const std::string& path) { return PathText(PathOf(path).stem()); }

// Relative paths of the site use backslashes, as TargetList's manual-folder test shows; these two
// helpers convert them for local paths and URLs (slashes) and back again for file-option keys
// (backslashes).
std::string WithSlashes(const std::string& text) { return ReplaceAll(text, "\\", "/"); }
std::string WithBackslashes(const std::string& text) { return ReplaceAll(text, "/", "\\"); }

// Only *.ini files (exact letter case) that are not drafts, deleted or under construction take part.
bool TakesPart(const std::string& AFileName) {
    std::string name = FileNameOf(AFileName);
    size_t dot = name.rfind('.');
    // The extension is compared exactly, so "Seite.INI" and a name without a dot are both left
    // out, while "seite.ini" passes.
    if (dot == std::string::npos || name.substr(dot) != ".ini") return false;
    // The prefixes are compared ignoring letter case, so "Del-alt.ini" is left out just like
    // "del-alt.ini".
    for (const char* prefix : {"_", "del-", "baustelle-"})
        if (StartsWithIgnoreCase(name, prefix)) return false;
    return true;
}

// The date of a data file, read from the file as opened inside the site; empty when it is gone or now
// leads out of the site, so that no other file's date is ever shown.
std::string DataFileDate(const TSiteFolder& ASite, const std::string& AFileName, const std::string& AFormat) {
    // O_PATH only resolves the file inside the site folder without reading it; the date comes from
    // that same handle, so it always belongs to the file that was checked.
    const TFileHandle file(ASite.OpenFullPath(AFileName, O_PATH));
    struct stat st {};
    if (!file.IsOpen() || !FileStatus(file.Get(), st)) return "";
    return FormatDate(st.st_mtime, AFormat);
}

bool LeadsOut(const TSiteFolder& ASite, const std::string& AFileName) {
    // Only an open that fails with EXDEV counts as leading out; a file that cannot be opened for
    // another reason is kept and later simply gets an empty date.
    return !TFileHandle(ASite.OpenFullPath(AFileName, O_PATH)).IsOpen() && errno == EXDEV;
}

// Nothing is escaped here: callers pass an href and text that are already fit for markup.
std::string LinkLine(const std::string& AHref, const std::string& AText, const std::string& ADateText) {
    return "<a href=\"" + AHref + "\">" + AText + "</a>" + ADateText + "<br />";
}

} // namespace

// Both extra sitemaps live in the folder of the main XML file. Each starts with the shared header
// lines and gets its closing line only in SaveXml.
TSpecialSite::TSpecialSite(TRunContext& AContext, const std::string& AXMLFileName) : FContext(AContext) {
    const TSitemapTargets targets =
        SitemapTargetsIn(WithTrailingSlash(PathText(PathOf(AXMLFileName).parent_path())));
    FManualFileName = targets.ManualXml;
    FMenuFileName = targets.MenuXml;
    FManualLines = FMenuLines = SitemapXmlHeaderLines();
}

TSpecialSite::~TSpecialSite() = default;

// The base layout is called once per output, with the other output null, so the XML entry can go
// to a list of its own. For HTML, the menu page is replaced entirely by its own lines.
void TSpecialSite::AddFile(const TFileEntry& AFile, const TEntryOutputs& AOutputs) {
    if (AOutputs.Xml) {
        TLineList& target = TargetList(AFile.RelativePath, *AOutputs.Xml);
        TSiteLayout::AddFile(AFile, {&target, nullptr});
        AddXmlSubPages(AFile, target);
    }
    if (!AOutputs.Html) return;
    if (AFile.RelativePath == SpecialSiteMenuPage) {
        AddMenuHtmlLines(AFile, *AOutputs.Html);
        return;
    }
    TSiteLayout::AddFile(AFile, {nullptr, AOutputs.Html});
    if (AFile.RelativePath == SpecialSiteGlossaryPage) AddGlossaryHtmlLines(AFile, *AOutputs.Html);
}

// A path under the manual folder is matched case-insensitively with a trailing backslash, so
// "<manual folder>\\a.html" goes to the manual sitemap. The menu page goes to the menu sitemap,
// and every other page to the caller's list.
TLineList& TSpecialSite::TargetList(const std::string& ARelativePath, TLineList& AMainList) {
    if (StartsWithIgnoreCase(ARelativePath, std::string(SpecialSiteManualFolder) + "\\")) return FManualLines;
    if (ARelativePath == SpecialSiteMenuPage) return FMenuLines;
    return AMainList;
}

void TSpecialSite::CollectIniPages(const std::string& AFolder, const std::string& APageURL) {
    TSitemapProject& project = FContext.Project;
    std::vector<std::string>& files = FContext.AllFiles;
    // AllFiles is shared run state. It is refilled on every call, and callers read it right after,
    // before the next call replaces it.
    files.clear();
    FContext.Progress("Erstelle Dateiliste für \"" + AFolder + "\"...", -1, -1);
    CollectFiles(project.LocalPath() + WithSlashes(AFolder), files, false, project.LocalPath());
    FContext.Progress(fmt::format("{} INI-Dateien werden gefiltert...", files.size()), -1, -1);
    // The loop runs backwards, so erasing entry i never shifts an entry that has not been visited
    // yet.
    for (size_t i = files.size(); i-- > 0;) {
        FContext.CheckCancel();
        // A data file that now leads out of the site is skipped like a link out: nothing of it is read.
        if (!TakesPart(files[i]) || LeadsOut(Site(), files[i])) {
            files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Without URL checking, every file that passes the filters stays in the list.
        if (!project.CheckURL()) continue;
        std::string iniUrl =
            project.DomainURL() + EncodeUrlPath(WithSlashes(AFolder) + LowerUnicode(FileNameOf(files[i])));
        TRunUrlCheck& check = FContext.UrlCheck;
        const TUrlCheckResult result = check.Answer(check.Enqueue(iniUrl), iniUrl, "prüfe INI-URL : ");
        const TUrlAnswer answer = result.Answer;
        // A data file the server redirects is not there as asked: its page goes, the redirect is reported.
        if (answer == TUrlAnswer::Missing || answer == TUrlAnswer::Redirect) {
            if (answer == TUrlAnswer::Redirect)
                check.RedirectedUrls.emplace_back(iniUrl, result.Location);
            else
                check.MissingUrls.push_back(APageURL);
            files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (answer == TUrlAnswer::NoAnswer) {
            check.UncheckedUrls.push_back(iniUrl);
        }
    }
    FContext.Progress("Verarbeite \"" + AFolder + "\"-Parameter...", -1, -1);
}

void TSpecialSite::AddXmlSubPages(const TFileEntry& AFile, TLineList& ATarget) {
    if (AFile.RelativePath == SpecialSiteMenuPage) {
        // The menu sitemap gets one "Sitemap" sub-page, then one entry per data file. The name
        // comes from [control] name and falls back to the file stem with a warning.
        CollectIniPages(SpecialSiteMenuDataFolder, AFile.Url);
        const std::string base = AFile.Url + "?" + SpecialSitePageQueryKey + "=";
        AddUrlEntry(base + "Sitemap", AFile.XmlDate, "", "", ATarget);
        for (const auto& file : FContext.AllFiles) {
            TIniFile ini(file, Site());
            std::string name = ini.ReadString("control", "name");
            if (name.empty()) {
                FContext.Ui.ShowMessage(file + "\r\n[control]-name ist leer.", TMsgDlgType::mtWarning);
                name = StemOf(file);
            }
            // Only data-file entries are counted; the fixed Sitemap entry is not.
            ++FMenuCount;
            AddUrlEntry(base + EncodeUrlQueryValue(name), DataFileDate(Site(), file, "yyyy-mm-dd"),
                        ini.ReadString("sitemap", "changefreq"), ini.ReadString("sitemap", "priority"), ATarget);
        }
    } else if (AFile.RelativePath == SpecialSiteGlossaryPage) {
        CollectIniPages(SpecialSiteGlossaryDataFolder, AFile.Url);
        const std::string base = AFile.Url + "?" + SpecialSiteSectorQueryKey + "=";
        for (const auto& file : FContext.AllFiles) {
            ++FGlossaryCount;
            // Glossary sub-pages use the lower-cased stem as the query value, get a fixed priority
            // of 0.7 and have no change frequency.
            AddUrlEntry(base + EncodeUrlQueryValue(LowerUnicode(StemOf(file))), DataFileDate(Site(), file, "yyyy-mm-dd"),
                        "", "0.7", ATarget);
        }
    }
}

// The menu page stands for the whole research area: its own link text and a link to the area's sitemap.
void TSpecialSite::AddMenuHtmlLines(const TFileEntry& AFile, THtmlPageList& AHtml) {
    const std::string href = HtmlLinkTarget(AFile.UrlPath);
    AHtml.AddRawLine(LinkLine(href, SpecialSiteMenuLinkText, AFile.HtmlDateText));
    AHtml.AddRawLine("&nbsp; &nbsp; Siehe auch <a href=\"" + href + "?" + SpecialSitePageQueryKey +
                     "=Sitemap\">Sitemap der Rechercheseite</a><br />");
}

void TSpecialSite::AddGlossaryHtmlLines(const TFileEntry& AFile, THtmlPageList& AHtml) {
    TSitemapProject& project = FContext.Project;
    // The data files are collected again here, because AllFiles may hold another folder's list by
    // now.
    CollectIniPages(SpecialSiteGlossaryDataFolder, AFile.Url);
    // An empty UrlPath, meaning the site root, becomes "./", so the file-option key is never just
    // "?…".
    const std::string page = AFile.UrlPath.empty() ? "./" : AFile.UrlPath;
    for (const auto& file : FContext.AllFiles) {
        // When XML is created, AddXmlSubPages has already counted these files, so they are counted
        // here only in an HTML-only run.
        if (!project.CreateXML()) ++FGlossaryCount;
        const std::string key = LowerUnicode(StemOf(file));
        const std::string subPage = page + "?" + SpecialSiteSectorQueryKey + "=" + key;
        // Page options are stored under backslash paths, so "./?<key>=faq" is looked up as
        // ".\\?<key>=faq".
        std::string title = project.FileOptions().Get(WithBackslashes(subPage)).PageTitle;
        // A name on disk is text, not markup: "R&D <neu>" must not break the page.
        if (title.empty()) title = XmlEscape(key);
        const std::string date = project.DateInHTML() ? DataFileDate(Site(), file, "dd.mm.yyyy") : "";
        const std::string dateText = date.empty() ? "" : " (" + date + ")";
        // The key is URL-encoded first and then escaped for the attribute, so an "&" from the
        // encoding cannot start an entity.
        AHtml.AddRawLine(LinkLine(HtmlLinkTarget(AFile.UrlPath) + "?" + SpecialSiteSectorQueryKey + "=" +
                                      XmlEscape(EncodeUrlQueryValue(key)),
                                  title, dateText));
    }
}

const TSiteFolder& TSpecialSite::Site() {
    // The site folder is opened on first use and then held for every later data-file lookup.
    if (!FSite) FSite = std::make_unique<TSiteFolder>(FContext.Project.LocalPath());
    return *FSite;
}

void TSpecialSite::SaveXml() {
    // Each call appends a closing line, so the XML is complete only if SaveXml runs once, after
    // all AddFile calls.
    FManualLines.emplace_back(SitemapXmlClosingLine);
    SaveSitemapXml(FManualFileName, FManualLines, FContext.Project.DomainURL(), {}, &FContext.Ui);
    FMenuLines.emplace_back(SitemapXmlClosingLine);
    SaveSitemapXml(FMenuFileName, FMenuLines, FContext.Project.DomainURL(), {}, &FContext.Ui);
}

std::string TSpecialSite::ClosingLine() const {
    // Only the menu sub-pages are reported here, under the menu page's bare file name.
    return fmt::format("Davon {} für {}", FMenuCount, FileNameOf(WithSlashes(SpecialSiteMenuPage)));
}

} // namespace veldrin
