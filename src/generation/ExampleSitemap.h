// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The example sitemap.html: a page that explains the markers and is itself a working template.
#include <string>

namespace veldrin {

class TSitemapProject;

// The page's bytes (UTF-8, CR LF after every line) for a site at ADomainURL, naming AFileName as the template.
std::string ExampleHtmlSitemapText(const std::string& ADomainURL, const std::string& AFileName);
// Writes that page for the project's site as the new file AFileName; raises Error naming it when it exists
// already (a dangling symbolic link included) or cannot be written.
void CreateExampleHtmlSitemap(const TSitemapProject& AProject, const std::string& AFileName);

} // namespace veldrin
