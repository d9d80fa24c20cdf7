// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One generation run: lists, filters, inspects and maps the files of a project and writes its sitemaps.
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/LineList.h"
#include "base/Mask.h"
#include "base/SiteFolder.h"
#include "generation/HreflangSitemap.h"
#include "generation/HtmlSitemap.h"
#include "generation/PageInspection.h"
#include "generation/RunContext.h"
#include "generation/RobotsTxt.h"
#include "generation/RunUrlCheck.h"
#include "generation/SiteLayout.h"
#include "generation/SitemapXml.h"
#include "generation/memory/GitDates.h"
#include "generation/memory/RunMemory.h"
#include "project/LeftOutReason.h"
#include "project/SitemapProject.h"

namespace veldrin {

class TPageInspectionPool;

class TSitemapRun {
public:
    // ALimits: what one sitemap file may hold (tests pass smaller ones).
    TSitemapRun(TSitemapProject& AProject, std::string AXMLFileName, std::string AHTMLFileName,
                const TSitemapLimits& ALimits = {});
    ~TSitemapRun();
    TSitemapRun(const TSitemapRun&) = delete;
    TSitemapRun& operator=(const TSitemapRun&) = delete;

    // Raises what ended the run early; Result() holds what was counted until then.
    void Execute();
    const TRunResult& Result() const { return FResult; }

private:
    // A kept file inspected and mapped ahead of its turn, its URL check already under way.
    struct TPreparedFile {
        size_t Index = 0;
        std::string Rel;
        TPageInfo Page;
        std::string SitePath, UrlPath, Url;
        std::optional<TLeftOutReason> LeftOut;  // why it is not listed, decided before its URL check
        std::string Detail;                     // ... and the reason's detail
        std::optional<size_t> Ticket;
        std::exception_ptr Failure;   // raised when the file's turn comes, so errors keep the walk order
        size_t Bytes() const {
            size_t bytes = sizeof(*this) + Rel.size() + Page.Title.size() + Page.FileDate.size() +
                           Page.DisplayDate.size() + SitePath.size() + UrlPath.size() + Url.size() + Detail.size();
            for (const THreflangLink& link : Page.Alternates)
                bytes += sizeof(link) + link.Hreflang.size() + link.Href.size();
            return bytes;
        }
    };

    void ExecuteSteps();
    void Progress(const std::string& AInfo, int APos, int AMax);
    void CheckCancel() const;
    void CollectAndFilter();
    std::vector<std::string> SitemapFiles() const;
    void ProcessFiles();
    TPreparedFile PrepareFile(size_t AIndex);
    // Where a page's URL is decided; the reasons that judge a page by its URL follow it.
    void DecideUrl(TPreparedFile& AFile);
    std::optional<TLeftOutReason> PageReason(const TPageInfo& APage) const;
    void ApplyCanonical(TPreparedFile& AFile);
    void ApplyRobotsTxt(TPreparedFile& AFile);
    void TakeUrl(TPreparedFile& AFile);
    // Keeps the reason of a file of the walk; AKeptBefore: the kept files before it.
    void LeaveOutWalked(size_t AKeptBefore, const std::string& AFullPath, TLeftOutReason AReason);
    void LeaveOut(const TPreparedFile& AFile, TLeftOutReason AReason, std::string ADetail);
    // Moves the walk's reasons that come before the kept file AIndex into the result, keeping the walk order.
    void FlushWalkedBefore(size_t AIndex);
    bool AnswerReady(const TPreparedFile& AFile);
    void ProcessFile(TPreparedFile& AFile);
    // Notes a listed page's language versions; AXmlBefore: the size of the main sitemap text before its entry.
    void NoteAlternates(const TPreparedFile& AFile, size_t AXmlBefore);
    // Puts the language versions into the entries once every listed URL is known, and reports what is wrong.
    void WriteAlternates();
    TPageInfo InspectFile(size_t AIndex);
    // The memory of earlier runs and the dates of the site's git history, where the project uses them.
    void OpenMemory();
    // The date below a date set by hand (generation/memory/Lastmod.h).
    std::string LastmodOf(const TPreparedFile& AFile) const;
    void Remember(const TPreparedFile& AFile, const std::string& ALastmod, std::string AUrl);
    // After the outputs: the memory is written and the notices are sent; what went wrong becomes a line of
    // the closing message, as the outputs are written by then.
    void AfterOutputs();
    void ReserveXmlText();
    // Raises the error of an output path that a write would refuse.
    void CheckOutputTargets() const;
    void WriteOutputs();
    // APath: below the local folder with '/' between names (SitePathOf).
    std::string UrlPathOf(const std::string& APath);
    std::string UrlOf(const std::string& AFullPath);
    static std::string FolderOf(const std::string& APath);
    std::string SitePathOf(const std::string& AFullPath) const;
    bool IsRewrittenByRun(const std::string& AFullPath) const;
    std::string ClosingMessage() const;

    TSitemapProject& FProject;
    std::string FXMLFileName, FHTMLFileName;
    TSitemapLimits FLimits;
    THtmlEncoding FHtmlEncoding = THtmlEncoding::Ascii;
    std::vector<std::string> FAllFiles, FKeptFiles;
    std::vector<TFileStamp> FKeptStamps;  // with a memory: the stamps the walk took of FKeptFiles
    TLineList FXmlLines;
    THtmlPageList FHtml;
    TRunUrlCheck FUrlCheck;
    TRunContext FContext;
    std::unique_ptr<TSiteLayout> FLayout;  // how each file goes into the outputs
    std::optional<TMask> FIndexMask;
    THreflangSitemap FHreflang{[this](std::string_view AName) { return FIndexMask && FIndexMask->Matches(AName); }};
    std::unordered_map<std::string, size_t> FTakenUrls;  // URL paths that have an entry, and their kept file
    // Left out by the filter or the walk (empty files, links out), with the number of kept files before each.
    std::vector<std::pair<size_t, TLeftOutFile>> FWalkedLeftOut;
    size_t FWalkedFlushed = 0;
    std::string FToday;
    TRunResult FResult;
    std::optional<TSiteFolder> FSite;  // the local folder, held open while the run reads it
    std::optional<TRobotsTxt> FRobots;  // the site's robots.txt, read when the first URL is known
    std::optional<TRunMemory> FMemory;  // what the last run left; none when the project keeps no memory
    TGitDates FGitDates;
    std::vector<std::string> FNotes;    // further lines of the closing message
    std::unique_ptr<TPageInspectionPool> FInspection;  // reads FKeptFiles ahead; declared after it
};

// Runs the project: writes its sitemaps to AXMLFileName and AHTMLFileName (full paths) and hands the result to
// the project, also when the run raises.
void CreateSiteMaps(TSitemapProject& AProject, const std::string& AXMLFileName, const std::string& AHTMLFileName);

} // namespace veldrin
