#pragma once
// The project's file filter: the empty-file rule, then exclude masks, then include masks.
#include "base/Mask.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrin {

class TSitemapProject;

// Masks compiled once for a whole run. The project must outlive the filter.
class TFileFilter {
public:
    explicit TFileFilter(const TSitemapProject& AProject);
    // AFullPath is a full path below the project's LocalPath. A malformed mask raises its Error
    // "'<mask>' ist eine ungültige Maske für (<pos>)" only when the filter's order reaches it: a mask
    // behind the one that decides the file is never looked at.
    bool Includes(const std::string& AFullPath) const;

private:
    // A compiled mask, or the error that compiling it gave.
    struct TFilterMask {
        std::optional<TMask> Mask;
        std::string Failure;
        bool Matches(const std::string& text) const;
    };
    static std::vector<TFilterMask> CompileMasks(const std::vector<std::string>& lines);
    static bool AnyMatches(const std::vector<TFilterMask>& masks, const std::string& text);

    const TSitemapProject& FProject;
    bool FExcludeEmptyFiles;
    std::vector<TFilterMask> FInclude;
    std::vector<TFilterMask> FExclude;
};

} // namespace veldrin
