// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Dates.h"

#include <cstdlib>

#include <fmt/format.h>

namespace veldrin {

std::string FormatDate(const std::tm& local, std::string_view format) {
    std::string out;
    for (size_t i = 0; i < format.size();) {
        std::string_view rest = format.substr(i);
        if (rest.substr(0, 4) == "yyyy") {
            out += fmt::format("{:04d}", local.tm_year + 1900);
            i += 4;
        } else if (rest.substr(0, 2) == "mm") {
            out += fmt::format("{:02d}", local.tm_mon + 1);
            i += 2;
        } else if (rest.substr(0, 2) == "dd") {
            out += fmt::format("{:02d}", local.tm_mday);
            i += 2;
        } else {
            out += format[i++];
        }
    }
    return out;
}

std::string FormatDate(std::time_t t, std::string_view format) {
    std::tm local{};
    localtime_r(&t, &local);
    return FormatDate(local, format);
}

std::string DayText(std::time_t t) {
    // Plain arrays: with mingw's emulated thread storage, a thread_local with a destructor breaks the heap at
    // thread end.
    struct TDay {
        std::time_t From = 1, To = 0;  // [From, To): the seconds of the day
        char Text[16] = {};
        char Zone[64] = {};            // TZ as it was; a longer one is never cached
    };
    thread_local TDay day;
    const char* tz = std::getenv("TZ");
    const std::string_view zone = tz ? tz : "";
    if (t >= day.From && t < day.To && zone == day.Zone) return day.Text;
    std::tm local{};
    localtime_r(&t, &local);
    const std::string text = FormatDate(local, "yyyy-mm-dd");
    day.From = 1, day.To = 0;
    if (text.size() >= sizeof day.Text || zone.size() >= sizeof day.Zone) return text;
    text.copy(day.Text, text.size());
    day.Text[text.size()] = '\0';
    zone.copy(day.Zone, zone.size());
    day.Zone[zone.size()] = '\0';
    std::tm start = local;
    start.tm_hour = start.tm_min = start.tm_sec = 0;
    start.tm_isdst = -1;
    std::tm next = start;
    ++next.tm_mday;
    day.From = std::mktime(&start);
    day.To = std::mktime(&next);
    // A day mktime cannot place (a time zone without midnight that day) is not cached.
    if (day.From == -1 || day.To == -1 || t < day.From || t >= day.To) day.From = 1, day.To = 0;
    return text;
}

std::string TodayText() { return FormatDate(std::time(nullptr), "yyyy-mm-dd"); }

bool IsValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int max = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= max;
}

} // namespace veldrin
