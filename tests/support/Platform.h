// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tests that set up what one platform has and the other lacks (symbolic links made by any user, file modes, FIFOs,
// signals, the test web server) say so and are skipped where they cannot run.
#include <gtest/gtest.h>

#ifdef _WIN32
#define VELDRIN_SKIP_ON_WINDOWS(AReason) GTEST_SKIP() << "not on Windows: " << AReason
#else
#define VELDRIN_SKIP_ON_WINDOWS(AReason) static_cast<void>(0)
#endif

#include <algorithm>
#include <string>

namespace veldrin::test {

// A path as the program names it in messages and records: with the system's own separators.
inline std::string NativePath(std::string APath) {
#ifdef _WIN32
    std::replace(APath.begin(), APath.end(), '/', '\\');
#endif
    return APath;
}

} // namespace veldrin::test
