// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/FileFilter.h"

#include "base/Error.h"
#include "generation/FileCollection.h"
#include "project/SitemapProject.h"

namespace veldrin {

// A mask that failed to compile raises its stored error text only here, when a file is first
// tested against it, so a bad mask that is never reached never stops a run.
bool TFileFilter::TFilterMask::Matches(const std::string& text) const {
    if (!Mask) throw Error(Failure);
    return Mask->Matches(text);
}

std::vector<TFileFilter::TFilterMask> TFileFilter::CompileMasks(const std::vector<std::string>& lines) {
    std::vector<TFilterMask> masks;
    for (const std::string& line : lines) {
        // Empty lines are left out entirely, so they neither match nor fail.
        if (line.empty()) continue;
        try {
            masks.push_back({TMask(line), {}});
        } catch (const veldrin::Error& error) {
            // A failed compile still keeps its place in the list, so the masks before it are tried
            // first.
            masks.push_back({std::nullopt, error.what()});
        }
    }
    return masks;
}

bool TFileFilter::AnyMatches(const std::vector<TFilterMask>& masks, const std::string& text) {
    for (const TFilterMask& mask : masks)
        if (mask.Matches(text)) return true;
    return false;
}

TFileFilter::TFileFilter(const TSitemapProject& AProject)
    : FProject(AProject),
      FExcludeEmptyFiles(AProject.ExcludeEmptyFiles()),
      FInclude(CompileMasks(AProject.FileInclude())),
      FExclude(CompileMasks(AProject.FileExclude())) {}

TFilterVerdict TFileFilter::Verdict(const std::string& AFullPath) const {
    // The size is read only when the empty-file rule is on; otherwise -1 keeps the rule out.
    return Verdict(AFullPath, FExcludeEmptyFiles ? FileSizeOf(AFullPath) : -1);
}

TFilterVerdict TFileFilter::Verdict(const std::string& AFullPath, long long ASize) const {
    // A size that cannot be read (-1) does not count as empty.
    if (FExcludeEmptyFiles && ASize == 0) {
        try {
            return PassesMasks(AFullPath) ? TFilterVerdict::Empty : TFilterVerdict::Excluded;
        } catch (const veldrin::Error&) {
            // Only an empty file turns a malformed mask into a plain exclusion; for other files
            // the Error propagates.
            return TFilterVerdict::Excluded;
        }
    }
    return PassesMasks(AFullPath) ? TFilterVerdict::Kept : TFilterVerdict::Excluded;
}

bool TFileFilter::PassesMasks(const std::string& AFullPath) const {
    std::string relative = FProject.RelativePath(AFullPath);
    // Exclude masks are tried first and win; the masks see the project-relative path, not the full
    // one.
    if (AnyMatches(FExclude, relative)) return false;
    // An include list without any mask lets through everything not excluded.
    return FInclude.empty() || AnyMatches(FInclude, relative);
}

} // namespace veldrin
