// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// sitemap.html: the user's template, whose text between two marker lines each run replaces with the page list.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "generation/HtmlPageList.h"

namespace veldrin {

class TSitemapProject;
class TUserInterface;

// Whether AFileName can take the page list, asking through the project's user interface: a missing template
// (when AShowMsg) becomes the example page after the user's OK; one without its marker lines gives a warning
// and false. Cancel raises the user's abort; an unreadable template raises Error naming it.
bool ValidateHtmlTemplate(TSitemapProject& AProject, const std::string& AFileName, bool AShowMsg);

// How the page list is written into the template.
enum class THtmlEncoding {
    Utf8,    // the template holds non-ASCII bytes, all of them well-formed UTF-8
    Cp1252,  // the template holds other non-ASCII bytes; unmappable characters become &#NNN;
    Ascii    // the template is pure ASCII; every non-ASCII character becomes &#NNN;
};

// The template's bytes: only a regular file (a symbolic link is followed) of at most kMaxTemplateFileBytes;
// raises Error naming the file otherwise. AReserveExtra: room kept behind the bytes (ReadFileBytes).
std::string ReadTemplate(const std::string& AFileName, size_t AReserveExtra = 0);

THtmlEncoding DecideHtmlEncoding(std::string_view templateBytes);
// Reads the file (Error when it cannot be read) and decides.
THtmlEncoding ReadHtmlEncoding(const std::string& AFileName);

// The warning shown when the marker lines are missing (links written as anchors).
std::string MarkersMissingText();

// Replaces whatever stands between the markers of AHTMLFileName with ALines, keeping every other byte.
// Missing markers (or the end marker first): warning through ui, file unchanged, false.
// Raises Error when the file cannot be read or written.
bool WriteHtmlPageList(TUserInterface& ui, const std::string& AHTMLFileName, const TLineList& ALines,
                       THtmlEncoding AEncoding);

} // namespace veldrin
