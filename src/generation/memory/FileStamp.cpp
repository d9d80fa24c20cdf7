// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/memory/RememberedFile.h"

namespace veldrin {

TFileStamp FileStampOf(int, const struct stat& st) { return FileStampOf(st); }

} // namespace veldrin
