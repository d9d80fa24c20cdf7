// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page list that a run puts between the markers of sitemap.html: links grouped by folder.
#include <string>

#include "base/LineList.h"

namespace veldrin {

// Upper-cases the first character, or the second when the text starts with "(" or "[".
std::string CapitalizeHeading(const std::string& AText);

// " (dd.mm.yyyy)" from a "yyyy-mm-dd" display date; empty when !ADateInHtml.
std::string HtmlDateText(const std::string& ADisplayDate, bool ADateInHtml);

// The href value for a raw URL path: "./" when empty, else percent-encoded and attribute-escaped.
std::string HtmlLinkTarget(const std::string& AUrlPath);

// The lines of one run's page list, UTF-8 while building.
class THtmlPageList {
public:
    THtmlPageList();

    // Starts a new heading when AFolder (relative folder with '/' between names and at the end,
    // "" for the root) differs from the folder of the previous listed file. A backslash is part of
    // a name here, never a separator.
    void EnterFolder(const std::string& AFolder);
    // One link line; ATitle is HTML text and stays as it is.
    void AddLink(const std::string& AUrlPath, const std::string& ATitle, const std::string& ADateText);
    void AddRawLine(const std::string& ALine);
    void Close();

    const TLineList& Lines() const { return FLines; }

private:
    TLineList FLines;
    std::string FCurrentFolder;
};

} // namespace veldrin
