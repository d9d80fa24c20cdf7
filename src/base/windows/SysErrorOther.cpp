// SPDX-License-Identifier: GPL-3.0-or-later
// An error code of the system without an errno value is named by the system itself, in German where the
// system has that language, else in the user's.
#include "base/SysErrorText.h"

#include "base/windows/WinApi.h"

#include <fmt/format.h>

namespace veldrin {
namespace {

std::wstring MessageOf(DWORD ACode, DWORD ALanguage) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, ACode, ALanguage, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", n);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    return text;
}

} // namespace

std::string OtherSysErrorText(int errnoValue) {
    if (errnoValue < kWindowsErrorBase) return fmt::format("Systemfehler {}.", errnoValue);
    const DWORD code = static_cast<DWORD>(errnoValue - kWindowsErrorBase);
    std::wstring text = MessageOf(code, MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN));
    if (text.empty()) text = MessageOf(code, 0);
    if (text.empty()) return fmt::format("Systemfehler {}.", code);
    return fmt::format("{} (Systemfehler {}).", Utf8(text), code);
}

} // namespace veldrin
