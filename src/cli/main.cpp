// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ErrorText.h"
#include "cli/CliApp.h"

int main(int argc, char** argv) { return veldrin::RunReportingErrors(veldrin::RunCli, argc, argv); }
