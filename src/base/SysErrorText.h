// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// German texts for system error numbers, independent of the C library's locale and language.
#include <string>

namespace veldrin {

// The German sentence for an errno value, e.g. "Zugriff verweigert."; "Systemfehler <n>." when unknown.
std::string SysErrorText(int errnoValue);

// The sentence for a value without a German text of its own: "Systemfehler <n>."; on Windows the system's
// own text for an error code that has no errno value.
std::string OtherSysErrorText(int errnoValue);

} // namespace veldrin
