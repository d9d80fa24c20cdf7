// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a site puts each listed file into its sitemaps: the plain way, or a site's own (the special-site mode).
#include <string>

#include "base/LineList.h"

namespace veldrin {

class THtmlPageList;

// One listed file as the run worked it out, in the form the outputs take it.
struct TFileEntry {
    const std::string& RelativePath;  // below the local folder, '\' between names
    const std::string& UrlPath;
    const std::string& Url;
    const std::string& XmlDate;
    const std::string& Changefreq;
    const std::string& Priority;
    const std::string& Title;
    const std::string& HtmlDateText;  // " (dd.mm.yyyy)" or empty
};

// Where a file's entries go; null where the run writes no such output for this file.
struct TEntryOutputs {
    TLineList* Xml;
    THtmlPageList* Html;  // already in the file's folder
};

class TSiteLayout {
public:
    virtual ~TSiteLayout() = default;
    // Called once per listed file, in walk order. The plain way: one url entry and one link.
    virtual void AddFile(const TFileEntry& AFile, const TEntryOutputs& AOutputs);
    // Writes the layout's own sitemaps; called after sitemap.xml was written.
    virtual void SaveXml() {}
    // URLs the layout added beyond one per listed file.
    virtual int ExtraUrlCount() const { return 0; }
    // An extra line for the closing message; empty for none.
    virtual std::string ClosingLine() const { return {}; }
};

} // namespace veldrin
