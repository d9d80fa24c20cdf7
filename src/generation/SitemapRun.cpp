#include "generation/SitemapRun.h"

#include "base/Constants.h"
#include "base/Dates.h"
#include "base/Error.h"
#include "base/Text.h"
#include "generation/FileCollection.h"
#include "generation/FileFilter.h"
#include "generation/MissingUrlReport.h"
#include "generation/PageInspection.h"
#include "generation/SitemapXml.h"
#include "generation/SpecialSite.h"
#include "generation/UrlCheck.h"
#include "generation/UrlEncoding.h"
#include "project/SitemapProject.h"

#include <fmt/format.h>

namespace veldrin {
namespace {

TUrlChecker& CheckerOf(TUrlChecker* checker) { return checker ? *checker : DefaultUrlChecker(); }

} // namespace

void TSitemapProject::CreateSiteMaps(const std::string& AXMLFileName, const std::string& AHTMLFileName) {
    TSitemapRun run(*this, AXMLFileName, AHTMLFileName);
    try {
        run.Execute();
    } catch (...) {
        ApplyRunResult(run.Result());
        throw;
    }
    ApplyRunResult(run.Result());
}

TSitemapRun::TSitemapRun(TSitemapProject& AProject, std::string AXMLFileName, std::string AHTMLFileName)
    : FProject(AProject), FXMLFileName(std::move(AXMLFileName)), FHTMLFileName(std::move(AHTMLFileName)),
      FContext{AProject,
               AProject.UserInterface(),
               CheckerOf(AProject.UrlChecker()),
               [this](const std::string& info, int pos, int max) { Progress(info, pos, max); },
               [this] { CheckCancel(); },
               FAllFiles,
               FMissingUrls,
               FHtml},
      FResult{AProject.UrlCount(), false} {}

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
        throw;
    }
    Progress("", 0, 0);
}

void TSitemapRun::ExecuteSteps() {
    if (FProject.CreateHTML() && !FProject.ValidateHtmlTemplate(FHTMLFileName, true)) FProject.SetCreateHTML(false);
    if (FProject.CreateHTML()) FHtmlEncoding = ReadHtmlEncoding(FHTMLFileName);

    FResult.UrlCount = 0;
    FProject.SetCancelProgress(false);
    FToday = TodayText();
    if (FProject.SpecialSite()) FSpecial = std::make_unique<TSpecialSite>(FContext, FXMLFileName);

    CollectAndFilter();

    FXmlLines = SitemapXmlHeaderLines();
    if (FSpecial && FProject.CreateXML()) FSpecial->AddHeaders(FXmlLines);

    Progress("", 0, static_cast<int>(FKeptFiles.size()));
    for (size_t i = 0; i < FKeptFiles.size(); ++i) ProcessFile(i);

    FHtml.Close();
    FXmlLines.emplace_back(SitemapXmlClosingLine);
    CheckCancel();
    WriteOutputs();
}

void TSitemapRun::CollectAndFilter() {
    Progress("Erstelle Dateiliste...", -1, -1);
    CollectFiles(FProject.LocalPath(), FAllFiles, true);
    Progress(fmt::format("{} Dateien werden gefiltert...", FAllFiles.size()), -1, -1);
    std::optional<TFileFilter> filter;
    for (const auto& file : FAllFiles) {
        CheckCancel();
        if (!filter) filter.emplace(FProject);  // a malformed mask fails here, during filtering
        if (filter->Includes(file)) FKeptFiles.push_back(file);
    }
    Progress(fmt::format("{} gefilterte Dateien (von {} gesamt)", FKeptFiles.size(), FAllFiles.size()), -1, -1);
    FAllFiles.clear();
}

std::string TSitemapRun::UrlPathOf(const std::string& ARelativePath) {
    size_t slash = ARelativePath.rfind('\\');
    std::string folder = slash == std::string::npos ? "" : ARelativePath.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? ARelativePath : ARelativePath.substr(slash + 1);
    if (!FIndexMask) FIndexMask.emplace(FProject.ServerDefaultFilename());
    return ReplaceAll(FIndexMask->Matches(name) ? folder : ARelativePath, "\\", "/");
}

