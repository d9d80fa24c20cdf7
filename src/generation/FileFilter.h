// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The project's file filter: the empty-file rule, then exclude masks, then include masks.
#include "base/Mask.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrin {

class TSitemapProject;

// What the filter says about one file: left out by the masks, passed the masks but empty (left out by the
// empty-file rule), or kept.
enum class TFilterVerdict : char { Excluded = 0, Kept = 1, Empty = 2 };

// Masks compiled once for a whole run. The project must outlive the filter.
class TFileFilter {
public:
    explicit TFileFilter(const TSitemapProject& AProject);
    // AFullPath is a full path below the project's LocalPath. A malformed mask raises its Error
    // "'<mask>' ist eine ungültige Maske für (<pos>)" only when the filter's order reaches it: a mask
    // behind the one that decides the file is never looked at.
    bool Includes(const std::string& AFullPath) const { return Verdict(AFullPath) == TFilterVerdict::Kept; }
    // The same, telling an empty file that passed the masks apart. For an empty file the masks are only asked
    // whether it would have passed: a malformed mask counts as "no" there, as the file was never looked at.
    TFilterVerdict Verdict(const std::string& AFullPath) const;
    // The same with the file's size known (-1: unknown, as for a file that cannot be read).
    TFilterVerdict Verdict(const std::string& AFullPath, long long ASize) const;
    // The masks alone, without the size rule (for a link leading out, whose target is not the site's).
    bool PassesMasks(const std::string& AFullPath) const;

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
