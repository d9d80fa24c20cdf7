// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Console.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace veldrin {

void PrepareConsole() {}

bool IsTerminal(std::FILE* AStream) { return AStream && ::isatty(::fileno(AStream)) != 0; }

int TerminalColumns(std::FILE* AStream) {
    struct winsize size {};
    // A null stream or a failed ioctl, as on a pipe or file, gives 0, and so does a terminal
    // reporting width 0.
    if (!AStream || ::ioctl(::fileno(AStream), TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

} // namespace veldrin
