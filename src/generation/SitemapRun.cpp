// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/SitemapRun.h"

#include "base/Constants.h"
#include "base/Dates.h"
#include "base/Error.h"
#include "base/ErrorText.h"
#include "base/Files.h"
#include "base/Text.h"
#include "generation/CanonicalUrl.h"
#include "generation/FileCollection.h"
#include "generation/FileFilter.h"
#include "generation/LeftOutReport.h"
#include "generation/MissingUrlReport.h"
#include "generation/PageInspection.h"
#include "generation/PageInspectionPool.h"
#include "generation/ParallelFilter.h"
#include "generation/RedirectPattern.h"
#include "generation/SitemapParts.h"
#include "generation/SitemapTargets.h"
#include "generation/SitemapXml.h"
#include "generation/SpecialSite.h"
#include "generation/UrlCheck.h"
#include "generation/UrlEncoding.h"
#include "generation/memory/Lastmod.h"
#include "generation/memory/UrlChanges.h"
#include "generation/notice/RunNotices.h"
#include "project/SitemapProject.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>

namespace veldrin {
namespace {

TUrlChecker& CheckerOf(TUrlChecker* checker) { return checker ? *checker : DefaultUrlChecker(); }

// Files inspected ahead of their turn per URL test connection: enough to keep every connection busy while the run
// waits for the answer of the file whose turn it is.
constexpr size_t kUrlCheckLookahead = 8;
// While that answer is still out, more files go ahead, up to this many, so that one slow page does not hold up
// the checks behind it; a bound, so that memory stays small on any site.
constexpr size_t kUrlCheckMostAhead = 4096;
// ... and while they hold less than this (a page's title may be long).
constexpr size_t kUrlCheckMostAheadBytes = 16 << 20;

} // namespace

void CreateSiteMaps(TSitemapProject& AProject, const std::string& AXMLFileName, const std::string& AHTMLFileName) {
    TSitemapRun run(AProject, AXMLFileName, AHTMLFileName);
    try {
        run.Execute();
    } catch (...) {
        AProject.ApplyRunResult(run.Result());
        throw;
    }
    AProject.ApplyRunResult(run.Result());
}

TSitemapRun::TSitemapRun(TSitemapProject& AProject, std::string AXMLFileName, std::string AHTMLFileName,
                         const TSitemapLimits& ALimits)
    : FProject(AProject), FXMLFileName(std::move(AXMLFileName)), FHTMLFileName(std::move(AHTMLFileName)),
      FLimits(ALimits),
      FUrlCheck(CheckerOf(AProject.UrlChecker()), AProject.UrlCheckConnections(),
                [this](const std::string& info, int pos, int max) { Progress(info, pos, max); },
                [this] { CheckCancel(); }),
      FContext{AProject,
               AProject.UserInterface(),
               FUrlCheck,
               [this](const std::string& info, int pos, int max) { Progress(info, pos, max); },
               [this] { CheckCancel(); },
               FAllFiles},
      FResult{AProject.UrlCount(), false, 0, {}, {}} {}

TSitemapRun::~TSitemapRun() = default;

void TSitemapRun::Progress(const std::string& AInfo, int APos, int AMax) {
    if (const TSMPProgressNotifyEvent& handler = FProject.OnProgress()) handler(FProject, AInfo, APos, AMax);
}

void TSitemapRun::CheckCancel() const {
    if (FProject.CancelProgress()) throw Error(kUserAbortText);
}

void TSitemapRun::Execute() {
    try {
        ExecuteSteps();
    } catch (...) {
        try {
            Progress("", 0, 0);
        } catch (...) {
            // The run's own error is the one to report.
        }
        RethrowInGerman();
    }
    Progress("", 0, 0);
}

void TSitemapRun::ExecuteSteps() {
    if (FProject.CreateHTML() && !ValidateHtmlTemplate(FProject, FHTMLFileName, true)) FProject.SetCreateHTML(false);
    if (FProject.CreateHTML()) FHtmlEncoding = ReadHtmlEncoding(FHTMLFileName);

    CheckOutputTargets();   // before the walk, which a refused output would waste

    FResult.UrlCount = 0;
    FProject.SetCancelProgress(false);
    FToday = TodayText();
    if (FProject.SpecialSite())
        FLayout = std::make_unique<TSpecialSite>(FContext, FXMLFileName);
    else
        FLayout = std::make_unique<TSiteLayout>();

    CollectAndFilter();
    OpenMemory();

    FXmlLines = SitemapXmlHeaderLines();

    if (FProject.CreateXML()) ReserveXmlText();
    Progress("", 0, static_cast<int>(FKeptFiles.size()));
    const unsigned threads = TPageInspectionPool::ThreadsFor(FProject.InspectionThreads());
    if (threads > 1 && FKeptFiles.size() > 1)
        FInspection = std::make_unique<TPageInspectionPool>(*FSite, FKeptFiles, FProject.DateInHtmlUseMeta(), threads,
                                                            FMemory ? &FMemory->ForInspection() : nullptr);
    ProcessFiles();
    WriteAlternates();
    if (FMemory) FResult.Changes = FMemory->Changes();
    FInspection.reset();
    std::vector<std::string>().swap(FKeptFiles);  // not needed for writing; a large site's paths go now

    FHtml.Close();
    FXmlLines.emplace_back(SitemapXmlClosingLine);
    CheckCancel();
    FUrlCheck.FailWhenServerNeverAnswered();
    WriteOutputs();
}

void TSitemapRun::CollectAndFilter() {
    Progress("Erstelle Dateiliste...", -1, -1);
    FSite.emplace(FProject.LocalPath());
    std::vector<TSkippedLink> linksOut;
    // The walk takes each file's stamp where a memory compares it (an unchanged file need not be opened again)
    // or the empty-file rule needs the size: one fstatat relative to the open folder costs less than a stat of
    // the whole path later.
    const bool memory = !FProject.StatePath().empty();
    const bool stamps = memory || FProject.ExcludeEmptyFiles();
    std::vector<TFileStamp> walked;
    FResult.SkippedLinkCount =
        CollectFiles(*FSite, FProject.LocalPath(), FAllFiles, true, &linksOut, stamps ? &walked : nullptr);
    Progress(fmt::format("{} Dateien werden gefiltert...", FAllFiles.size()), -1, -1);
    // Masks compiled once; a malformed one fails where it is reached.
    const TFileFilter filter(FProject);
    const std::vector<char> verdicts = KeepFlags(
        FAllFiles.size(), TPageInspectionPool::ThreadsFor(FProject.InspectionThreads()),
        [&](size_t i) {
            return static_cast<char>(stamps ? filter.Verdict(FAllFiles[i], walked[i].Inode ? walked[i].Size : -1)
                                            : filter.Verdict(FAllFiles[i]));
        },
        [this] { CheckCancel(); });
    // The parts of a split sitemap are outputs, not pages; sitemap.xml and sitemap.html stay listed.
    const TOwnPartFiles ownParts(SitemapFiles());
    FKeptFiles.reserve(static_cast<size_t>(std::count(verdicts.begin(), verdicts.end(), 1)));
    if (memory) FKeptStamps.reserve(FKeptFiles.capacity());
    auto link = linksOut.begin();
    for (size_t i = 0; i <= FAllFiles.size(); ++i) {
        // The links out that the walk met before this file, where they would have passed the masks.
        for (; link != linksOut.end() && link->Position <= i; ++link)
            if (filter.PassesMasks(link->Path))
                LeaveOutWalked(FKeptFiles.size(), link->Path, TLeftOutReason::SymlinkOutside);
        if (i == FAllFiles.size()) break;
        const auto verdict = static_cast<TFilterVerdict>(verdicts[i]);
        if (verdict == TFilterVerdict::Empty)
            LeaveOutWalked(FKeptFiles.size(), FAllFiles[i], TLeftOutReason::Empty);
        else if (verdict == TFilterVerdict::Kept && !ownParts.Contains(FAllFiles[i])) {
            FKeptFiles.push_back(std::move(FAllFiles[i]));  // moved: each path is held once
            if (memory) FKeptStamps.push_back(walked[i]);
        }
    }
    Progress(fmt::format("{} gefilterte Dateien (von {} gesamt)", FKeptFiles.size(), FAllFiles.size()), -1, -1);
    std::vector<std::string>().swap(FAllFiles);
}

void TSitemapRun::OpenMemory() {
    if (!FProject.StatePath().empty()) {
        Progress("Lese das Änderungsgedächtnis...", -1, -1);
        // A memory that cannot be used leaves the run as one without a memory: the sitemaps come first.
        try {
            FMemory.emplace(FProject.StatePath());
            if (const std::string notice = FMemory->Notice(); !notice.empty()) FNotes.push_back(notice);
            FMemory->LookUp(FKeptFiles, FProject.LocalPath().size(), std::move(FKeptStamps));
        } catch (const Error& e) {
            FMemory.reset();
            FNotes.push_back("Ohne Änderungsgedächtnis: " + UserErrorText(e));
        }
    }
    if (FProject.GitDates()) {
        FGitDates = ReadGitDates(FProject.LocalPath(), [this] { CheckCancel(); });
        if (!FGitDates.Note.empty()) FNotes.push_back(FGitDates.Note);
    }
}

void TSitemapRun::LeaveOutWalked(size_t AKeptBefore, const std::string& AFullPath, TLeftOutReason AReason) {
    FWalkedLeftOut.push_back({AKeptBefore, {AFullPath, UrlOf(AFullPath), AReason, ""}});
}

void TSitemapRun::FlushWalkedBefore(size_t AIndex) {
    for (; FWalkedFlushed < FWalkedLeftOut.size() && FWalkedLeftOut[FWalkedFlushed].first <= AIndex; ++FWalkedFlushed)
        FResult.LeftOut.push_back(std::move(FWalkedLeftOut[FWalkedFlushed].second));
}

void TSitemapRun::LeaveOut(const TPreparedFile& AFile, TLeftOutReason AReason, std::string ADetail) {
    FResult.LeftOut.push_back({FKeptFiles[AFile.Index], AFile.Url, AReason, std::move(ADetail)});
}

std::vector<std::string> TSitemapRun::SitemapFiles() const {
    if (!FProject.SpecialSite()) return {FXMLFileName};
    const TSitemapTargets targets = SitemapTargetsIn(FolderOf(FXMLFileName));
    return {FXMLFileName, targets.ManualXml, targets.MenuXml};
}

namespace {

// A server that serves a/b.html as a/b looks for the name with ".html" added exactly as written, so only a final
// lower-case ".html" goes, and only where a name is left before it.
std::string WithoutHtmlExtension(const std::string& APath) {
    constexpr std::string_view extension = ".html";
    const size_t nameLength = APath.size() - (APath.rfind('/') + 1);
    if (nameLength <= extension.size() || !APath.ends_with(extension)) return APath;
    return APath.substr(0, APath.size() - extension.size());
}

} // namespace

std::string TSitemapRun::UrlPathOf(const std::string& APath) {
    std::string name = APath.substr(APath.rfind('/') + 1);
    if (!FIndexMask) FIndexMask.emplace(FProject.ServerDefaultFilename());
    if (FIndexMask->Matches(name)) return FolderOf(APath);
    return FProject.CleanUrls() ? WithoutHtmlExtension(APath) : APath;
}

std::string TSitemapRun::FolderOf(const std::string& APath) {
    size_t slash = APath.rfind('/');
    return slash == std::string::npos ? "" : APath.substr(0, slash + 1);
}

std::string TSitemapRun::SitePathOf(const std::string& AFullPath) const {
    const std::string& root = FProject.LocalPath();
    return AFullPath.compare(0, root.size(), root) == 0 ? AFullPath.substr(root.size())
                                                       : ReplaceAll(FProject.RelativePath(AFullPath), "\\", "/");
}

bool TSitemapRun::IsRewrittenByRun(const std::string& AFullPath) const {
    return (FProject.CreateHTML() && SameTextIgnoreCase(AFullPath, FHTMLFileName)) ||
           (FProject.CreateXML() && SameTextIgnoreCase(AFullPath, FXMLFileName));
}

// With the URL test on, files are inspected and their URLs sent ahead of their turn, so that the checks run in
// parallel; everything else (progress, cancel tests, output, errors) still follows the walk order.
void TSitemapRun::ProcessFiles() {
    const size_t connections = static_cast<size_t>(UrlCheckConnectionsOf(FProject.UrlCheckConnections()));
    const size_t ahead = FProject.CheckURL() ? kUrlCheckLookahead * connections : 1;
    const size_t most = FProject.CheckURL() ? std::max(ahead, kUrlCheckMostAhead) : 1;
    std::deque<TPreparedFile> prepared;
    size_t next = 0;
    size_t preparedBytes = 0;
    auto prepareNext = [&] {
        prepared.push_back(PrepareFile(next++));
        preparedBytes += prepared.back().Bytes();
    };
    while (next < FKeptFiles.size() || !prepared.empty()) {
        while (next < FKeptFiles.size() && prepared.size() < ahead) prepareNext();
        while (next < FKeptFiles.size() && prepared.size() < most && preparedBytes < kUrlCheckMostAheadBytes &&
               !AnswerReady(prepared.front())) {
            FUrlCheck.KeepReporting(prepared.front().Url);
            CheckCancel();
            prepareNext();
        }
        preparedBytes -= prepared.front().Bytes();
        ProcessFile(prepared.front());
        prepared.pop_front();
    }
    FlushWalkedBefore(FKeptFiles.size());
}

bool TSitemapRun::AnswerReady(const TPreparedFile& AFile) {
    return !AFile.Ticket || FUrlCheck.Ready(*AFile.Ticket);
}

TSitemapRun::TPreparedFile TSitemapRun::PrepareFile(size_t AIndex) {
    TPreparedFile file;
    file.Index = AIndex;
    try {
        file.Rel = FProject.RelativePath(FKeptFiles[AIndex]);
        file.Page = InspectFile(AIndex);
        DecideUrl(file);
        if (file.Page.LeadsOut) {
            file.LeftOut = TLeftOutReason::SymlinkOutside;
            return file;
        }
        file.LeftOut = PageReason(file.Page);
        if (!file.LeftOut) ApplyCanonical(file);
        if (!file.LeftOut) ApplyRobotsTxt(file);
        if (!file.LeftOut) TakeUrl(file);
        if (FProject.CheckURL() && !file.LeftOut) file.Ticket = FUrlCheck.Enqueue(file.Url);
    } catch (...) {
        file.Failure = std::current_exception();
    }
    return file;
}

void TSitemapRun::DecideUrl(TPreparedFile& AFile) {
    // The URL follows the names on disk: a backslash in a name is part of it, not a separator.
    AFile.SitePath = SitePathOf(FKeptFiles[AFile.Index]);
    AFile.UrlPath = UrlPathOf(AFile.SitePath);
    AFile.Url = FProject.DomainURL() + EncodeUrlPath(AFile.UrlPath);
}

std::string TSitemapRun::UrlOf(const std::string& AFullPath) {
    return FProject.DomainURL() + EncodeUrlPath(UrlPathOf(SitePathOf(AFullPath)));
}

// Feeds and redirect pages are no pages, whatever the project says about noindex ones.
std::optional<TLeftOutReason> TSitemapRun::PageReason(const TPageInfo& APage) const {
    if (APage.IsFeed) return TLeftOutReason::Feed;
    if (!APage.IsIndex && FProject.ExcludeNoIndexFiles()) return TLeftOutReason::NoIndex;
    if (APage.IsRedirectPage) return TLeftOutReason::RedirectPage;
    return std::nullopt;
}

// A page whose canonical link names another URL is left out; one that names its own index file, where the
// project would give its folder URL, is listed under that file's URL.
void TSitemapRun::ApplyCanonical(TPreparedFile& AFile) {
    if (AFile.Page.CanonicalHref.empty()) return;
    const bool asFolder = AFile.UrlPath.size() < AFile.SitePath.size() && AFile.UrlPath == FolderOf(AFile.SitePath);
    const std::string ownFileUrl = asFolder ? FProject.DomainURL() + EncodeUrlPath(AFile.SitePath) : "";
    const TCanonicalVerdict verdict =
        JudgeCanonical(AFile.Url, ownFileUrl, AFile.Page.CanonicalHref, FProject.DomainURL(),
                       [this](std::string_view AName) { return FIndexMask && FIndexMask->Matches(AName); });
    if (verdict.Kind == TCanonicalVerdict::EKind::LeaveOut) {
        AFile.LeftOut = TLeftOutReason::Canonical;
        AFile.Detail = verdict.Url;
    } else if (verdict.Kind == TCanonicalVerdict::EKind::ListAs) {
        AFile.UrlPath = AFile.SitePath;
        AFile.Url = verdict.Url;
    }
}

// A URL the site's robots.txt disallows is left out; the detail names the rule as "robots.txt:LINE: RULE".
void TSitemapRun::ApplyRobotsTxt(TPreparedFile& AFile) {
    if (!FRobots) FRobots.emplace(RobotsTxtOfSite(FProject.LocalPath(), FProject.DomainURL(), FProject.RobotsAgent()));
    const std::string& root = FProject.DomainURL();
    if (FRobots->Empty() || root.empty() || AFile.Url.compare(0, root.size(), root) != 0) return;
    // The project URL is the host root here: the URL's path begins with its last '/'.
    const std::optional<TRobotsRule> rule = FRobots->DisallowedBy(AFile.Url.substr(root.size() - 1));
    if (!rule) return;
    AFile.LeftOut = TLeftOutReason::RobotsTxt;
    AFile.Detail = fmt::format("robots.txt:{}: {}: {}", rule->Line, rule->Allow ? "Allow" : "Disallow", rule->Path);
}

// Two files of one URL (two index files of a folder): the first in walk order decides, also when the server
// does not know the URL.
void TSitemapRun::TakeUrl(TPreparedFile& AFile) {
    const auto [taken, isNew] = FTakenUrls.try_emplace(AFile.UrlPath, AFile.Index);
    if (isNew) return;
    AFile.LeftOut = TLeftOutReason::DuplicateUrl;
    AFile.Detail = SitePathOf(FKeptFiles[taken->second]);
}

void TSitemapRun::ProcessFile(TPreparedFile& AFile) {
    CheckCancel();
    if (AFile.Failure) std::rethrow_exception(AFile.Failure);
    FlushWalkedBefore(AFile.Index);
    const std::string& full = FKeptFiles[AFile.Index];
    const std::string& rel = AFile.Rel;
    const TPageInfo& page = AFile.Page;
    const std::string& sitePath = AFile.SitePath;
    const std::string& urlPath = AFile.UrlPath;
    const std::string& url = AFile.Url;
    const int position = static_cast<int>(AFile.Index) + 1;
    if (page.LeadsOut) ++FResult.SkippedLinkCount;
    const std::string lastmod = page.LeadsOut ? "" : LastmodOf(AFile);
    if (AFile.LeftOut) {
        if (!page.LeadsOut) Remember(AFile, lastmod, "");
        LeaveOut(AFile, *AFile.LeftOut, std::move(AFile.Detail));
        Progress("", position, -1);
        return;
    }

    const TFileOption& entry = FProject.FileOptions().Get(rel);
    std::string xmlDate = lastmod;
    std::string displayDate = FProject.DateInHtmlUseMeta() && !page.MetaDate.empty() ? page.MetaDate : lastmod;
    if (!entry.Lastmod.empty()) xmlDate = displayDate = entry.Lastmod;
    std::string title = entry.PageTitle.empty() ? page.Title : entry.PageTitle;
    if (FProject.CreateHTML() && SameTextIgnoreCase(full, FHTMLFileName)) xmlDate = displayDate = FToday;

    if (AFile.Ticket) {
        const TUrlCheckResult answer = FUrlCheck.Answer(*AFile.Ticket, url);
        // The sitemaps this run writes count as found even before they are uploaded.
        const bool ownOutput = IsRewrittenByRun(full);
        if (answer.Answer == TUrlAnswer::Missing && !ownOutput) {
            FUrlCheck.MissingUrls.push_back(url);
            Remember(AFile, lastmod, "");
            LeaveOut(AFile, TLeftOutReason::Missing, answer.Status > 0 ? std::to_string(answer.Status) : "");
            return;
        }
        if (answer.Answer == TUrlAnswer::Redirect && !ownOutput) {
            FUrlCheck.RedirectedUrls.emplace_back(url, answer.Location);
            Remember(AFile, lastmod, "");
            LeaveOut(AFile, TLeftOutReason::Redirect, answer.Location);
            return;
        }
        if (answer.Answer == TUrlAnswer::NoAnswer && !ownOutput) {
            FUrlCheck.UncheckedUrls.push_back(url);
            LeaveOut(AFile, TLeftOutReason::Unreachable, answer.Reason);
        }
    }

    ++FResult.UrlCount;
    // An output of this run is read before the run rewrites it: what it held then is no change to report.
    Remember(AFile, lastmod, IsRewrittenByRun(full) ? "" : url);
    const bool listedInHtml = FProject.CreateHTML() && !SameTextIgnoreCase(rel, SitemapHtmlFileName);
    const std::string dateText = listedInHtml ? HtmlDateText(displayDate, FProject.DateInHTML()) : "";
    if (listedInHtml) FHtml.EnterFolder(FolderOf(sitePath));
    const size_t xmlBefore = FXmlLines.Text().size();
    FLayout->AddFile({rel, urlPath, url, xmlDate, entry.Changefreq, entry.Priority, title, dateText},
                     {FProject.CreateXML() ? &FXmlLines : nullptr, listedInHtml ? &FHtml : nullptr});
    NoteAlternates(AFile, xmlBefore);
    Progress("", position, -1);
}

void TSitemapRun::NoteAlternates(const TPreparedFile& AFile, size_t AXmlBefore) {
    // Versions are named in sitemap.xml only: without it there is nothing to write or check.
    if (!FProject.CreateXML()) return;
    // The page's own entry is the first after AXmlBefore (the special-site layout may add more behind it).
    const size_t closing = FXmlLines.Text().find("\n  </url>\r\n", AXmlBefore);
    const std::optional<size_t> entryEnd = closing != std::string::npos ? std::optional(closing + 1) : std::nullopt;
    FHreflang.NoteListed(AFile.Index, AFile.Url, AFile.Page.Alternates, entryEnd);
}

void TSitemapRun::WriteAlternates() {
    std::vector<TLeftOutFile> rows = FHreflang.Finish(FXmlLines, [this](size_t AKept) { return FKeptFiles[AKept]; });
    FResult.LeftOut.insert(FResult.LeftOut.end(), std::make_move_iterator(rows.begin()),
                           std::make_move_iterator(rows.end()));
}

void TSitemapRun::ReserveXmlText() {
    // A url element is the URL and about 90 bytes of markup and date; each full path is longer than
    // its URL path by the local folder, which makes up for some percent-encoding.
    size_t bytes = FXmlLines.Text().size() + 16;
    for (const std::string& file : FKeptFiles) bytes += file.size() + FProject.DomainURL().size() + 90;
    FXmlLines.reserve(bytes);
}

TPageInfo TSitemapRun::InspectFile(size_t AIndex) {
    if (FInspection) return FInspection->Take(AIndex);
    return GetPageInfo(*FSite, FKeptFiles[AIndex], FProject.DateInHtmlUseMeta(), kPageReadChunkSize,
                       FMemory ? FMemory->ForInspection().For(AIndex) : TInspectionMemory{});
}

std::string TSitemapRun::LastmodOf(const TPreparedFile& AFile) const {
    std::optional<std::string> gitDate;
    if (const auto commit = FGitDates.Dates.find(AFile.SitePath); commit != FGitDates.Dates.end())
        gitDate = DayText(static_cast<std::time_t>(commit->second));
    const TPageInfo& page = AFile.Page;
    return ChooseLastmod(page.FileDate, gitDate, FMemory ? FMemory->RememberedDateAt(AFile.Index) : std::nullopt,
                         page.HasFingerprint ? std::optional(page.Fingerprint) : std::nullopt, FToday);
}

void TSitemapRun::Remember(const TPreparedFile& AFile, const std::string& ALastmod, std::string AUrl) {
    if (FMemory) FMemory->Record(AFile.Index, AFile.SitePath, AFile.Page, ALastmod, std::move(AUrl));
}

void TSitemapRun::CheckOutputTargets() const {
    if (FProject.CreateXML()) CheckWriteTarget(FXMLFileName);
    if (FProject.CreateHTML()) CheckWriteTarget(FHTMLFileName);
}

void TSitemapRun::WriteOutputs() {
    TUserInterface& ui = FContext.Ui;
    // A cancel is taken before each output and just before each file replaces its old version: the front end
    // is asked (its progress handler takes a cancel), and a file being written is abandoned whole.
    const auto checkCancel = [this] {
        Progress("", -1, -1);
        CheckCancel();
    };
    const TCommitGuard guard(checkCancel);
    // An output that would be refused is refused before any is written (again: the site may have changed).
    CheckOutputTargets();
    if (FProject.CreateXML()) {
        checkCancel();
        const std::string folderUrl = FProject.DomainURL() + EncodeUrlPath(FolderOf(SitePathOf(FXMLFileName)));
        SaveSitemapXml(FXMLFileName, FXmlLines, folderUrl, FLimits, &ui);
        FLayout->SaveXml();
    }
    if (FProject.CreateHTML()) {
        checkCancel();
        WriteHtmlPageList(ui, FHTMLFileName, FHtml.Lines(), FHtmlEncoding);
    }
    if (!FUrlCheck.MissingUrls.empty() || !FUrlCheck.UncheckedUrls.empty() || !FUrlCheck.RedirectedUrls.empty()) {
        checkCancel();
        ReportMissingUrls(ui, FUrlCheck.MissingUrls, FUrlCheck.UncheckedUrls, FUrlCheck.RedirectedUrls);
    }
    FResult.UrlCount += FLayout->ExtraUrlCount();
    AfterOutputs();
    ui.ShowMessage(ClosingMessage(), TMsgDlgType::mtInformation);
    FResult.Finished = true;
}

void TSitemapRun::AfterOutputs() {
    const std::string sitemapUrl = FProject.DomainURL() + EncodeUrlPath(SitePathOf(FXMLFileName));
    for (std::string& line : SendRunNotices(FProject, sitemapUrl, FResult.Changes, FMemory ? &*FMemory : nullptr))
        FNotes.push_back(std::move(line));
    if (!FMemory) return;
    try {
        FMemory->Save();
    } catch (const std::exception& e) {
        FNotes.push_back("Das Änderungsgedächtnis wurde nicht gespeichert: " + UserErrorText(e));
    }
}

std::string TSitemapRun::ClosingMessage() const {
    std::string text = fmt::format("{} URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: {} URL.", FResult.UrlCount,
                                   FProject.LastUrlCount());
    if (const std::string line = FLayout->ClosingLine(); !line.empty()) text += "\r\n" + line;
    if (const std::string line = LeftOutSummary(FResult.LeftOut); !line.empty()) text += "\r\n" + line;
    if (const std::string line = HreflangSummary(FResult.LeftOut); !line.empty()) text += "\r\n" + line;
    if (const std::string hint = RedirectPatternHint(FUrlCheck.CheckedCount(), FUrlCheck.RedirectedUrls); !hint.empty())
        text += "\r\n" + hint;
    if (const std::string line = UrlChangesSummary(FResult.Changes); !line.empty()) text += "\r\n" + line;
    for (const std::string& line : FNotes) text += "\r\n" + line;
    return text;
}

} // namespace veldrin
