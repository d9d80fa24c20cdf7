// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a listed URL changed since the run before: the front ends count and list them, IndexNow is told of them.
#include <string>
#include <vector>

namespace veldrin {

enum class TUrlChangeKind : char { Added, Removed, Changed };

struct TUrlChange {
    std::string Url;
    TUrlChangeKind Kind = TUrlChangeKind::Added;
    bool operator==(const TUrlChange&) const = default;
};

// A run's changes; Known is false when the run had no memory to compare with (a first run, or none kept).
struct TUrlChanges {
    bool Known = false;
    std::vector<TUrlChange> List;  // added and changed in walk order, then removed in the order of their URLs
};

} // namespace veldrin
