#pragma once
// The report of the URLs that the server did not know, and of those it could not be asked about: error.log in the
// program's folder, opened for the user.
#include "base/UserInterface.h"

#include <string>
#include <vector>

namespace veldrin {

// The bytes of error.log, every line ended by CR LF (UTF-8). The missing URLs: four header lines, then one URL per
// line. The unchecked URLs (no HTTP answer, kept in the sitemaps) follow in a section of their own, after an empty
// line when both are there.
std::string MissingUrlLog(const std::vector<std::string>& AMissing, const std::vector<std::string>& AUnchecked = {});

// The warning shown before error.log is opened.
std::string MissingUrlWarning(size_t AMissing, size_t AUnchecked);

// Warns the user, writes error.log into DataFolder() (replacing an older one in one step) and hands it to the
// desktop, which reports its own failure to open it. Returns the path written. Raises Error when the file cannot
// be written.
std::string ReportMissingUrls(TUserInterface& ui, const std::vector<std::string>& AMissing,
                              const std::vector<std::string>& AUnchecked = {});

} // namespace veldrin
