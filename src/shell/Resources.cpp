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

QString ProgramIconPath() {
#ifdef _WIN32
    return QStringLiteral(":/veldrin/veldrin.png");
#else
    return QStringLiteral(":/veldrin/veldrin.svg");
#endif
}

} // namespace veldrin
