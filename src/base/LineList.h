// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list of text lines kept as one buffer.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldrin {

// The lines of a text file in the making, each followed by CR LF in one growing buffer: a million
// short lines cost their characters and two bytes each, not a string object apiece, and the file's
// text is there without joining. Lines hold no line breaks of their own.
class TLineList {
public:
    TLineList() = default;
    TLineList(std::initializer_list<std::string_view> ALines);
    TLineList(const std::vector<std::string>& ALines);

    void push_back(std::string_view ALine);
    void emplace_back(std::string_view ALine) { push_back(ALine); }
    // Room for ABytes of text in all, so that a large list does not grow (and copy itself) step by step.
    void reserve(size_t ABytes) { FText.reserve(ABytes); }
    // Puts each text before the byte at its offset (offsets in ascending order, into the text as it is now), in
    // place: the text moves once, from the back, so that a large list needs no second copy of itself. A text is
    // whole lines (each with its CR LF) put at a line's start, or a piece without line breaks put inside a line.
    void Insert(const std::vector<std::pair<size_t, std::string>>& AInserts);
    size_t size() const { return FCount; }
    bool empty() const { return FCount == 0; }

    // Every line followed by CR LF.
    const std::string& Text() const { return FText; }
    // The lines one by one (for checks of small lists).
    std::vector<std::string> ToVector() const;

private:
    std::string FText;
    size_t FCount = 0;
};

} // namespace veldrin
