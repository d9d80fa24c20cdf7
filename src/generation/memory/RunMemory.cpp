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
    FStillListed.assign(FMemory.Count(), false);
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

namespace {

// Whether the memory holds the file as this run saw it; compared field by field, so that an unchanged file
// costs no copy.
bool SameAsRemembered(const TRememberedFile& ABefore, const TPageInfo& APage, const std::string& ALastmod,
                      const std::string& AUrl) {
    const THeadFacts& facts = ABefore.Facts;
    return ABefore.Stamp == APage.Stamp && ABefore.Fingerprint == APage.Fingerprint && ABefore.Lastmod == ALastmod &&
           ABefore.Url == AUrl && facts.Title == APage.Title && facts.IsIndex == APage.IsIndex &&
           facts.IsFeed == APage.IsFeed && facts.IsRedirectPage == APage.IsRedirectPage &&
           facts.CanonicalHref == APage.CanonicalHref && facts.MetaDate == APage.MetaDate &&
           facts.Alternates == APage.Alternates;
}

} // namespace

void TRunMemory::Record(size_t AIndex, std::string ASitePath, const TPageInfo& APage, std::string ALastmod,
                        std::string AUrl) {
    const TRememberedFile* before = RememberedAt(AIndex);
    if (!AUrl.empty()) NoteListed(before ? FRows[AIndex] : kNotRemembered, AUrl, APage.Fingerprint);
    if (before && FFactsUsable && SameAsRemembered(*before, APage, ALastmod, AUrl)) return;
    FChanged.emplace_back(std::move(ASitePath), TRememberedFile{APage.Stamp, APage.Fingerprint, FactsOf(APage),
                                                                std::move(ALastmod), std::move(AUrl)});
}

// A URL listed under the file that listed it before needs no copy: it changed when its content did. Others are kept
// until the end of the run, when the URLs no file lists any more are known.
void TRunMemory::NoteListed(size_t ARow, const std::string& AUrl, std::uint64_t AFingerprint) {
    if (ARow != kNotRemembered && FMemory.At(ARow).Url == AUrl) {
        FStillListed[ARow] = true;
        if (FMemory.At(ARow).Fingerprint != AFingerprint) FListed.push_back({AUrl, AFingerprint, false});
        return;
    }
    FListed.push_back({AUrl, AFingerprint, true});
}

TUrlChanges TRunMemory::Changes() const {
    TUrlChanges changes;
    changes.Known = FMemory.HadMemory();
    if (!changes.Known) return changes;
    // The URLs the memory lists that no file listed again under the same file: removed, unless another file lists
    // them now.
    std::unordered_map<std::string_view, std::uint64_t> unclaimed;
    for (size_t row = 0; row < FMemory.Count(); ++row)
        if (const TRememberedFile& file = FMemory.At(row); !file.Url.empty() && !FStillListed[row])
            unclaimed.emplace(file.Url, file.Fingerprint);
    for (const TListedUrl& listed : FListed) {
        if (!listed.Elsewhere) {
            changes.List.push_back({listed.Url, TUrlChangeKind::Changed});
            continue;
        }
        const auto old = unclaimed.find(listed.Url);
        if (old == unclaimed.end()) {
            changes.List.push_back({listed.Url, TUrlChangeKind::Added});
            continue;
        }
        if (old->second != listed.Fingerprint) changes.List.push_back({listed.Url, TUrlChangeKind::Changed});
        unclaimed.erase(old);
    }
    std::vector<std::string_view> removed;
    removed.reserve(unclaimed.size());
    for (const auto& [url, fingerprint] : unclaimed) removed.push_back(url);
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
