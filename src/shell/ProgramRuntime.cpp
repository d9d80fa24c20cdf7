// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ProgramRuntime.h"

namespace veldrin {

// Qt and the other libraries come from the system's packages.
bool CopyRuntimeBeside(const std::string&, const std::string&) { return true; }

} // namespace veldrin
