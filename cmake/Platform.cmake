# SPDX-License-Identifier: GPL-3.0-or-later
# Sources with a Windows counterpart: a Windows build takes windows/NAME in place of NAME, where that
# file exists, so each platform's system calls stay in files of their own behind one header.
function(veldrin_platform_sources target)
  set(chosen)
  foreach(file ${ARGN})
    if(WIN32 AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/windows/${file})
      list(APPEND chosen windows/${file})
    else()
      list(APPEND chosen ${file})
    endif()
  endforeach()
  target_sources(${target} PRIVATE ${chosen})
endfunction()
