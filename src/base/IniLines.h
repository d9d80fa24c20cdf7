// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An INI text read and changed line by line: a few values change while every other byte stays as the
// user left it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrin {

struct TIniValue {
    std::string Section;
    std::string Key;
    std::string Value;
};

// Lines end with CR LF, LF or CR. Sections and keys are matched trimmed, with the letter case of A-Z
// ignored; lines starting with ';' or '#' are comments; a line that is neither a section "[name]" nor
// "key=value" belongs to nobody.
class TIniText {
public:
    explicit TIniText(std::string_view text);

    // The value of the key's last line in any block of the section, trimmed; nothing without one.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // Every line of the key in every block of its section gets the value (line breaks in it become
    // spaces). A missing key is added after the last entry of its section's last block, a missing
    // section at the end. Comments, blank lines, unknown sections and keys, the lines that belong to
    // nobody, and the text's line ends stay; new lines end with CR LF where the text has
    // one, with CR in a text of CR line ends, else with LF.
    void Set(const TIniValue& v);
    std::string Text() const;

    struct TLine {
        std::string Text;   // without its line end
        std::string End;    // "\r\n", "\n", "\r", or empty for a last line without one
    };

private:
    std::vector<TLine> FLines;
    std::string FEnd;
};

} // namespace veldrin
