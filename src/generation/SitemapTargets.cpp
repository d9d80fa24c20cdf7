// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/SitemapTargets.h"

#include "base/Constants.h"

namespace veldrin {

// Joins AFolder with each fixed output name by plain concatenation, so no separator is added
// between them.
TSitemapTargets SitemapTargetsIn(const std::string& AFolder) {
    // The values fill the fields in declaration order, and only the special site's two names get
    // ".xml" appended here.
    return {AFolder + SitemapXmlFileName, AFolder + SitemapHtmlFileName,
            AFolder + SpecialSiteManualSitemapName + ".xml", AFolder + SpecialSiteMenuSitemapName + ".xml"};
}

} // namespace veldrin
