# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it.
#   bin/veldrin, bin/veldrin-cli
#   share/applications/veldrin.desktop          (its id is the launcher id of the taskbar progress)
#   share/icons/hicolor/scalable/apps/veldrin.svg
#   share/metainfo/example.veldrin.Veldrin.metainfo.xml
#   share/man/man1/veldrin.1.gz, veldrin-cli.1.gz
#   share/veldrin/handbuch/                     (cmake/InstallManual.cmake)
#   share/veldrin/vorlagen/tag-*.txt            (the built-in choice lists, to copy and edit)
#   share/doc/veldrin/copyright, changelog.gz
set(VELDRIN_APP_ID example.veldrin.Veldrin)

install(TARGETS veldrin-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET veldrin)
  install(TARGETS veldrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The desktop's menu entry, icon and software centre entry; Windows has none of them (its icon is in the .exe).
if(TARGET veldrin AND NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/veldrin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/veldrin.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/veldrin.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME ${VELDRIN_APP_ID}.metainfo.xml)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/vorlagen/ DESTINATION ${CMAKE_INSTALL_DATADIR}/veldrin/vorlagen)

# Man pages: gzip -9n, as Debian wants them (no name or time stamp inside, so builds are reproducible).
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(page veldrin veldrin-cli)
  set(gz ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_SOURCE_DIR}/docs/man/${page}.1 > ${gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page}.1)
  list(APPEND VELDRIN_MAN_PAGES ${gz})
endforeach()
set(changelog ${CMAKE_BINARY_DIR}/man/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_SOURCE_DIR}/resources/debian/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/debian/changelog)
add_custom_target(veldrin_man ALL DEPENDS ${VELDRIN_MAN_PAGES} ${changelog})
if(NOT WIN32)
  install(FILES ${VELDRIN_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/veldrin)

# Debian package: scripts/package builds it from a Release tree.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veldrin)
set(CPACK_PACKAGE_VENDOR "Veldrin-Projekt")
set(CPACK_PACKAGE_CONTACT "Veldrin-Projekt <veldrin@veldrin.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "creates the XML and HTML sitemaps of a web site")
set(CPACK_PACKAGE_DESCRIPTION [=[
Veldrin builds sitemap.xml (Sitemaps protocol 0.9) and a page list inside
the user's sitemap.html template from the local copy of a web site. It
filters the files with include and exclude masks, reads titles, robots
flags and dates of the pages and can ask the web server whether each page
exists. The desktop program has a German user interface; veldrin-cli does
the same job without a window.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.veldrin.example/sitemap/")
# Library dependencies from the binaries (dpkg-shlibdeps); by name what Qt loads as plugins or data:
# the SVG icon engine, Qt's German texts; and the icon theme.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-translations-l10n, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
