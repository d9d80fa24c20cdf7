// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Date values as the attribute dialog holds them: days counted from 30 December 1899 (value 0),
// the time of day as the fraction. The attribute grid stores dates as text "yyyy-mm-dd".
#include <string>

namespace veldrin {

using TDateValue = double;

// Year from characters 1-4, month from 6-7, day from 9-10 (characters 5 and 8 are not looked at);
// 0 for an empty text, a part that is no whole number, or an impossible date.
TDateValue DateTextToDate(const std::string& AText);
// "yyyy-mm-dd"; empty for values below 1.0.
std::string DateToDateText(TDateValue ADate);

// Day count from 30 December 1899 and back; no range check beyond what the caller passes.
long DaysFromCivil(int year, int month, int day);
void CivilFromDays(long days, int& year, int& month, int& day);

} // namespace veldrin
