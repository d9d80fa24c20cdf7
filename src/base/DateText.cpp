// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/DateText.h"

#include "base/Dates.h"

#include <cmath>
#include <fmt/format.h>
#include <optional>

namespace veldrin {

namespace {

// Days of 1899-12-30 in the proleptic Gregorian day count used below (days since 1970-01-01).
constexpr long kEpochShift = -25569;

// Whole number as a text of digits with an optional sign; nothing else (no blanks).
std::optional<int> WholeNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // A leading sign is skipped here; a lone sign is then refused by the next check.
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // The cap ends the loop long before value could overflow.
        if (value > 1000000) return std::nullopt;
    }
    return text[0] == '-' ? -static_cast<int>(value) : static_cast<int>(value);
}

std::string Part(const std::string& text, size_t start, size_t count) {
    // A start past the end gives an empty part, which WholeNumber refuses; substr shortens a count
    // past the end, so "2024-1" yields month "1".
    return start < text.size() ? text.substr(start, count) : std::string();
}

} // namespace

long DaysFromCivil(int year, int month, int day) {
    // Howard Hinnant's days_from_civil, shifted to the 1899-12-30 epoch.
    long y = year - (month <= 2 ? 1 : 0);
    // Negative y is lowered by 399 so that the truncating division rounds down.
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Subtracting kEpochShift moves the count from 1970-01-01 to 1899-12-30: 1970-01-01 gives
    // 25569, and 1899-12-31 gives 1.
    return era * 146097 + doe - 719468 - kEpochShift;
}

void CivilFromDays(long days, int& year, int& month, int& day) {
    long z = days + kEpochShift + 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long y = yoe + era * 400;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March, so 10 and 11 are January and February, whose year is one
    // higher.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2 ? 1 : 0));
}

TDateValue DateTextToDate(const std::string& AText) {
    if (AText.empty()) return 0;
    auto year = WholeNumber(Part(AText, 0, 4));
    auto month = WholeNumber(Part(AText, 5, 2));
    auto day = WholeNumber(Part(AText, 8, 2));
    // IsValidDate rejects impossible days, so "2023-02-29" gives 0.
    if (!year || !month || !day || !IsValidDate(*year, *month, *day)) return 0;
    return static_cast<TDateValue>(DaysFromCivil(*year, *month, *day));
}

std::string DateToDateText(TDateValue ADate) {
    // The negated test also turns NaN, which fails every comparison, into the empty text.
    if (!(ADate >= 1.0)) return {};
    int year = 0, month = 0, day = 0;
    // floor drops the time of day: 1.75 gives "1899-12-31".
    CivilFromDays(static_cast<long>(std::floor(ADate)), year, month, day);
    return fmt::format("{:04d}-{:02d}-{:02d}", year, month, day);
}

} // namespace veldrin
