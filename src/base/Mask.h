// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one file-name mask matcher of the program: include and exclude masks, the index-file
// mask and the history mask. A mask matches the whole text. '*' any run (backslashes
// included), '?' one character, '[set]' / '[!set]' with ranges, ASCII letters ignore case.
#include <string>
#include <string_view>
#include <vector>

namespace veldrin {

class TMask {
public:
    // Raises Error "'<mask>' ist eine ungültige Maske für (<pos>)" for a malformed mask.
    explicit TMask(std::string_view mask);
    // Out of line: TElement is complete only in Mask.cpp.
    ~TMask();
    TMask(const TMask&);
    TMask(TMask&&) noexcept;
    TMask& operator=(const TMask&);
    TMask& operator=(TMask&&) noexcept;
    bool Matches(std::string_view text) const;

private:
    struct TElement;
    bool MatchesElements(std::string_view text) const;
    bool MatchesSegments(std::string_view text) const;

    std::vector<TElement> FElements;
    // Masks of only '*' and ASCII characters (nearly all in practice) are matched bytewise: ASCII
    // bytes never occur inside a multi-byte character, so this gives the same answers, faster.
    bool FBytewise = false;
    std::vector<std::string> FSegments;  // the literal runs between the '*', ASCII letters in lower case
    bool FAnchoredStart = true;           // no '*' before the first run
    bool FAnchoredEnd = true;             // no '*' after the last run
};

// Convenience for one-off matches; same rules and errors as TMask.
bool MatchesMask(std::string_view text, std::string_view mask);

} // namespace veldrin
