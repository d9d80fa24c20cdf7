#include "generation/memory/RunMemory.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace veldrin {
namespace {

// Raised whenever the head facts are read differently, so that no file keeps facts an older scanner read.
constexpr const char* kFactsVersion = "1";
constexpr const char* kFactsVersionKey = "facts-version";

THeadFacts FactsOf(const TPageInfo& APage) {
    return {APage.Title,        APage.IsIndex,  APage.IsFeed,    APage.IsRedirectPage,
            APage.CanonicalHref, APage.MetaDate, APage.Alternates};
}

} // namespace

TRunMemory::TRunMemory(const std::string& AStatePath) : FMemory(AStatePath) {
    FFactsUsable = FMemory.HadMemory() && FMemory.Value(kFactsVersionKey) == kFactsVersion;
    FInspection.Fingerprint = true;
}

void TRunMemory::LookUp(const std::vector<std::string>& AKeptFiles, size_t ARootLength,
                        std::vector<TFileStamp> AWalked) {
    FRows.assign(AKeptFiles.size(), kNotRemembered);
    if (FFactsUsable) FInspection.Walked = std::move(AWalked);
    FSeen.assign(FMemory.Count(), false);
    if (FFactsUsable) FInspection.Remembered.assign(AKeptFiles.size(), nullptr);
    for (size_t i = 0; i < AKeptFiles.size(); ++i) {
        const std::optional<size_t> row = FMemory.IndexOf(std::string_view(AKeptFiles[i]).substr(ARootLength));
        if (!row) continue;
        FRows[i] = *row;
        FSeen[*row] = true;
        if (FFactsUsable) FInspection.Remembered[i] = &FMemory.At(*row);
    }
}

const TRememberedFile* TRunMemory::RememberedAt(size_t AIndex) const {
    return AIndex < FRows.size() && FRows[AIndex] != kNotRemembered ? &FMemory.At(FRows[AIndex]) : nullptr;
}

void TRunMemory::Record(size_t AIndex, std::string ASitePath, const TPageInfo& APage, std::string ALastmod,
                        std::string AUrl) {
    if (!AUrl.empty()) FListed.emplace_back(AUrl, APage.Fingerprint);
    TRememberedFile file{APage.Stamp, APage.Fingerprint, FactsOf(APage), std::move(ALastmod), std::move(AUrl)};
    const TRememberedFile* before = RememberedAt(AIndex);
    if (!before || !(*before == file) || !FFactsUsable) FChanged.emplace_back(std::move(ASitePath), std::move(file));
}

TUrlChanges TRunMemory::Changes() const {
    TUrlChanges changes;
    changes.Known = FMemory.HadMemory();
    if (!changes.Known) return changes;
    std::unordered_map<std::string_view, std::uint64_t> before;
    for (size_t row = 0; row < FMemory.Count(); ++row)
        if (const TRememberedFile& file = FMemory.At(row); !file.Url.empty()) before.emplace(file.Url, file.Fingerprint);
    std::unordered_set<std::string_view> now;
    for (const auto& [url, fingerprint] : FListed) {
        now.insert(url);
        const auto old = before.find(url);
        if (old == before.end())
            changes.List.push_back({url, TUrlChangeKind::Added});
        else if (old->second != fingerprint)
            changes.List.push_back({url, TUrlChangeKind::Changed});
    }
    std::vector<std::string_view> removed;
    for (const auto& [url, fingerprint] : before)
        if (!now.contains(url)) removed.push_back(url);
    std::sort(removed.begin(), removed.end());
    for (std::string_view url : removed) changes.List.push_back({std::string(url), TUrlChangeKind::Removed});
    return changes;
}

void TRunMemory::Save() {
    std::vector<std::string> gone;
    for (size_t row = 0; row < FSeen.size(); ++row)
        if (!FSeen[row]) gone.push_back(FMemory.PathAt(row));
    if (FChanged.empty() && gone.empty() && FFactsUsable && !FValuesChanged) return;
    FMemory.SetValue(kFactsVersionKey, kFactsVersion);
    FMemory.Save(FChanged, gone);
}

} // namespace veldrin
