// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Moving a file that is of no use any more out of the way without losing it.
#include <string>

namespace veldrin {

// Renames APath to "APath.beiseite-YYYYMMDD-HHMMSS" (local time; "-2", "-3", ... added while that name is taken)
// and its SQLite journal files ("-journal", "-wal", "-shm"), where there are any, to the new name with the same
// ending, so that the file set aside stays whole and no journal is left behind for a new file under APath. Nothing
// is overwritten or deleted. Returns the new path; raises Error naming APath when a rename fails.
std::string SetAside(const std::string& APath);

} // namespace veldrin
