// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Decides for every item of a long list whether it stays (or another small verdict), on a few threads,
// with the answers and the errors of a loop that goes through the list in order.
#include <cstddef>
#include <functional>
#include <vector>

namespace veldrin {

// AKeep(i) for i in [0, ACount) (true/false, or a verdict of its own) on AThreads threads (at least 1), in blocks; ABetween runs on the calling
// thread before each block (a cancel test). When AKeep raises, the exception of the first item in list
// order that raised is raised, as a loop in order would have; items after it may have been looked at.
std::vector<char> KeepFlags(size_t ACount, unsigned AThreads, const std::function<char(size_t)>& AKeep,
                            const std::function<void()>& ABetween);

} // namespace veldrin
