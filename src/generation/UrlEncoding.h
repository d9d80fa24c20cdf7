// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turning relative paths into URLs that survive any file name, and escaping for XML.
#include <string>
#include <string_view>

namespace veldrin {

// Percent-encodes the UTF-8 bytes of a URL path: unreserved characters, sub-delimiters,
// ':', '@' and '/' stay, everything else becomes %XX (upper-case hex).
std::string EncodeUrlPath(std::string_view path);
// Percent-encodes a query value: like a path, but '&', '=', '+', ';' and '#' are encoded too.
std::string EncodeUrlQueryValue(std::string_view value);
// Escapes &, <, >, " and ' for XML element text and attribute values.
std::string XmlEscape(std::string_view text);

} // namespace veldrin
