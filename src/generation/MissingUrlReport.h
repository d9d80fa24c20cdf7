#pragma once
// The report of the URLs that the server did not know: error.log in the program's folder, opened for the user.
#include "base/UserInterface.h"

#include <string>
#include <vector>

namespace veldrin {

// The bytes of error.log: four header lines, then one URL per line, every line ended by CR LF (UTF-8).
std::string MissingUrlLog(const std::vector<std::string>& AMissing);

// Warns the user, writes error.log into DataFolder() (replacing an older one in one step) and hands it to the
// desktop, which reports its own failure to open it. Returns the path written. Raises Error when the file cannot
// be written.
std::string ReportMissingUrls(TUserInterface& ui, const std::vector<std::string>& AMissing);

} // namespace veldrin
