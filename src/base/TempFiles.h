// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names of the temporary files that crash-safe writes put beside their targets.
#include <cstddef>
#include <string>

namespace veldrin {

inline constexpr int kTempNameAttempts = 100;

// "." + the start of the target's name + ".veldrin-": what every temporary file of that target begins with.
std::string TempNameStart(const std::string& ATargetName);
// The length of every temporary file name of that target.
std::size_t TempNameLength(const std::string& ATargetName);
// A fresh random temporary file name for the target.
std::string NewTempName(const std::string& ATargetName);

} // namespace veldrin
