// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why a file that passed the masks is not listed in the sitemaps (or, for Unreachable, is listed unchecked).
#include <string>
#include <string_view>

namespace veldrin {

// In the order the run decides them for one file.
enum class TLeftOutReason {
    Empty,           // an empty file, left out by the project's rule
    Feed,            // an RSS, Atom or RSS 1.0 feed saved under a page's name
    NoIndex,         // robots noindex
    RedirectPage,    // a meta refresh with a target
    Canonical,       // its canonical link names another URL
    RobotsTxt,       // the site's robots.txt disallows its URL
    DuplicateUrl,    // an earlier file has the same URL
    SymlinkOutside,  // a symbolic link leading out of the local folder
    Missing,         // the server answered, neither 200 nor a redirect
    Redirect,        // the server answered with a redirect
    Unreachable,     // no HTTP answer: listed, but unchecked
    // Listed pages whose language versions (hreflang) are faulty; the detail is the code and the other URL.
    HreflangOneWay,    // the other version does not name the page back
    HreflangUnlisted,  // the other version is not listed: not written
    HreflangConflict,  // one language on two URLs or two languages on one URL: the later is not written
    HreflangInvalid,   // the code has no language code's shape: not written
};

// The key of the report ("empty", "feed", "noindex", "redirect-page", "canonical", "robots-txt", "duplicate-url",
// "symlink-outside", "missing", "redirect", "unreachable", "hreflang-one-way", "hreflang-unlisted",
// "hreflang-conflict", "hreflang-invalid").
std::string_view ReasonKey(TLeftOutReason AReason);

// One file left out: its full path, its URL where it has one, the reason and the reason's detail (the canonical
// target, the robots rule with its line number, the file that keeps a duplicate URL, the redirect target, the HTTP
// status).
struct TLeftOutFile {
    std::string File;
    std::string Url;
    TLeftOutReason Reason = TLeftOutReason::Empty;
    std::string Detail;
};

} // namespace veldrin
