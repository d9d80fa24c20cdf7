// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Console.h"

#include <fcntl.h>
#include <io.h>
#include <cstdlib>
#include <windows.h>

namespace veldrin {
namespace {

HANDLE ConsoleOf(std::FILE* AStream) {
    if (!AStream) return nullptr;
    const int fd = ::_fileno(AStream);
    if (fd < 0) return nullptr;
    const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    return h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) ? h : nullptr;
}

void EnableEscapes(std::FILE* AStream) {
    const HANDLE console = ConsoleOf(AStream);
    DWORD mode = 0;
    if (console && ::GetConsoleMode(console, &mode))
        ::SetConsoleMode(console, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

UINT gOutputCodePage = 0;
UINT gInputCodePage = 0;

// The console belongs to the shell that started the program: it gets its code pages back.
void RestoreCodePages() {
    if (gOutputCodePage) ::SetConsoleOutputCP(gOutputCodePage);
    if (gInputCodePage) ::SetConsoleCP(gInputCodePage);
}

} // namespace

void PrepareConsole() {
    // Lines end with "\n" as the program writes them, in a pipe or file as on the console (which starts a new
    // line on it alone): reports read by scripts look alike on every system.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    // The program's text is UTF-8, and so is what the user types in answer to a question.
    gOutputCodePage = ::GetConsoleOutputCP();
    gInputCodePage = ::GetConsoleCP();
    ::SetConsoleOutputCP(CP_UTF8);
    ::SetConsoleCP(CP_UTF8);
    std::atexit(RestoreCodePages);
    EnableEscapes(stdout);
    EnableEscapes(stderr);
}

bool IsTerminal(std::FILE* AStream) { return ConsoleOf(AStream) != nullptr; }

int TerminalColumns(std::FILE* AStream) {
    const HANDLE console = ConsoleOf(AStream);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!console || !::GetConsoleScreenBufferInfo(console, &info)) return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

} // namespace veldrin
