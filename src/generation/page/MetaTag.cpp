// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/page/MetaTag.h"

#include "base/Text.h"
#include "generation/HtmlReferences.h"


#include <optional>
#include <string>

namespace veldrin {
namespace {

// Each view points into the text given to ReadAttributes, so a TTagAttributes is only usable while
// that text lives.
struct TTagAttributes {
    // The first value of each attribute, as HTML keeps it; absent when not given.
    std::optional<std::string_view> Name, Content, Charset, HttpEquiv, Rel, Href, Hreflang, Type;
};

// Trims only the five HTML white-space bytes at both ends and returns a view of the same bytes; an
// all-space input gives an empty view.
std::string_view TrimSpace(std::string_view s) {
    while (!s.empty() && IsHtmlSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsHtmlSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Trims before comparing, so a value of " Robots " matches "robots"; an absent attribute never
// matches.
bool IsValue(const std::optional<std::string_view>& value, std::string_view lowerText) {
    return value && SameAsciiIgnoreCase(TrimSpace(*value), lowerText);
}

// The attributes between the tag name and the closing byte. An attribute without "=" has an
// empty value; a quoted value runs to the same quote, an unquoted one to white space.
TTagAttributes ReadAttributes(std::string_view s) {
    TTagAttributes found;
    size_t i = 0;
    auto skip = [&](auto pred) {
        while (i < s.size() && pred(s[i])) ++i;
    };
    while (true) {
        // Slashes are skipped like white space, so a self-closing "/" or "<meta/name=x" yields no
        // attribute of its own.
        skip([](char c) { return IsHtmlSpace(c) || c == '/'; });
        if (i >= s.size()) break;
        // Taking the first byte unconditionally makes every round advance by at least one byte, so
        // the loop always ends; "=x" reads as the name "=x".
        size_t nameStart = i++;  // a name may begin with '='
        skip([](char c) { return !IsHtmlSpace(c) && c != '/' && c != '='; });
        // Lowered so that NAME, Name and name select the same slot below.
        std::string name = LowerAscii(s.substr(nameStart, i - nameStart));
        skip(IsHtmlSpace);
        std::string_view value;
        // Only an "=" (white space allowed before it) gives a value; otherwise the attribute keeps
        // an empty value.
        if (i < s.size() && s[i] == '=') {
            ++i;
            skip(IsHtmlSpace);
            if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
                // An unclosed quote runs to the end of the text, so content="a b gives "a b"; i
                // may then pass s.size(), which every later check treats as the end.
                size_t close = s.find(s[i], i + 1);
                size_t stop = close == std::string_view::npos ? s.size() : close;
                value = s.substr(i + 1, stop - i - 1);
                i = stop + 1;
            } else {
                size_t valueStart = i;
                // An unquoted value ends only at white space, so "/" stays in it, as in href=/a/.
                skip([](char c) { return !IsHtmlSpace(c); });
                value = s.substr(valueStart, i - valueStart);
            }
        }
        // Later duplicates are ignored, and an empty first occurrence still takes the slot: "name
        // name=robots" leaves Name empty.
        auto keepFirst = [&](std::optional<std::string_view>& slot) {
            if (!slot) slot = value;
        };
        // Attributes with any other name are read past and dropped.
        if (name == "name") keepFirst(found.Name);
        else if (name == "content") keepFirst(found.Content);
        else if (name == "charset") keepFirst(found.Charset);
        else if (name == "http-equiv") keepFirst(found.HttpEquiv);
        else if (name == "rel") keepFirst(found.Rel);
        else if (name == "href") keepFirst(found.Href);
        else if (name == "hreflang") keepFirst(found.Hreflang);
        else if (name == "type") keepFirst(found.Type);
    }
    return found;
}

// True when the white-space separated list holds the token, letter case ignored.
bool HasToken(std::string_view list, std::string_view lowerToken) {
    // Each round skips white space and then one token; trailing white space leaves i at the end,
    // which ends the loop.
    for (size_t i = 0; i < list.size();) {
        while (i < list.size() && IsHtmlSpace(list[i])) ++i;
        size_t start = i;
        while (i < list.size() && !IsHtmlSpace(list[i])) ++i;
        // The length check keeps an empty last token from being compared.
        if (i > start && SameAsciiIgnoreCase(list.substr(start, i - start), lowerToken)) return true;
    }
    return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Moves past "url", white space, "=" and white space, letter case ignored; false (and i kept) when
// they are not there.
bool SkipUrlName(std::string_view s, size_t& i) {
    // Works on a copy, so i moves only on success; "URL = /x" leaves i at "/".
    size_t j = i;
    for (char letter : std::string_view("url"))
        if (j >= s.size() || LowerAsciiChar(s[j++]) != letter) return false;
    while (j < s.size() && IsHtmlSpace(s[j])) ++j;
    if (j >= s.size() || s[j] != '=') return false;
    ++j;
    while (j < s.size() && IsHtmlSpace(s[j])) ++j;
    i = j;
    return true;
}

// Removes white space inside the text too, not only at its ends.
std::string WithoutSpace(std::string_view s) {
    std::string out;
    for (char c : s)
        if (!IsHtmlSpace(c)) out += c;
    return out;
}

} // namespace

bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::string CharsetOfContentType(std::string_view AContent) {
    // A lowered copy keeps positions equal to the input and makes the returned charset lower case.
    std::string lower = LowerAscii(AContent);
    // Each occurrence is tried in turn; one not followed by "=" is passed over, and searching from
    // at + 1 keeps the loop moving.
    for (size_t at = lower.find("charset"); at != std::string::npos; at = lower.find("charset", at + 1)) {
        size_t i = at + 7;
        while (i < lower.size() && IsHtmlSpace(lower[i])) ++i;
        if (i >= lower.size() || lower[i] != '=') continue;
        ++i;
        while (i < lower.size() && IsHtmlSpace(lower[i])) ++i;
        // A quoted value needs its closing quote; without it the result is empty and no later
        // occurrence is tried.
        if (i < lower.size() && (lower[i] == '"' || lower[i] == '\'')) {
            size_t close = lower.find(lower[i], i + 1);
            if (close == std::string::npos) return "";
            return lower.substr(i + 1, close - i - 1);
        }
        // "text/html; charset=iso-8859-1" stops at the end of the text and gives "iso-8859-1";
        // "charset=;" gives an empty charset.
        size_t stop = i;
        while (stop < lower.size() && !IsHtmlSpace(lower[stop]) && lower[stop] != ';') ++stop;
        return lower.substr(i, stop - i);
    }
    return "";
}

bool RefreshHasTarget(std::string_view AContent) {
    const std::string_view s = AContent;
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < s.size() && IsHtmlSpace(s[i])) ++i;
    };
    auto at = [&](char c) { return i < s.size() && s[i] == c; };
    // The delay: digits, or a fraction that begins with '.'.
    skipSpace();
    // Without a leading delay there is no refresh, so "url=/x" alone is false.
    if (!(i < s.size() && IsDigit(s[i])) && !at('.')) return false;
    while (i < s.size() && (IsDigit(s[i]) || s[i] == '.')) ++i;
    if (i < s.size()) {
        // Only one ";" or "," is taken, with white space on either side: "0 ; url=/x" reaches
        // "url".
        if (!at(';') && !at(',') && !IsHtmlSpace(s[i])) return false;  // "5x": no refresh at all
        skipSpace();
        if (at(';') || at(',')) ++i;
        skipSpace();
    }
    const size_t start = i;
    // A "u" that does not begin "url=" is the target's first letter.
    if (i < s.size() && LowerAsciiChar(s[i]) == 'u' && !SkipUrlName(s, i)) return !TrimSpace(s.substr(start)).empty();
    std::string_view target = s.substr(i);
    // An unclosed quote makes find return npos, and substr then runs to the end; "url=''" leaves
    // an empty target and gives false.
    if (at('"') || at('\'')) target = target.substr(1, target.find(s[i], 1) - 1);
    return !TrimSpace(target).empty();
}

void ApplyLinkTag(std::string_view ATag, THeadInfo& AInfo) {
    // The tag must begin with the five bytes "<link" and end with one closing byte; both are cut
    // off before the attributes are read.
    TTagAttributes link = ReadAttributes(ATag.substr(5, ATag.size() - 6));
    // Both uses need rel and href, so a link lacking either changes nothing.
    if (!link.Rel || !link.Href) return;
    // A canonical href that trims to empty leaves the field empty, so a later canonical link can
    // still set it.
    if (AInfo.CanonicalHref.empty() && HasToken(*link.Rel, "canonical"))
        AInfo.CanonicalHref = TrimSpace(DecodeCharacterReferences(*link.Href));
    // A typed alternate (a feed, "application/rss+xml") is another format, not a language version.
    const bool otherFormat = link.Type && !IsValue(link.Type, "text/html");
    if (link.Hreflang && HasToken(*link.Rel, "alternate") && !otherFormat && AInfo.Alternates.size() < kMaxAlternates)
        AInfo.Alternates.push_back({std::string(TrimSpace(DecodeCharacterReferences(*link.Hreflang))),
                                    std::string(TrimSpace(DecodeCharacterReferences(*link.Href)))});
}

void ApplyMetaTag(std::string_view ATag, THeadInfo& AInfo, bool AOnlyFacts) {
    // "<meta" and the closing '>' (or zero byte) are no attributes.
    TTagAttributes meta = ReadAttributes(ATag.substr(5, ATag.size() - 6));
    // Read even with AOnlyFacts, since the redirect mark is the one fact still open then.
    if (IsValue(meta.HttpEquiv, "refresh") && meta.Content && RefreshHasTarget(*meta.Content))
        AInfo.IsRedirectPage = true;
    if (AOnlyFacts) return;
    // The whole tag is searched, not just its content; NOINDEX is tested first because it contains
    // INDEX: "noindex, follow" gives 0, "index" gives 1, "nofollow" alone leaves Robots as it was.
    if (IsValue(meta.Name, "robots")) {
        std::string upper = UpperAscii(ATag);
        if (upper.find("NOINDEX") != std::string::npos)
            AInfo.Robots = 0;
        else if (upper.find("INDEX") != std::string::npos)
            AInfo.Robots = 1;
    }
    // Within this function a later date tag replaces an earlier one.
    if (IsValue(meta.Name, "date") && meta.Content) AInfo.DateText = WithoutSpace(LowerAscii(*meta.Content));
    // The first non-empty charset stays; a content-type with no charset leaves it empty, so a
    // later tag can still set it, and a charset attribute wins over http-equiv in the same tag.
    if (!AInfo.Charset.empty()) return;
    if (meta.Charset)
        AInfo.Charset = LowerAscii(TrimSpace(*meta.Charset));
    else if (IsValue(meta.HttpEquiv, "content-type") && meta.Content)
        AInfo.Charset = CharsetOfContentType(*meta.Content);
}

} // namespace veldrin
