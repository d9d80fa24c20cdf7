# SPDX-License-Identifier: GPL-3.0-or-later
# Sources with a Windows counterpart: a Windows build takes windows/NAME in place of NAME, where that
# file exists, so each platform's system calls stay in files of their own behind one header.
function(veldrin_platform_sources target)
  set(chosen)
  foreach(file ${ARGN})
    if(WIN32 AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/windows/${file})
      list(APPEND chosen windows/${file})
      # Its header stays in the folder above, where moc would not look for it from windows/.
      get_filename_component(stem ${file} NAME_WE)
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${stem}.h)
        list(APPEND chosen ${stem}.h)
      endif()
    else()
      list(APPEND chosen ${file})
    endif()
  endforeach()
  target_sources(${target} PRIVATE ${chosen})
endfunction()

# Build-time paths compiled into test programs: under wine the build machine's root is drive Z:.
set(VELDRIN_HOST_ROOT)
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(VELDRIN_HOST_ROOT Z:)
endif()

# The programs of a Windows build tree start under wine as they are: the DLLs they load (the mingw runtime,
# curl) lie beside them.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(runtime_dlls ${VELDRIN_WINDOWS_PREFIX}/bin/libcurl.dll)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND runtime_dlls ${path})
  endforeach()
  foreach(folder bin tests)
    file(COPY ${runtime_dlls} DESTINATION ${CMAKE_BINARY_DIR}/${folder})
  endforeach()
endif()
