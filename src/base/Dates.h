#pragma once
#include <ctime>
#include <string>
#include <string_view>

namespace veldrin {

// Formats a local time: "yyyy" year, "mm" month, "dd" day, every other character itself.
std::string FormatDate(const std::tm& local, std::string_view format);
std::string FormatDate(std::time_t t, std::string_view format);
// Today's local date as "yyyy-mm-dd".
std::string TodayText();
// Year 1-9999, month 1-12, day within the month (leap years observed).
bool IsValidDate(int year, int month, int day);

} // namespace veldrin
