#pragma once
// The project's file filter: the empty-file rule, then exclude masks, then include masks.
#include "base/Mask.h"

#include <string>
#include <vector>

namespace veldrin {

class TSitemapProject;

// Masks compiled once for a whole run. The project must outlive the filter.
class TFileFilter {
public:
    // Raises Error "'<mask>' ist eine ungültige Maske für (<pos>)" for a malformed mask.
    explicit TFileFilter(const TSitemapProject& AProject);
    // AFullPath is a full path below the project's LocalPath.
    bool Includes(const std::string& AFullPath) const;

private:
    const TSitemapProject& FProject;
    bool FExcludeEmptyFiles;
    std::vector<TMask> FInclude;
    std::vector<TMask> FExclude;
};

} // namespace veldrin
