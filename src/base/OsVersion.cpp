// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/OsVersion.h"

namespace veldrin {

std::string KernelVersionFromRelease(std::string_view release) {
    std::string parts[3] = {"0", "0", "0"};
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        size_t end = pos;
        while (end < release.size() && release[end] >= '0' && release[end] <= '9') ++end;
        // A part that does not start with a digit ends the reading, and the remaining parts stay
        // "0". For example, "6.x" gives "6.0.0".
        if (end == pos) break;
        parts[i] = std::string(release.substr(pos, end - pos));
        // Only a dot continues the number; "-18-amd64" and the like end it.
        if (end >= release.size() || release[end] != '.') break;
        pos = end + 1;
    }
    return parts[0] + "." + parts[1] + "." + parts[2];
}

const std::string& OsVersionText() {
    // The value is computed once, at the first call, and every later call returns that same
    // string.
    static const std::string text = [] {
        const std::string release = OsReleaseText();
        return release.empty() ? std::string("0.0.0") : KernelVersionFromRelease(release);
    }();
    return text;
}

} // namespace veldrin
