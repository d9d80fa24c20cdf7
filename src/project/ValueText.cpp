// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/ValueText.h"

#include "base/Error.h"
#include "base/Text.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <optional>

namespace veldrin {
namespace {

// A decimal number, optionally signed, with a fraction ('.' or ',') and an exponent ("1e0", "-2E3"):
// is it other than zero? Only the digits before the exponent decide that.
std::optional<bool> NumberIsNonZero(const std::string& text) {
    size_t i = 0;
    auto sign = [&] {
        // A sign is optional and at most one is taken.
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    };
    auto digits = [&](bool& nonZero) {
        const size_t start = i;
        // Any nonzero digit, before or after the separator, marks the number as nonzero.
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) nonZero = nonZero || text[i] != '0';
        return i > start;
    };
    bool nonZero = false, unused = false;
    sign();
    bool mantissa = digits(nonZero);
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        // Digits on either side of the separator are enough: ".5" and "5." are valid, but "."
        // alone is not.
        mantissa = digits(nonZero) || mantissa;
    }
    if (!mantissa) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        sign();
        // The exponent needs digits of its own but never affects the result, so "0e5" is false and
        // "1e-9" is true; "1e" is rejected.
        if (!digits(unused)) return std::nullopt;
    }
    // Trailing text such as spaces or "1x" makes the whole value invalid.
    if (i != text.size()) return std::nullopt;
    return nonZero;
}

} // namespace

bool StrToBool(const std::string& AText) {
    std::string lower = LowerAscii(AText);
    if (lower == "true") return true;
    if (lower == "false") return false;
    // The original text is passed, so "0,0" gives false, "2" gives true, and "yes" falls through
    // to the Error.
    if (auto number = NumberIsNonZero(AText)) return *number;
    throw Error(fmt::format("'{}' ist kein gültiger boolescher Wert", AText));
}

const char* BoolToStr(bool AValue) { return AValue ? "True" : "False"; }

std::optional<int> TryStrToInt(std::string_view AText) {
    std::string_view digits = AText;
    // from_chars does not accept a leading '+', so it is stripped here. "+-5" is rejected because
    // from_chars would otherwise read the '-'.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') return std::nullopt;
    }
    if (digits.empty()) return std::nullopt;
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Values outside the 32-bit range and any trailing characters, such as "12abc" or " 12", give
    // nullopt.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

int StrToIntDef(const std::string& AText, int ADefault) { return TryStrToInt(AText).value_or(ADefault); }

} // namespace veldrin
