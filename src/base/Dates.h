// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <ctime>
#include <string>
#include <string_view>

namespace veldrin {

// Formats a local time: "yyyy" year, "mm" month, "dd" day, every other character itself.
std::string FormatDate(const std::tm& local, std::string_view format);
std::string FormatDate(std::time_t t, std::string_view format);
// The local date of t as "yyyy-mm-dd"; the day last asked for on this thread is answered without a conversion, as
// the files of a site share few days.
std::string DayText(std::time_t t);
// Today's local date as "yyyy-mm-dd".
std::string TodayText();
// Year 1-9999, month 1-12, day within the month (leap years observed).
bool IsValidDate(int year, int month, int day);

} // namespace veldrin
