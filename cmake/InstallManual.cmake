# SPDX-License-Identifier: GPL-3.0-or-later
# The German manual (docs/handbuch/) lies in "<prefix>/share/veldrin/handbuch/", where the program finds
# it from its own bin/ folder. A build tree gets the same layout, so help links open offline there too.
set(VELDRIN_MANUAL_SOURCE ${PROJECT_SOURCE_DIR}/docs/handbuch)
set(VELDRIN_MANUAL_DIR share/veldrin/handbuch)

file(GLOB VELDRIN_MANUAL_FILES CONFIGURE_DEPENDS ${VELDRIN_MANUAL_SOURCE}/*)
set(manual_stamp ${CMAKE_BINARY_DIR}/${VELDRIN_MANUAL_DIR}/.kopiert)
add_custom_command(OUTPUT ${manual_stamp}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${VELDRIN_MANUAL_SOURCE} ${CMAKE_BINARY_DIR}/${VELDRIN_MANUAL_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${manual_stamp}
  DEPENDS ${VELDRIN_MANUAL_FILES}
  COMMENT "Handbuch nach ${VELDRIN_MANUAL_DIR}")
add_custom_target(veldrin_manual ALL DEPENDS ${manual_stamp})

install(DIRECTORY ${VELDRIN_MANUAL_SOURCE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/veldrin/handbuch)
if(TARGET veldrin)
  add_dependencies(veldrin veldrin_manual)
endif()

# The manual's pictures are screenshots of the window, made by the build: the screenshot test, built as
# a program of its own (also without tests), runs offscreen and saves them into the build tree's manual.
# Every picture a page shows ("bilder/*.png") is an output, so a page with a picture the program does
# not make fails the installation. A Windows build's program makes them under wine (the emulator).
if(VELDRIN_GUI)
  set(pictures)
  foreach(page ${VELDRIN_MANUAL_FILES})
    if(page MATCHES "\\.html$")
      file(STRINGS ${page} lines REGEX "src=\"bilder/[^\"]+\\.png\"")
      string(REGEX MATCHALL "bilder/[^\"]+\\.png" found "${lines}")
      list(APPEND pictures ${found})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES pictures)
  list(TRANSFORM pictures PREPEND ${CMAKE_BINARY_DIR}/${VELDRIN_MANUAL_DIR}/)

  add_executable(veldrin_screenshots EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tests/ui/screenshots_test.cpp)
  set_target_properties(veldrin_screenshots PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  target_include_directories(veldrin_screenshots PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(veldrin_screenshots PRIVATE
    VELDRIN_SOURCE_DIR="${VELDRIN_HOST_ROOT}${PROJECT_SOURCE_DIR}"
    VELDRIN_BIN_DIR="${VELDRIN_HOST_ROOT}${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  target_link_libraries(veldrin_screenshots PRIVATE veldrin_ui Qt6::Test veldrin_warnings)

  file(GLOB_RECURSE example_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*)
  add_custom_command(OUTPUT ${pictures}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=de_DE.UTF-8
      ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:veldrin_screenshots> -silent
    DEPENDS veldrin_screenshots ${example_files}
    COMMENT "Bildschirmfotos für das Handbuch")
  add_custom_target(veldrin_manual_pictures ALL DEPENDS ${pictures})
  install(FILES ${pictures} DESTINATION ${CMAKE_INSTALL_DATADIR}/veldrin/handbuch/bilder)
endif()
