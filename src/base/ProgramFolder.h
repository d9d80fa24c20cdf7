// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program lies and where it keeps its own files. Each of these facts is computed here
// and nowhere else.
#include <string>

namespace veldrin {

// Full path of the running executable.
const std::string& RunningExecutable();
// Folder of the running executable with a trailing '/'. Tests and tools may set another one.
const std::string& ProgramFolder();
void SetProgramFolder(std::string folder);
// Where the program writes its project files, their backups, error.log and finds its tag files
// (trailing '/'): the program folder when it is the user's portable place, else $XDG_DATA_HOME/veldrin/,
// made for the user alone when missing (base/UserFolders.h). Raises veldrin::Error when the user's
// folders cannot be found or are not the user's alone.
std::string DataFolder();
// Where runs keep what they remember for the next run (trailing '/'): $XDG_STATE_HOME/veldrin/
// (default ~/.local/state/veldrin/), made for the user alone when missing; raises as DataFolder().
std::string StateFolder();

// The settings file that belongs to a program file: its path followed by ".ini".
std::string SettingsFileOf(const std::string& programFile);
// The settings file of the named program in this installation; by default the running program's.
// veldrin-cli passes the desktop program's name, whose settings it reads. An installed program (a
// program folder that is no portable place) uses $XDG_CONFIG_HOME/veldrin/veldrin.ini instead, and
// raises as DataFolder().
std::string SettingsFilePath();
std::string SettingsFilePath(const std::string& programName);

// The program's version as four numbers joined by points.
const std::string& ExeVersion();

} // namespace veldrin
