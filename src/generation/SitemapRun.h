#pragma once
// One generation run: lists, filters, inspects and maps the files of a project and writes its sitemaps.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Mask.h"
#include "generation/HtmlSitemap.h"
#include "generation/RunContext.h"
#include "project/SitemapProject.h"

namespace veldrin {

class TSpecialSite;

class TSitemapRun {
public:
    TSitemapRun(TSitemapProject& AProject, std::string AXMLFileName, std::string AHTMLFileName);
    ~TSitemapRun();
    TSitemapRun(const TSitemapRun&) = delete;
    TSitemapRun& operator=(const TSitemapRun&) = delete;

    // Raises what ended the run early; Result() holds what was counted until then.
    void Execute();
    const TRunResult& Result() const { return FResult; }

private:
    void ExecuteSteps();
    void Progress(const std::string& AInfo, int APos, int AMax);
    void CheckCancel() const;
    void CollectAndFilter();
    void ProcessFile(size_t AIndex);
    void WriteOutputs();
    std::string UrlPathOf(const std::string& ARelativePath);
    bool IsRewrittenByRun(const std::string& AFullPath) const;
    std::string ClosingMessage() const;

    TSitemapProject& FProject;
    std::string FXMLFileName, FHTMLFileName;
    THtmlEncoding FHtmlEncoding = THtmlEncoding::Ascii;
    std::vector<std::string> FAllFiles, FKeptFiles, FXmlLines, FMissingUrls;
    THtmlPageList FHtml;
    TRunContext FContext;
    std::unique_ptr<TSpecialSite> FSpecial;
    std::optional<TMask> FIndexMask;
    std::string FToday;
    TRunResult FResult;
};

} // namespace veldrin
