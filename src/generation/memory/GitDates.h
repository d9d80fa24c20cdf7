// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dates of a site kept in git: a clone or copy resets every file's modification date, but the commit
// that last changed a file still tells when its content was written.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace veldrin {

struct TGitDates {
    // Committer time (seconds since the epoch) of the last commit that changed each file that is committed and
    // unmodified; key: the path below the local folder with '/' between names (no leading "./" or '/').
    std::unordered_map<std::string, std::int64_t> Dates;
    std::string Note;  // German, one line: why no dates are used although the folder lies in a work tree; else empty
};

// ALocalFolder: absolute, ends with '/'. Empty result without a note when the folder is no git work tree (or lies
// in the .git folder). Never raises for git's own failures (they become the note); raises only what ACheckCancel
// raises. git runs without a pager, prompt, optional locks, file system monitor or filter program, so that it
// neither writes into the repository nor starts a program that the repository's configuration names.
TGitDates ReadGitDates(const std::string& ALocalFolder, const std::function<void()>& ACheckCancel = {});

} // namespace veldrin
