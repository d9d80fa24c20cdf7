// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the front ends make of a run's changes: the closing message's line and the CSV list.
#include "project/UrlChange.h"

#include <cstddef>
#include <string>

namespace veldrin {

struct TUrlChangeCounts {
    size_t Added = 0, Changed = 0, Removed = 0;
};
TUrlChangeCounts CountChanges(const TUrlChanges& AChanges);

// "Seit dem letzten Durchlauf: 3 URL neu, 2 geändert, 1 entfernt"; empty when the changes are not known.
std::string UrlChangesSummary(const TUrlChanges& AChanges);

// UTF-8, CR LF, header "url,change", one of "added", "changed", "removed" per URL.
std::string UrlChangesCsv(const TUrlChanges& AChanges);

} // namespace veldrin
