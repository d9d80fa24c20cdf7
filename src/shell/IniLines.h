#pragma once
// Changing a few values of an INI text while every other byte stays as the user left it.
#include <string>
#include <string_view>
#include <vector>

namespace veldrin {

struct TIniValue {
    std::string Section;
    std::string Key;
    std::string Value;
};

// Sets each value in `text`. Sections and keys are matched as the INI reader matches them (trimmed,
// letter case of A-Z ignored, comment lines starting with ';' or '#'); every line of the key in
// every block of its section gets the value. A missing key is added after the last entry of its
// section's last block, a missing section at the end. Comments, blank lines, unknown sections and
// keys, lines the reader ignores, and the text's line ends (CR LF or LF) are kept unchanged.
std::string SetIniValues(std::string_view text, const std::vector<TIniValue>& values);

} // namespace veldrin
