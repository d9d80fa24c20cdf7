#pragma once
// The program's help pages: installed beside the program, opened from disk when present.
#include <string>

namespace veldrin {

// Folder of the installed manual for the running executable: "<prefix>/share/veldrin/handbuch/"
// when the executable lies in "<prefix>/bin/" (a build tree has the same layout).
std::string ManualFolder();

// The local page for an address below ProductHomePage, as a file:// address that keeps the
// address's "#anchor"; empty when the address lies elsewhere or the manual lacks that page.
std::string LocalHelpAddress(const std::string& url, const std::string& manualFolder = ManualFolder());

} // namespace veldrin
