#include "cli/CliApp.h"

namespace veldrin {

int RunCli(int, char**) { return 2; }

} // namespace veldrin
