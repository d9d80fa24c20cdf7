// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/SysErrorText.h"

#include <fmt/format.h>

namespace veldrin {

// Used by SysErrorText for unlisted values: 61 gives "Systemfehler 61."
std::string OtherSysErrorText(int errnoValue) { return fmt::format("Systemfehler {}.", errnoValue); }

} // namespace veldrin
