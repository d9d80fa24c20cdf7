// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the command line needs to know of the terminal it writes to.
#include <cstdio>

namespace veldrin {

// Sets the terminal up for the program's text: UTF-8 and the escape sequences of the progress line (Windows
// consoles need to be told; elsewhere there is nothing to do).
void PrepareConsole();

// Whether the stream is a terminal (a console on Windows).
bool IsTerminal(std::FILE* AStream);

// The terminal's width in columns; 0 when the stream is no terminal or the width is unknown.
int TerminalColumns(std::FILE* AStream);

} // namespace veldrin
