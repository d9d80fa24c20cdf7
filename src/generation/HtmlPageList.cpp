// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/HtmlPageList.h"

#include "base/Text.h"
#include "generation/UrlEncoding.h"

namespace veldrin {
namespace {

// Characters from `pos` on, at most `count`, nothing past the end.
std::string Slice(const std::string& text, size_t pos, size_t count) {
    // A position at or past the end gives an empty string instead of letting substr throw, so a
    // short date yields empty pieces.
    return pos < text.size() ? text.substr(pos, count) : std::string();
}

} // namespace

// "(alt)" gives "(Alt)". A lone "(" has no second character and falls through to position 0.
std::string CapitalizeHeading(const std::string& AText) {
    if (AText.empty()) return AText;
    bool bracket = AText[0] == '(' || AText[0] == '[';
    if (bracket && AText.size() > 1) return UpperCodePointAt(AText, 1);
    return UpperCodePointAt(AText, 0);
}

std::string HtmlDateText(const std::string& ADisplayDate, bool ADateInHtml) {
    if (!ADateInHtml) return "";
    // The pieces are taken from yyyy-mm-dd: day at 8, month at 5, year at 0.
    return " (" + Slice(ADisplayDate, 8, 2) + "." + Slice(ADisplayDate, 5, 2) + "." + Slice(ADisplayDate, 0, 4) + ")";
}

std::string HtmlLinkTarget(const std::string& AUrlPath) {
    // An empty path is the site root, linked relative to the page.
    if (AUrlPath.empty()) return "./";
    return XmlEscape(EncodeUrlPath(AUrlPath));
}

// The list starts with an open paragraph. Each heading closes the current one and opens a new one,
// and Close ends the last.
THtmlPageList::THtmlPageList() { FLines.emplace_back("<p>"); }

void THtmlPageList::EnterFolder(const std::string& AFolder) {
    // FCurrentFolder starts empty, so root files listed first get no heading.
    if (AFolder == FCurrentFolder) return;
    FCurrentFolder = AFolder;
    std::string heading = AFolder;
    // "docs/" becomes the heading "Docs".
    if (!heading.empty() && heading.back() == '/') heading.pop_back();
    heading = CapitalizeHeading(heading);
    // Folder names are file-system text, not markup: "R&D" or "<neu>" must not break the page.
    FLines.emplace_back("</p>");
    FLines.push_back("<h2><br />" + XmlEscape(heading) + "</h2>");
    FLines.emplace_back("<p>");
}

void THtmlPageList::AddLink(const std::string& AUrlPath, const std::string& ATitle, const std::string& ADateText) {
    FLines.push_back("<a href=\"" + HtmlLinkTarget(AUrlPath) + "\">" + ATitle + "</a>" + ADateText + "<br />");
}

void THtmlPageList::AddRawLine(const std::string& ALine) { FLines.push_back(ALine); }

void THtmlPageList::Close() { FLines.emplace_back("</p>"); }

} // namespace veldrin
