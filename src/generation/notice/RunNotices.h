// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a finished run tells others, as the project asks: the Sitemap line of the local robots.txt and the
// IndexNow notice of the URLs that changed.
#include <string>
#include <vector>

#include "project/UrlChange.h"

namespace veldrin {

class TSitemapProject;
class TRunMemory;

// Returns the closing message's lines, one per notice; never raises for a notice that failed (the outputs are
// written by then). AMemory keeps the IndexNow key of a project that has none of its own; may be nullptr.
std::vector<std::string> SendRunNotices(const TSitemapProject& AProject, const std::string& ASitemapUrl,
                                        const TUrlChanges& AChanges, TRunMemory* AMemory);

} // namespace veldrin
