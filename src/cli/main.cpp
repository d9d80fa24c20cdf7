// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ErrorText.h"
#include "cli/CliApp.h"
#include "cli/ProgramArguments.h"

// Rebuilds argv from ProgramArguments' strings; the pointers lead into arguments, which lives
// until the run returns, and the trailing nullptr ends the array without being counted in argc.
int main(int argc, char** argv) {
    std::vector<std::string> arguments = veldrin::ProgramArguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return veldrin::RunReportingErrors(veldrin::RunCli, static_cast<int>(arguments.size()), pointers.data());
}
