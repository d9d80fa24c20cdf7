// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Title bytes of a page as UTF-8 text.
#include <string>
#include <string_view>

namespace veldrin {

// Valid UTF-8 stays as it is. Other bytes are read by the page's declared charset: a page that
// declares UTF-8 gets U+FFFD for each broken byte; ISO-8859-15 has its own letters; every
// other declaration, and none, is read as Windows-1252 (as browsers read ISO-8859-1 and ASCII).
std::string DecodeTitle(std::string_view ABytes, std::string_view ACharset);

} // namespace veldrin
