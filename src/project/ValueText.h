#pragma once
// Conversions of the project file's value texts.
#include <string>

namespace veldrin {

// "True" / "False" in any letter case, or a number (0 false, any other true).
// Raises Error "'<text>' ist kein gültiger boolescher Wert" for anything else, the empty text included.
bool StrToBool(const std::string& AText);
// "True" / "False" as the project file writes them.
const char* BoolToStr(bool AValue);
// A whole decimal number that fits 32 bits, else `ADefault`.
int StrToIntDef(const std::string& AText, int ADefault);

} // namespace veldrin
