// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The attributes of one meta or link tag, read as HTML writes them.
#include "generation/page/HeadScanner.h"

#include <string_view>

namespace veldrin {

// Space, tab, line feed, form feed, carriage return.
bool IsHtmlSpace(char c);

// Applies one whole meta tag (from "<meta" to its closing byte) to the results: a robots tag
// (name "robots") sets the robots state from NOINDEX or INDEX anywhere in the tag, a date tag
// (name "date") sets the date text from its content, and a charset declaration (charset, or
// http-equiv content-type) sets the charset unless one was seen before. Values may stand in
// double, single or no quotes; names and values are compared ignoring letter case.
// A refresh (http-equiv "refresh") whose content names a target marks a redirect page. With
// AOnlyFacts the title, robots, date and charset values are settled and only that mark is read.
void ApplyMetaTag(std::string_view ATag, THeadInfo& AInfo, bool AOnlyFacts = false);

// Applies one whole link tag: the first canonical link ("canonical" among the rel tokens) with a
// non-empty href sets the canonical href; a link with "alternate" among its rel tokens, an hreflang and
// an href (and no type other than text/html) adds a language version, up to kMaxAlternates.
void ApplyLinkTag(std::string_view ATag, THeadInfo& AInfo);

// True when a refresh's content ("0; url=/neu/") names a target after its delay, read as browsers
// read it: "url=" may be left out, the target may stand in quotes.
bool RefreshHasTarget(std::string_view AContent);

// The charset named in a content-type value ("text/html; charset=iso-8859-1"), lower case,
// or empty.
std::string CharsetOfContentType(std::string_view AContent);

} // namespace veldrin
