// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a page's canonical link names the URL the project gives the page, and the URL rules behind it.
#include <functional>
#include <string>
#include <string_view>

namespace veldrin {

// Reference resolution of AHref against the absolute URL ABase (RFC 3986, strict: a scheme in AHref makes it
// absolute), path segments "." and ".." removed.
std::string ResolveUrl(const std::string& ABase, const std::string& AHref);

// The URL in a form two URLs of the same resource share: scheme and host lower case, default port (80/443) and an
// empty port dropped, percent-encodings of unreserved characters decoded and the other hex digits upper case, bytes
// that may not stand in a URL (non-ASCII, spaces, a '%' without two hex digits) percent-encoded, dot segments
// removed, empty path = "/", fragment dropped.
std::string NormalizeUrl(const std::string& AUrl);

// The page AHref names from a page at ABase, in a form two hrefs of the same page share: resolved, normalised, and
// with a last path segment that AIsIndexName calls an index file name dropped (`…/a/index.html` is `…/a/`). The
// href is cleaned as browsers clean it. An empty href names ABase itself.
std::string SamePageUrl(const std::string& ABase, std::string_view AHref,
                        const std::function<bool(std::string_view AFileName)>& AIsIndexName);

struct TCanonicalVerdict {
    enum class EKind { Keep, ListAs, LeaveOut };
    EKind Kind = EKind::Keep;
    std::string Url;  // ListAs: the URL to list instead; LeaveOut: the canonical target, resolved
};

// APageUrl: the URL the project gives the page (percent-encoded as in sitemap.xml). AOwnFileUrl: when the project
// lists the page under another URL than its own file's (an index file under its folder URL `…/a/`), the URL of the
// file itself (`…/a/index.html`); else empty. AHref: the page's canonical href as written (empty: none).
// AProjectUrl: the project's URL (its scheme counts as a web scheme). AIsIndexName: whether a file name is an index
// file name of the project, so that `…/a/index.html` and `…/a/` name the same page.
// Keep: no canonical, one that is ignored (a scheme other than http, https and the project's, or a web URL without
// a host), or one that names the page's URL. ListAs: it names the page's own file (AOwnFileUrl). LeaveOut: it names
// another URL.
TCanonicalVerdict JudgeCanonical(const std::string& APageUrl, const std::string& AOwnFileUrl, const std::string& AHref,
                                 const std::string& AProjectUrl,
                                 const std::function<bool(std::string_view AFileName)>& AIsIndexName);

} // namespace veldrin
