#pragma once
// The special-site mode: two extra sitemaps, sub-pages of the menu and glossary pages.
#include <string>
#include <vector>

#include "base/LineList.h"
#include "generation/RunContext.h"

namespace veldrin {

class TSpecialSite {
public:
    TSpecialSite(TRunContext& AContext, const std::string& AXMLFileName);

    // Copies the sitemap.xml header lines into both extra lists.
    void AddHeaders(const TLineList& AHeaderLines);
    // The list a file's url entry goes to: an extra list or AMainList.
    TLineList& TargetList(const std::string& ARelativePath, TLineList& AMainList);
    // After the file's own url entry: the sub-page entries of the menu and glossary pages.
    void AddXmlSubPages(const std::string& ARelativePath, const std::string& AURL, const std::string& AXmlDate,
                        TLineList& ATarget);
    // The page list lines of the menu and glossary pages. Returns true when it wrote the page's lines itself
    // (menu page); false when the normal link line is still to be written first (then call AfterHtmlLink).
    bool AddHtmlLines(const std::string& ARelativePath, const std::string& AUrlPath, const std::string& AURL,
                      const std::string& ADateText);
    void AfterHtmlLink(const std::string& ARelativePath, const std::string& AUrlPath, const std::string& AURL);
    // Closes and writes both extra sitemaps.
    void Save();

    int MenuCount() const { return FMenuCount; }
    int GlossaryCount() const { return FGlossaryCount; }
    // The closing message's extra line.
    std::string ClosingLine() const;

private:
    void CollectIniPages(const std::string& AFolder, const std::string& APageURL);

    TRunContext& FContext;
    std::string FManualFileName, FMenuFileName;
    TLineList FManualLines, FMenuLines;
    int FMenuCount = 0;
    int FGlossaryCount = 0;
};

} // namespace veldrin
