// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace veldrin {

// veldrin-cli: parses the command line, runs the command, returns the exit code.
int RunCli(int argc, char** argv);

} // namespace veldrin
