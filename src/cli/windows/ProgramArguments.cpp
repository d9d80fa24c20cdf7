// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProgramArguments.h"

#include <windows.h>

#include <shellapi.h>

namespace veldrin {
namespace {

// The first call measures the UTF-8 size including the terminating zero, so 1 means an empty text
// and 0 a failure; both give "".
std::string Utf8Of(const wchar_t* AText) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, AText, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, AText, -1, text.data(), size, nullptr, nullptr);
    text.pop_back();  // the terminating zero
    return text;
}

} // namespace

// Rereads the command line as UTF-16 and converts each argument to UTF-8. If that fails, argv is
// used as it came.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8Of(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

} // namespace veldrin
