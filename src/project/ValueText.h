// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversions of the project file's value texts.
#include <optional>
#include <string>
#include <string_view>

namespace veldrin {

// "True" / "False" in any letter case, or a number (0 false, any other true).
// Raises Error "'<text>' ist kein gültiger boolescher Wert" for anything else, the empty text included.
bool StrToBool(const std::string& AText);
// "True" / "False" as the project file writes them.
const char* BoolToStr(bool AValue);
// A whole decimal number that fits 32 bits, with at most one sign ("+7", "-7"), else nothing.
std::optional<int> TryStrToInt(std::string_view AText);
// The same, with `ADefault` for anything else.
int StrToIntDef(const std::string& AText, int ADefault);

} // namespace veldrin
