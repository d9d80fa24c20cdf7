# The German manual (docs/handbuch/) lies in "<prefix>/share/veldrin/handbuch/", where the program finds
# it from its own bin/ folder. A build tree gets the same layout, so help links open offline there too.
set(VELDRIN_MANUAL_SOURCE ${PROJECT_SOURCE_DIR}/docs/handbuch)
set(VELDRIN_MANUAL_DIR share/veldrin/handbuch)
# Screenshots come from the GUI test run; a manual without them still reads (the pictures have alt texts).
set(VELDRIN_SCREENSHOT_DIR ${CMAKE_BINARY_DIR}/screenshots CACHE PATH "Screenshots of the test run for the manual")

file(GLOB VELDRIN_MANUAL_FILES CONFIGURE_DEPENDS ${VELDRIN_MANUAL_SOURCE}/*)
set(manual_stamp ${CMAKE_BINARY_DIR}/${VELDRIN_MANUAL_DIR}/.kopiert)
add_custom_command(OUTPUT ${manual_stamp}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${VELDRIN_MANUAL_SOURCE} ${CMAKE_BINARY_DIR}/${VELDRIN_MANUAL_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${manual_stamp}
  DEPENDS ${VELDRIN_MANUAL_FILES}
  COMMENT "Handbuch nach ${VELDRIN_MANUAL_DIR}")
add_custom_target(veldrin_manual ALL DEPENDS ${manual_stamp})

install(DIRECTORY ${VELDRIN_MANUAL_SOURCE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/veldrin/handbuch)
install(DIRECTORY ${VELDRIN_SCREENSHOT_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/veldrin/handbuch/bilder
  OPTIONAL FILES_MATCHING PATTERN "*.png")
if(TARGET veldrin)
  add_dependencies(veldrin veldrin_manual)
endif()
