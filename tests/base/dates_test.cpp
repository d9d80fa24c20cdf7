// SPDX-License-Identifier: GPL-3.0-or-later
// The cached day of a time is the day the full conversion gives, across midnights and daylight-saving changes.
#include "base/Dates.h"
#include "support/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace veldrin {
namespace {

TEST(DayText, IsTheDateOfEveryTimeAcrossMidnightsAndClockChanges) {
    VELDRIN_SKIP_ON_WINDOWS("the time zone is set through TZ with a zone name, which the Windows C library does not read");
    // Berlin changes its clocks twice a year; the test steps through a year with it, in steps that hit the hours
    // just before and after every midnight, and back again.
    const char* old = std::getenv("TZ");
    const std::string before = old ? old : "";
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    const std::time_t start = 1703980800;  // 2023-12-31 00:00 UTC
    for (std::time_t t = start; t < start + 366 * 86400; t += 37 * 60)
        ASSERT_EQ(DayText(t), FormatDate(t, "yyyy-mm-dd")) << t;
    for (std::time_t t = start + 366 * 86400; t > start; t -= 3541)
        ASSERT_EQ(DayText(t), FormatDate(t, "yyyy-mm-dd")) << t;
    EXPECT_EQ(DayText(1711846800), "2024-03-31");  // 01:00 UTC, the hour the clocks go forward
    EXPECT_EQ(DayText(1711922399), "2024-03-31");  // 23:59:59 local time that day
    EXPECT_EQ(DayText(1711922400), "2024-04-01");
    if (old) ::setenv("TZ", before.c_str(), 1); else ::unsetenv("TZ");
    ::tzset();
}

} // namespace
} // namespace veldrin