bool TSitemapRun::IsRewrittenByRun(const std::string& AFullPath) const {
    return (FProject.CreateHTML() && SameTextIgnoreCase(AFullPath, FHTMLFileName)) ||
           (FProject.CreateXML() && SameTextIgnoreCase(AFullPath, FXMLFileName));
}

void TSitemapRun::ProcessFile(size_t AIndex) {
    CheckCancel();
    const std::string& full = FKeptFiles[AIndex];
    const std::string rel = FProject.RelativePath(full);
    TPageInfo page = GetPageInfo(full, FProject.DateInHtmlUseMeta());
    const int position = static_cast<int>(AIndex) + 1;
    if (!page.IsIndex && FProject.ExcludeNoIndexFiles()) {
        Progress("", position, -1);
        return;
    }

    const TFileOption& entry = FProject.FileOptions().Get(rel);
    std::string xmlDate = page.FileDate;
    std::string displayDate = page.DisplayDate;
    if (!entry.Lastmod.empty()) xmlDate = displayDate = entry.Lastmod;
    std::string title = entry.PageTitle.empty() ? page.Title : entry.PageTitle;
    if (FProject.CreateHTML() && SameTextIgnoreCase(full, FHTMLFileName)) xmlDate = displayDate = FToday;

    const std::string urlPath = UrlPathOf(rel);
    const std::string url = FProject.DomainURL() + EncodeUrlPath(urlPath);

    if (FProject.CheckURL()) {
        Progress("prüfe URL : " + url, -1, -1);
        bool found = FContext.Checker.UrlExists(url, false);
        Progress("", -1, -1);
        if (!found && !IsRewrittenByRun(full)) {
            FMissingUrls.push_back(url);
            return;
        }
    }

    std::vector<std::string>& target = FSpecial ? FSpecial->TargetList(rel, FXmlLines) : FXmlLines;
    ++FResult.UrlCount;
    if (FProject.CreateXML()) {
        AddUrlEntry(url, xmlDate, entry.Changefreq, entry.Priority, target);
        if (FSpecial) FSpecial->AddXmlSubPages(rel, url, xmlDate, target);
    }
    if (FProject.CreateHTML() && !SameTextIgnoreCase(rel, SitemapHtmlFileName)) {
        size_t slash = rel.rfind('\\');
        FHtml.EnterFolder(slash == std::string::npos ? "" : rel.substr(0, slash + 1));
        std::string dateText = HtmlDateText(displayDate, FProject.DateInHTML());
        if (!FSpecial || !FSpecial->AddHtmlLines(rel, urlPath, url, dateText)) {
            FHtml.AddLink(urlPath, title, dateText);
            if (FSpecial) FSpecial->AfterHtmlLink(rel, urlPath, url);
        }
    }
    Progress("", position, -1);
}

void TSitemapRun::WriteOutputs() {
    TUserInterface& ui = FContext.Ui;
    if (FProject.CreateXML()) {
        SaveSitemapXml(FXMLFileName, FXmlLines);
        if (FSpecial) FSpecial->Save();
    }
    if (FProject.CreateHTML()) WriteHtmlPageList(ui, FHTMLFileName, FHtml.Lines(), FHtmlEncoding);
    if (!FMissingUrls.empty()) ReportMissingUrls(ui, FMissingUrls);
    if (FSpecial) FResult.UrlCount += FSpecial->MenuCount() + FSpecial->GlossaryCount();
    ui.ShowMessage(ClosingMessage(), TMsgDlgType::mtInformation);
    FResult.Finished = true;
}

std::string TSitemapRun::ClosingMessage() const {
    std::string text = fmt::format("{} URL in Sitemaps erfasst.\r\nVorheriger Durchlauf: {} URL.", FResult.UrlCount,
                                   FProject.LastUrlCount());
    if (FSpecial) text += "\r\n" + FSpecial->ClosingLine();
    return text;
}

} // namespace veldrin
