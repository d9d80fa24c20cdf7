// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows only: the edge between this program's UTF-8 paths and POSIX-style descriptors and the
// system's UTF-16 paths and handles.
#include "base/PosixNames.h"

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace veldrin {

// UTF-8 to UTF-16 and back (invalid sequences become U+FFFD).
std::wstring Wide(std::string_view AText);
std::string Utf8(std::wstring_view AText);

// The path as the system takes it: UTF-16, '/' and '\' alike, made absolute and given the "\\?\" prefix so
// that it may be of any length; a legacy device name ("NUL", "COM1") stays the device it names.
std::wstring WidePath(std::string_view APath);
std::wstring WidePathOf(const std::filesystem::path& APath);

// A path as UTF-8. A path built from a narrow string holds that string's bytes one per character; those
// bytes are this program's UTF-8 and are given back as they were.
std::string Utf8Path(const std::filesystem::path& APath);

// Appends one argument to a command line as the C runtime of the child splits it again: quoted when it holds
// blanks or quotes, backslashes doubled before a quote.
void AppendCommandLineArgument(std::wstring& ALine, const std::wstring& AArgument);

// The errno value for a system error code; codes without one become kWindowsErrorBase + code, which
// SysErrorText names with the system's own text.
inline constexpr int kWindowsErrorBase = 0x20000000;
int ErrnoOf(DWORD AError);
// errno from GetLastError(); returns -1 for the caller's convenience.
int FailWithLastError();

// The handle behind a descriptor, and a descriptor owning a handle (closed on failure: -1 with errno).
HANDLE HandleOf(int AFd);
int DescriptorOf(HANDLE AHandle, int AFlags);

// Opens a UTF-16 path with open(2)'s flags (O_PATH: attributes only; O_NOFOLLOW: a link itself; O_DIRECTORY:
// folders only; O_CREAT, O_EXCL, O_TRUNC as usual). Shares read, write and delete access, so that others may
// rename over an open file as on POSIX systems. Returns a descriptor, or -1 with errno set.
int OpenWidePath(const std::wstring& APath, int AFlags);

// The open file's path as the system resolved it (links followed), without the "\\?\" prefix; empty when the
// system cannot say.
std::wstring FinalPathOf(HANDLE AHandle);
// Whether APath is AFolder or lies below it, letters compared without regard to case.
bool WidePathLiesBelow(std::wstring_view APath, std::wstring_view AFolder);

// stat for an open handle: type (a symbolic link or junction opened as itself is S_IFLNK), size, times and the
// file's identity for SameFile. False with errno set on failure.
bool StatusOfHandle(HANDLE AHandle, struct stat& AStat);

} // namespace veldrin
