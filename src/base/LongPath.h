// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening and probing paths of any length: a site may nest folders deeper than one system call
// can name, so such paths are opened piece by piece, each piece relative to the folder before.
#include <string>
#include <sys/stat.h>

#include "base/PosixNames.h"

namespace veldrin {

// open(2) for a path of any length (close-on-exec added). Returns the descriptor, or -1 with errno set.
int OpenLongPath(const std::string& APath, int AFlags);

// stat(2) for a path of any length, links followed. False with errno set on failure.
bool StatLongPath(const std::string& APath, struct stat& AStat);

} // namespace veldrin
