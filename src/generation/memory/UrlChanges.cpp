// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/memory/UrlChanges.h"

#include "generation/LeftOutReport.h"

#include <fmt/format.h>

namespace veldrin {
namespace {

const char* KeyOf(TUrlChangeKind AKind) {
    switch (AKind) {
    case TUrlChangeKind::Added: return "added";
    case TUrlChangeKind::Changed: return "changed";
    case TUrlChangeKind::Removed: return "removed";
    }
    // Reached only for a value outside the three kinds, which then gets an empty key.
    return "";
}

} // namespace

// Each change counts once, under its own kind.
TUrlChangeCounts CountChanges(const TUrlChanges& AChanges) {
    TUrlChangeCounts counts;
    for (const TUrlChange& change : AChanges.List) {
        if (change.Kind == TUrlChangeKind::Added) ++counts.Added;
        if (change.Kind == TUrlChangeKind::Changed) ++counts.Changed;
        if (change.Kind == TUrlChangeKind::Removed) ++counts.Removed;
    }
    return counts;
}

std::string UrlChangesSummary(const TUrlChanges& AChanges) {
    // Unknown changes produce no line at all, rather than three zeros that would claim nothing
    // changed.
    if (!AChanges.Known) return "";
    const TUrlChangeCounts counts = CountChanges(AChanges);
    return fmt::format("Seit dem letzten Durchlauf: {} URL neu, {} geändert, {} entfernt", GermanCount(counts.Added),
                       GermanCount(counts.Changed), GermanCount(counts.Removed));
}

std::string UrlChangesCsv(const TUrlChanges& AChanges) {
    // The header is written even when the list is empty.
    std::string csv = "url,change\r\n";
    // The URL goes through CsvField, and the kind is one of the three fixed keys.
    for (const TUrlChange& change : AChanges.List) csv += CsvField(change.Url) + "," + KeyOf(change.Kind) + "\r\n";
    return csv;
}

} // namespace veldrin
