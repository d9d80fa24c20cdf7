// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files a run writes into the site folder, named in one place for the run and both front ends.
#include <string>

namespace veldrin {

struct TSitemapTargets {
    std::string Xml;         // sitemap.xml
    std::string Html;        // sitemap.html
    std::string ManualXml;   // the special site's manual sitemap
    std::string MenuXml;     // the special site's menu sitemap
};

// AFolder ends with '/'.
TSitemapTargets SitemapTargetsIn(const std::string& AFolder);

} // namespace veldrin
