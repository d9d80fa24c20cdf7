// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Character references in HTML attribute values.
#include <string>
#include <string_view>

namespace veldrin {

// The value with its numeric references ("&#233;", "&#xE9;", the ';' may be missing) and the named
// references &amp; &quot; &apos; &lt; &gt; &nbsp; decoded to UTF-8. A numeric reference to no
// character (zero, a surrogate, beyond U+10FFFF) gives U+FFFD; any other '&' stays as written.
std::string DecodeCharacterReferences(std::string_view AValue);

} // namespace veldrin
