// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/memory/SetAside.h"

#include "base/Error.h"
#include "base/SysErrorText.h"
#include "generation/memory/MemoryFile.h"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <ctime>

namespace veldrin {
namespace {

// The three suffixes SQLite gives its rollback journal, write-ahead log and shared-memory index. A
// name counts as free only when none of these endings is taken either, and each one that exists is
// moved along with the main file.
constexpr std::array<const char*, 3> kJournalEndings = {"-journal", "-wal", "-shm"};

// The message names both paths and adds the system's text for AErrno.
[[noreturn]] void RaiseRenameFailure(const std::string& AFrom, const std::string& ATo, int AErrno) {
    throw Error(fmt::format("Die Datei \"{}\" kann nicht in \"{}\" umbenannt werden. {}", AFrom, ATo,
                            SysErrorText(AErrno)));
}

// Local time to the second. The name sorts by time and says when the file was set aside.
std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

// A free name for the file and all its journal endings.
std::string FreeAsideName(const std::string& APath) {
    // The time is read once per call, so every candidate shares one stamp. If that name is taken,
    // the suffixes "-2", "-3", ... are tried in turn.
    const std::string base = APath + ".beiseite-" + TimeStamp();
    for (int number = 1;; ++number) {
        // Number 1 stands for the plain name without a suffix, so the first added suffix is "-2".
        const std::string name = number == 1 ? base : fmt::format("{}-{}", base, number);
        // The check covers the main name and every journal ending, so the later journal renames
        // cannot collide with a file found here.
        bool free = !PathTaken(name);
        for (const char* ending : kJournalEndings) free = free && !PathTaken(name + ending);
        if (free) return name;
    }
}

} // namespace

std::string SetAside(const std::string& APath) {
    std::string aside = FreeAsideName(APath);
    // The name may be taken between the check and the rename. RenameNoReplace then refuses with
    // EEXIST instead of overwriting, and a fresh name is sought.
    int error = RenameNoReplace(APath, aside);
    while (error == EEXIST) {  // taken meanwhile
        aside = FreeAsideName(APath);
        error = RenameNoReplace(APath, aside);
    }
    // ENOENT means there was no file at APath. That is not a failure: the journals are still moved
    // and the chosen name is returned.
    if (error != 0 && error != ENOENT) RaiseRenameFailure(APath, aside, error);
    // Journals go after the main file, each to the aside name with the same ending. A missing
    // journal (ENOENT) is skipped.
    for (const char* ending : kJournalEndings) {
        error = RenameNoReplace(APath + ending, aside + ending);
        if (error != 0 && error != ENOENT) RaiseRenameFailure(APath + ending, aside + ending, error);
    }
    return aside;
}

} // namespace veldrin
