// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitVeldrinQrc() { Q_INIT_RESOURCE(veldrin); }

namespace veldrin {

void EnsureResources() {
    static const bool done = (InitVeldrinQrc(), true);
    (void)done;
}

} // namespace veldrin
