// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/LeftOutReason.h"

namespace veldrin {

std::string_view ReasonKey(TLeftOutReason AReason) {
    // No default branch: each enumerator returns its own key, the same keys the header lists, in
    // the order of the enumeration.
    switch (AReason) {
    case TLeftOutReason::Empty: return "empty";
    case TLeftOutReason::Feed: return "feed";
    case TLeftOutReason::NoIndex: return "noindex";
    case TLeftOutReason::RedirectPage: return "redirect-page";
    case TLeftOutReason::Canonical: return "canonical";
    case TLeftOutReason::RobotsTxt: return "robots-txt";
    case TLeftOutReason::DuplicateUrl: return "duplicate-url";
    case TLeftOutReason::SymlinkOutside: return "symlink-outside";
    case TLeftOutReason::Missing: return "missing";
    case TLeftOutReason::Redirect: return "redirect";
    case TLeftOutReason::Unreachable: return "unreachable";
    case TLeftOutReason::HreflangOneWay: return "hreflang-one-way";
    case TLeftOutReason::HreflangUnlisted: return "hreflang-unlisted";
    case TLeftOutReason::HreflangConflict: return "hreflang-conflict";
    case TLeftOutReason::HreflangInvalid: return "hreflang-invalid";
    }
    // Only a value outside the enumerators, such as one cast from an integer, falls out of the
    // switch; it gets an empty key.
    return "";
}

} // namespace veldrin
