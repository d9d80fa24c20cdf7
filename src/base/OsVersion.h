// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The running system's version, as the project file's applinfo block records it.
#include <string>
#include <string_view>

namespace veldrin {

// "6.1.0-18-amd64" -> "6.1.0": the first three numbers of a kernel release, a missing one read as 0.
std::string KernelVersionFromRelease(std::string_view release);
// The running system's release as the system names it (uname's release; Windows' major.minor.build); empty
// when the system cannot say.
std::string OsReleaseText();
// The running system's release as major.minor.patch; "0.0.0" when the system cannot say.
const std::string& OsVersionText();

} // namespace veldrin
