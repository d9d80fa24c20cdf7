# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix thread model: std::thread needs it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELDRIN_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELDRIN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELDRIN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VELDRIN_MINGW_TRIPLET}-windres)
set(CMAKE_AR /usr/bin/${VELDRIN_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${VELDRIN_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")
# Libraries and headers come only from the Windows prefixes; programs (moc, rcc) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VELDRIN_MINGW_TRIPLET} ${VELDRIN_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Test programs run under wine, with the DLLs of the prefix and of the mingw runtime on its path.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run ${VELDRIN_WINDOWS_PREFIX})
