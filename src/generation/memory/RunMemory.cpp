// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/memory/RunMemory.h"

#include "base/Error.h"
#include "base/ErrorText.h"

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

// Whether the row holds the file as this run saw it; compared field by field, so that an unchanged file costs
// no copy.
bool Holds(const TRememberedRows& ARows, size_t ARow, const TPageInfo& APage, std::string_view ALastmod,
           std::string_view AUrl) {
    using R = TRememberedRows;
    if (!(ARows.Stamp(ARow) == APage.Stamp) || ARows.Fingerprint(ARow) != APage.Fingerprint ||
        ARows.IsIndex(ARow) != APage.IsIndex || ARows.IsFeed(ARow) != APage.IsFeed ||
        ARows.IsRedirectPage(ARow) != APage.IsRedirectPage || ARows.Lastmod(ARow) != ALastmod ||
        ARows.Url(ARow) != AUrl || ARows.Text(ARow, R::kTitle) != APage.Title ||
        ARows.Text(ARow, R::kCanonical) != APage.CanonicalHref || ARows.Text(ARow, R::kMetaDate) != APage.MetaDate)
        return false;
    const std::string_view alternates = ARows.Text(ARow, R::kAlternates);
    return alternates.empty() ? APage.Alternates.empty() : alternates == AlternatesText(APage.Alternates);
}

} // namespace

TRunMemory::TRunMemory(const std::string& AStatePath) : FMemory(AStatePath) {
    FFactsUsable = FMemory.HadMemory() && FMemory.Value(kFactsVersionKey) == kFactsVersion;
    FInspection.Fingerprint = true;
}

void TRunMemory::LookUp(const std::vector<std::string>& AKeptFiles, size_t ARootLength,
                        std::vector<TFileStamp> AWalked) {
    FRows.assign(AKeptFiles.size(), kNotRemembered);
    if (FFactsUsable) {
        FInspection.Walked = std::move(AWalked);
        FInspection.Rows = &FMemory.Rows();
        FInspection.RowOf = &FRows;
    }
    FStillListed.assign(FMemory.Count(), false);
    for (size_t i = 0; i < AKeptFiles.size(); ++i) {
        const std::optional<size_t> row = FMemory.IndexOf(std::string_view(AKeptFiles[i]).substr(ARootLength));
        if (!row) continue;
        FRows[i] = *row;
    }
}

std::optional<TRememberedDate> TRunMemory::RememberedDateAt(size_t AIndex) const {
    if (AIndex >= FRows.size() || FRows[AIndex] == kNotRemembered) return std::nullopt;
    const TRememberedRows& rows = FMemory.Rows();
    return TRememberedDate{rows.Lastmod(FRows[AIndex]), rows.Fingerprint(FRows[AIndex])};
}


void TRunMemory::Record(size_t AIndex, std::string ASitePath, const TPageInfo& APage, std::string ALastmod,
                        std::string AUrl) {
    const size_t row = AIndex < FRows.size() ? FRows[AIndex] : kNotRemembered;
    if (!AUrl.empty()) NoteListed(row, AUrl, APage.Fingerprint);
    if (row != kNotRemembered && FFactsUsable && Holds(FMemory.Rows(), row, APage, ALastmod, AUrl)) return;
    if (!FSaveError.empty()) return;
    // Written as the run goes, in the transaction that the end of the run commits, so that a large site's files
    // are not held until then; a memory that cannot be written never stops the run.
    try {
        FMemory.SaveFile(ASitePath, TRememberedFile{APage.Stamp, APage.Fingerprint, FactsOf(APage),
                                                    std::move(ALastmod), std::move(AUrl)});
        FWritten = true;
    } catch (const std::exception& e) {
        FSaveError = UserErrorText(e);
    }
}

// A URL listed under the file that listed it before needs no copy: it changed when its content did. Others are kept
// until the end of the run, when the URLs no file lists any more are known.
void TRunMemory::NoteListed(size_t ARow, const std::string& AUrl, std::uint64_t AFingerprint) {
    const TRememberedRows& rows = FMemory.Rows();
    if (ARow != kNotRemembered && rows.Url(ARow) == AUrl) {
        FStillListed[ARow] = true;
        if (rows.Fingerprint(ARow) != AFingerprint) FListed.push_back({AUrl, AFingerprint, false});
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
    const TRememberedRows& rows = FMemory.Rows();
    for (size_t row = 0; row < rows.Count(); ++row)
        if (!rows.Url(row).empty() && !FStillListed[row]) unclaimed.emplace(rows.Url(row), rows.Fingerprint(row));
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
    std::vector<bool> seen(FMemory.Count(), false);
    for (const size_t row : FRows)
        if (row != kNotRemembered) seen[row] = true;
    for (size_t row = 0; row < seen.size(); ++row)
        if (!seen[row]) gone.emplace_back(FMemory.PathAt(row));
    if (!FSaveError.empty()) throw Error(FSaveError);
    if (!FWritten && gone.empty() && FFactsUsable && !FValuesChanged) return;
    FMemory.SetValue(kFactsVersionKey, kFactsVersion);
    for (const std::string& path : gone) FMemory.RemoveFile(path);
    FMemory.CommitSave();
}

} // namespace veldrin
