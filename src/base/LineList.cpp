// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/LineList.h"

#include <cstring>

namespace veldrin {

TLineList::TLineList(std::initializer_list<std::string_view> ALines) {
    for (std::string_view line : ALines) push_back(line);
}

TLineList::TLineList(const std::vector<std::string>& ALines) {
    for (const std::string& line : ALines) push_back(line);
}

void TLineList::push_back(std::string_view ALine) {
    // ToVector and Insert count lines by CR LF pairs, so the count stays right only while ALine
    // holds no CR LF of its own.
    FText.append(ALine).append("\r\n");
    ++FCount;
}

void TLineList::Insert(const std::vector<std::pair<size_t, std::string>>& AInserts) {
    size_t added = 0;
    for (const auto& [at, text] : AInserts) {
        added += text.size();
        // A text of whole lines adds one line per CR LF; for example, "a\r\nb\r\n" adds 2. A piece
        // put inside a line adds none.
        for (size_t pos = text.find("\r\n"); pos != std::string::npos; pos = text.find("\r\n", pos + 2)) ++FCount;
    }
    if (added == 0) return;
    size_t end = FText.size();
    // The buffer grows once to its final size, and the moves below fill the new bytes.
    FText.resize(end + added);
    // Working from the last insert back, `added` still holds this text plus all earlier ones. The
    // tail from `at` up to `end` moves right by that amount, and then this text lands just before
    // it. For example, "abcd" with (1,"X") and (3,"Y") gives "aXbcYd".
    for (auto it = AInserts.rbegin(); it != AInserts.rend(); ++it) {
        const auto& [at, text] = *it;
        std::memmove(FText.data() + at + added, FText.data() + at, end - at);
        added -= text.size();
        std::memcpy(FText.data() + at + added, text.data(), text.size());
        end = at;
    }
}

std::vector<std::string> TLineList::ToVector() const {
    std::vector<std::string> lines;
    lines.reserve(FCount);
    for (size_t start = 0; start < FText.size();) {
        // Each line ends in CR LF, so the search always finds an end for a start inside the text.
        size_t end = FText.find("\r\n", start);
        lines.push_back(FText.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace veldrin
