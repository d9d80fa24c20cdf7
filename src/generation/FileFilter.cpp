#include "generation/FileFilter.h"

#include "generation/FileCollection.h"
#include "project/SitemapProject.h"

namespace veldrin {
namespace {

std::vector<TMask> CompileMasks(const std::vector<std::string>& lines) {
    std::vector<TMask> masks;
    for (const std::string& line : lines)
        if (!line.empty()) masks.emplace_back(line);
    return masks;
}

bool AnyMatches(const std::vector<TMask>& masks, const std::string& text) {
    for (const TMask& mask : masks)
        if (mask.Matches(text)) return true;
    return false;
}

} // namespace

TFileFilter::TFileFilter(const TSitemapProject& AProject)
    : FProject(AProject),
      FExcludeEmptyFiles(AProject.ExcludeEmptyFiles()),
      FInclude(CompileMasks(AProject.FileInclude())),
      FExclude(CompileMasks(AProject.FileExclude())) {}

bool TFileFilter::Includes(const std::string& AFullPath) const {
    // A size that cannot be read (-1) does not count as empty.
    if (FExcludeEmptyFiles && FileSizeOf(AFullPath) == 0) return false;
    std::string relative = FProject.RelativePath(AFullPath);
    if (AnyMatches(FExclude, relative)) return false;
    // An include list without any mask lets through everything not excluded.
    return FInclude.empty() || AnyMatches(FInclude, relative);
}

bool TSitemapProject::IsFileIncluded(const std::string& AFileName) const { return TFileFilter(*this).Includes(AFileName); }

} // namespace veldrin
