// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report of the URLs that the server did not know or redirected, and of those it could not be asked about:
// error.log in the program's folder, opened for the user.
#include "base/UserInterface.h"
#include "generation/UrlCheck.h"

#include <string>
#include <vector>

namespace veldrin {

// The bytes of error.log, every line ended by CR LF (UTF-8). The missing URLs: four header lines, then one URL per
// line. The redirected URLs ("leitet weiter: URL → Ziel") and then the unchecked URLs (no HTTP answer, kept in the
// sitemaps) follow in sections of their own, each after an empty line when an earlier one is there.
std::string MissingUrlLog(const std::vector<std::string>& AMissing, const std::vector<std::string>& AUnchecked = {},
                          const std::vector<TRedirectedUrl>& ARedirected = {});

// The warning shown before error.log is opened.
std::string MissingUrlWarning(size_t AMissing, size_t AUnchecked, size_t ARedirected = 0);

// Warns the user, writes error.log into DataFolder() (replacing an older one in one step) and hands it to the
// desktop, which reports its own failure to open it. Returns the path written. Raises Error when the file cannot
// be written.
std::string ReportMissingUrls(TUserInterface& ui, const std::vector<std::string>& AMissing,
                              const std::vector<std::string>& AUnchecked = {},
                              const std::vector<TRedirectedUrl>& ARedirected = {});

} // namespace veldrin
