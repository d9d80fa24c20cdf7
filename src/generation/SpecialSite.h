// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The special-site mode: two extra sitemaps, sub-pages of the menu and glossary pages.
#include <memory>
#include <string>
#include <vector>

#include "base/LineList.h"
#include "generation/RunContext.h"
#include "generation/SiteLayout.h"

namespace veldrin {

class TSiteFolder;

class TSpecialSite : public TSiteLayout {
public:
    TSpecialSite(TRunContext& AContext, const std::string& AXMLFileName);
    ~TSpecialSite() override;

    // Handbook pages and the menu page go to the extra sitemaps; the menu and glossary pages bring their sub-pages.
    void AddFile(const TFileEntry& AFile, const TEntryOutputs& AOutputs) override;
    void SaveXml() override;
    int ExtraUrlCount() const override { return FMenuCount + FGlossaryCount; }
    std::string ClosingLine() const override;

private:
    TLineList& TargetList(const std::string& ARelativePath, TLineList& AMainList);
    void AddXmlSubPages(const TFileEntry& AFile, TLineList& ATarget);
    void AddMenuHtmlLines(const TFileEntry& AFile, THtmlPageList& AHtml);
    void AddGlossaryHtmlLines(const TFileEntry& AFile, THtmlPageList& AHtml);
    void CollectIniPages(const std::string& AFolder, const std::string& APageURL);
    // The local folder, held open: the data files are opened inside it, as the pages are.
    const TSiteFolder& Site();

    TRunContext& FContext;
    std::unique_ptr<TSiteFolder> FSite;
    std::string FManualFileName, FMenuFileName;
    TLineList FManualLines, FMenuLines;
    int FMenuCount = 0;
    int FGlossaryCount = 0;
};

} // namespace veldrin
