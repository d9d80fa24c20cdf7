// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/memory/SetAside.h"

#include "base/Error.h"
#include "base/SysErrorText.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>

namespace veldrin {
namespace {

constexpr std::array<const char*, 3> kJournalEndings = {"-journal", "-wal", "-shm"};

bool Exists(const std::string& APath) {
    struct stat st {};
    return ::lstat(APath.c_str(), &st) == 0 || errno != ENOENT;
}

// Renames without replacing; 0 or the errno value. A file system that cannot refuse to replace gets a hard
// link and the removal of the old name instead, which never replaces either.
int RenameNoReplace(const std::string& AFrom, const std::string& ATo) {
    if (::renameat2(AT_FDCWD, AFrom.c_str(), AT_FDCWD, ATo.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(AFrom.c_str(), ATo.c_str()) != 0) return errno;
    return ::unlink(AFrom.c_str()) == 0 ? 0 : errno;
}

[[noreturn]] void RaiseRenameFailure(const std::string& AFrom, const std::string& ATo, int AErrno) {
    throw Error(fmt::format("Die Datei \"{}\" kann nicht in \"{}\" umbenannt werden. {}", AFrom, ATo,
                            SysErrorText(AErrno)));
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

// A free name for the file and all its journal endings.
std::string FreeAsideName(const std::string& APath) {
    const std::string base = APath + ".beiseite-" + TimeStamp();
    for (int number = 1;; ++number) {
        const std::string name = number == 1 ? base : fmt::format("{}-{}", base, number);
        bool free = !Exists(name);
        for (const char* ending : kJournalEndings) free = free && !Exists(name + ending);
        if (free) return name;
    }
}

} // namespace

std::string SetAside(const std::string& APath) {
    std::string aside = FreeAsideName(APath);
    int error = RenameNoReplace(APath, aside);
    while (error == EEXIST) {  // taken meanwhile
        aside = FreeAsideName(APath);
        error = RenameNoReplace(APath, aside);
    }
    if (error != 0 && error != ENOENT) RaiseRenameFailure(APath, aside, error);
    for (const char* ending : kJournalEndings) {
        error = RenameNoReplace(APath + ending, aside + ending);
        if (error != 0 && error != ENOENT) RaiseRenameFailure(APath + ending, aside + ending, error);
    }
    return aside;
}

} // namespace veldrin
