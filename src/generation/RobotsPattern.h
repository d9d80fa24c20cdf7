// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The form in which robots.txt paths and URL paths are compared, and the match of one rule's pattern.
#include <string>
#include <string_view>

namespace veldrin {

// APath in comparison form: %XX of an unreserved character decoded, other %XX kept with upper-case hex, bytes that a
// URL cannot hold raw (non-ASCII, controls, blanks, '"', '<', '>', ...) and a stray '%' encoded. '*' and '$' are
// always encoded, so that they match a rule's %2A and %24. In the query the delimiters of the whole URL (':', '/',
// '?', '@', '[', ']') delimit nothing and are encoded as well; '&', '=' and the rest stay as written.
std::string RobotsComparisonPath(std::string_view APath);

// A rule's value in comparison form: literal parts as in RobotsComparisonPath, a raw '*' kept as "any sequence"
// and a final '$' as "the end of the path".
std::string RobotsComparisonPattern(std::string_view AValue);

// True when the pattern (comparison form) matches the start of the path (comparison form), or all of it when
// the pattern ends in '$'.
bool RobotsPatternMatches(std::string_view APattern, std::string_view APath);

} // namespace veldrin
