// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/FileOptions.h"

#include "base/Constants.h"
#include "base/Error.h"
#include "base/Mask.h"
#include "base/Text.h"
#include "project/SitemapProject.h"

#include <fmt/format.h>

namespace veldrin {
namespace {

// Dated pages of the special site's history folder get their own, lower attributes.
bool IsHistoryFile(const std::string& AFileName) {
    // The prefix ends in a backslash because stored file names use backslashes; it is built once,
    // on the first call, and only names inside that folder go on to the mask test.
    static const std::string prefix = std::string(SpecialSiteHistoryFolder) + "\\";
    static const TMask mask(SpecialSiteHistoryMask);
    return AFileName.compare(0, prefix.size(), prefix) == 0 && mask.Matches(AFileName);
}

} // namespace

// The default entry copies the project's default priority and changefreq as they stand when the
// list is built; its file name stays empty.
TFileOptions::TFileOptions(TSitemapProject& AOwner) : FOwner(AOwner) {
    FDefaultOption.Priority = AOwner.DefaultPriority();
    FDefaultOption.Changefreq = AOwner.DefaultChangefreq();
}

TFileOptions::~TFileOptions() = default;

int TFileOptions::Add(const std::string& AFileName, const std::string& APriority, const std::string& AChangefreq,
                      const std::string& ALastmod, const std::string& APageTitle) {
    // The position is taken before the push, so it is the new entry's index: with three entries
    // already listed, the fourth returns 3.
    size_t position = FList.size();
    FList.push_back(std::make_unique<TFileOption>(AFileName, APriority, AChangefreq, ALastmod, APageTitle));
    // emplace keeps an existing key: a lookup finds the first entry of a name.
    FFirstIndex.emplace(FoldCase(AFileName), position);
    return static_cast<int>(position);
}

// Both are cleared together, so no index entry is left pointing past the list.
void TFileOptions::Clear() {
    FList.clear();
    FFirstIndex.clear();
}

const TFileOption& TFileOptions::Get(int Index) const {
    if (Index < 0 || Index >= Count()) throw Error(fmt::format("Listenindex überschreitet das Maximum ({})", Index));
    return *FList[static_cast<size_t>(Index)];
}

const TFileOption& TFileOptions::Get(const std::string& AFileName) const {
    if (!FList.empty()) {
        auto found = FFirstIndex.find(FoldCase(AFileName));
        if (found != FFirstIndex.end()) return *FList[found->second];
    }
    // Reached only when no listed entry has the name, so a file listed by name keeps its own
    // attributes even inside the history folder.
    if (FOwner.SpecialSite() && FHistoryOption && IsHistoryFile(AFileName)) return *FHistoryOption;
    return FDefaultOption;
}

} // namespace veldrin
