// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows test builds only (given to every test file by the build): the POSIX calls the tests make to set up their
// cases. The environment calls work; the others fail with ENOSYS, and the tests that need them are skipped on
// Windows before they call them (VELDRIN_SKIP_ON_WINDOWS in support/Platform.h).
#ifdef _WIN32
#include <cerrno>
#include <cstdlib>
#include <sys/types.h>

inline int setenv(const char* AName, const char* AValue, int AReplace) {
    if (!AReplace && std::getenv(AName)) return 0;
    return _putenv_s(AName, AValue) == 0 ? 0 : -1;
}
inline int unsetenv(const char* AName) { return _putenv_s(AName, "") == 0 ? 0 : -1; }

inline int VeldrinNoPosixCall() {
    errno = ENOSYS;
    return -1;
}
inline int mkfifo(const char*, int) { return VeldrinNoPosixCall(); }
inline int kill(int, int) { return VeldrinNoPosixCall(); }
inline int symlink(const char*, const char*) { return VeldrinNoPosixCall(); }
inline int link(const char*, const char*) { return VeldrinNoPosixCall(); }
inline int chown(const char*, int, int) { return VeldrinNoPosixCall(); }
inline unsigned geteuid() { return 1; }  // no root there: every account meets the access lists
#endif
