// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProgramArguments.h"

namespace veldrin {

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv, argv + argc}; }

} // namespace veldrin
