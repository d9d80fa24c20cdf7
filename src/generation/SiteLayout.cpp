// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/SiteLayout.h"

#include "generation/HtmlPageList.h"
#include "generation/SitemapXml.h"

namespace veldrin {

void TSiteLayout::AddFile(const TFileEntry& AFile, const TEntryOutputs& AOutputs) {
    // Either output may be null. The XML entry takes the full URL and the HTML link only the URL
    // path.
    if (AOutputs.Xml) AddUrlEntry(AFile.Url, AFile.XmlDate, AFile.Changefreq, AFile.Priority, *AOutputs.Xml);
    if (AOutputs.Html) AOutputs.Html->AddLink(AFile.UrlPath, AFile.Title, AFile.HtmlDateText);
}

} // namespace veldrin
