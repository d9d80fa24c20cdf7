// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"
#include "base/ErrorText.h"

// Errors inside the event loop are shown in the error box; what escapes before or after it ends here.
int main(int argc, char** argv) { return veldrin::RunReportingErrors(veldrin::RunApplication, argc, argv); }
