#include "project/ValueText.h"

#include "base/Error.h"
#include "base/Text.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <optional>

namespace veldrin {
namespace {

// A decimal number, optionally signed and with a fraction ('.' or ','): is it other than zero?
std::optional<bool> NumberIsNonZero(const std::string& text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digits = false, nonZero = false, separator = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            nonZero = nonZero || c != '0';
        } else if ((c == '.' || c == ',') && !separator) {
            separator = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    return nonZero;
}

} // namespace

bool StrToBool(const std::string& AText) {
    std::string lower = LowerAscii(AText);
    if (lower == "true") return true;
    if (lower == "false") return false;
    if (auto number = NumberIsNonZero(AText)) return *number;
    throw Error(fmt::format("'{}' ist kein gültiger boolescher Wert", AText));
}

const char* BoolToStr(bool AValue) { return AValue ? "True" : "False"; }

int StrToIntDef(const std::string& AText, int ADefault) {
    std::string_view digits = AText;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') return ADefault;
    }
    if (digits.empty()) return ADefault;
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return ADefault;
    return value;
}

} // namespace veldrin
