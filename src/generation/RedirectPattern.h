// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What most redirects of a URL check have in common, as a hint for the closing message: the setting that would
// have given the URLs the server wants.
#include "generation/UrlCheck.h"

#include <string>
#include <vector>

namespace veldrin {

// A German line naming the setting to change when more than half of ACheckedCount checked URLs redirect in one of
// these ways: to https (same host and path), to another host (same path), to the address without .html, or to
// the address with a closing slash. Empty when none of them applies.
std::string RedirectPatternHint(size_t ACheckedCount, const std::vector<TRedirectedUrl>& ARedirects);

} // namespace veldrin
