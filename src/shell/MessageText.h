// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Message texts of the program as the dialogs show them. A text is plain text with CR LF line
// breaks and optional <a href="...">links</a>.
#include <QString>
#include <string>

namespace veldrin {

// Rich text for a label: everything HTML-escaped, line breaks kept, each well-formed link a link.
QString MessageTextToHtml(const std::string& text);
// Plain text for a label or message box: CR LF and CR become LF; link markup stays as it is.
QString MessageTextToPlain(const std::string& text);

} // namespace veldrin
