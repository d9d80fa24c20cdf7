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
    // Out of line: Element is complete only in Mask.cpp.
    ~TMask();
    TMask(const TMask&);
    TMask(TMask&&) noexcept;
    TMask& operator=(const TMask&);
    TMask& operator=(TMask&&) noexcept;
    bool Matches(std::string_view text) const;

private:
    struct Element;
    std::vector<Element> FElements;
};

// Convenience for one-off matches; same rules and errors as TMask.
bool MatchesMask(std::string_view text, std::string_view mask);

} // namespace veldrin
