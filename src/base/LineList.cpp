#include "base/LineList.h"

namespace veldrin {

TLineList::TLineList(std::initializer_list<std::string_view> ALines) {
    for (std::string_view line : ALines) push_back(line);
}

TLineList::TLineList(const std::vector<std::string>& ALines) {
    for (const std::string& line : ALines) push_back(line);
}

void TLineList::push_back(std::string_view ALine) {
    FText.append(ALine).append("\r\n");
    ++FCount;
}

std::vector<std::string> TLineList::ToVector() const {
    std::vector<std::string> lines;
    lines.reserve(FCount);
    for (size_t start = 0; start < FText.size();) {
        size_t end = FText.find("\r\n", start);
        lines.push_back(FText.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace veldrin
