# One place for the warning and sanitizer flags every target links.
add_library(veldrin_warnings INTERFACE)
target_compile_options(veldrin_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(VELDRIN_WERROR)
  target_compile_options(veldrin_warnings INTERFACE -Werror)
endif()

if(VELDRIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
