// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's shortcut: a freedesktop.org desktop entry file ("Name.desktop").
#include <string>
#include <vector>

namespace veldrin {

struct TDesktopEntry {
    std::string Name;
    std::string Comment;
    std::string Program;                 // absolute path of the program to start
    std::vector<std::string> Arguments;
    std::string WorkingDir;              // empty: none
    std::string Icon;                    // absolute path; empty: none
};

// The Exec value for a program and its arguments: each quoted and escaped so that spaces,
// quotes, backslashes, '$' and '%' reach the program unchanged.
std::string DesktopExecValue(const std::string& program, const std::vector<std::string>& arguments);
// The text of the entry file.
std::string DesktopEntryText(const TDesktopEntry& entry);
// Writes the entry (atomically) and makes it executable, as desktops require of a trusted
// launcher; raises veldrin::Error when the file cannot be written.
void WriteDesktopEntry(const std::string& path, const TDesktopEntry& entry);
// Makes sure the program's icon lies beside `program` as "veldrin.svg" and returns its path;
// empty when it cannot be written there.
std::string ProvideIconBeside(const std::string& program);

} // namespace veldrin
