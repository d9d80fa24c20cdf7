// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own texts (standard buttons, file and folder choosers, context menus) in German.

namespace veldrin {

// Installs Qt's German catalogue on the running application, once; false when it is not installed
// (the program then still works, with Qt's English texts).
bool InstallGermanQtTranslations();

} // namespace veldrin
