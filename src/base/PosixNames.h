// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The POSIX names the file layer uses that the Windows C library lacks. On Windows the open flags mean
// something only to this program's own open functions (OpenLongPath, TSiteFolder::Open), which map them
// onto CreateFileW; they must never reach the C library's open. Nothing here on other systems.
#ifdef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
// Bits far above the C library's own _O_ flags.
#ifndef O_NONBLOCK
#define O_NONBLOCK 0x01000000
#endif
#ifndef O_PATH
#define O_PATH 0x02000000
#endif
#ifndef O_DIRECTORY
#define O_DIRECTORY 0x04000000
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0x08000000
#endif

// A reparse point opened as itself (O_NOFOLLOW) reports S_IFLNK.
#ifndef S_IFLNK
#define S_IFLNK 0xA000
#endif
#ifndef S_ISLNK
#define S_ISLNK(m) (((m) & S_IFMT) == S_IFLNK)
#endif
#ifndef S_IFSOCK
#define S_IFSOCK 0xC000
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(m) (((m) & S_IFMT) == S_IFSOCK)
#endif

// Error numbers without a Windows counterpart, kept apart from the C library's values.
#ifndef EDQUOT
#define EDQUOT 2001
#endif
#ifndef ESTALE
#define ESTALE 2002
#endif
#endif
