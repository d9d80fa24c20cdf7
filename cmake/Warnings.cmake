# SPDX-License-Identifier: GPL-3.0-or-later
# One place for the warning and sanitizer flags every target links.
add_library(veldrin_warnings INTERFACE)
target_compile_options(veldrin_warnings INTERFACE -Wall -Wextra -Wpedantic)
# ./test builds a Release tree with this too. GCC 12 at -O3 gives false -Wrestrict alarms inside
# std::string for `"text" + temporary` and `insert(pos, "text")`; the code appends piece by piece instead.
if(VELDRIN_WERROR)
  target_compile_options(veldrin_warnings INTERFACE -Werror)
endif()

if(VELDRIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
