// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DeepFolders.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdexcept>
#include <unistd.h>

namespace veldrin::test {
namespace {

const std::string kLevelName(200, 'd');

} // namespace

std::string MakeDeepFile(const std::filesystem::path& dir, int levels, const std::string& name, const std::string& bytes) {
    std::string relative;
    // Each level is opened relative to the one above, so no single call ever names a path longer
    // than one 200-byte level, whatever the depth.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The loop stops at the first failed mkdirat or openat (fd becomes -1), and the failure then
    // surfaces as the throw below.
    for (int level = 0; level < levels && fd >= 0; ++level) {
        // mkdirat fails when the level already exists, so a second call into the same `dir` throws
        // unless RemoveDeepFolders ran in between.
        int next = ::mkdirat(fd, kLevelName.c_str(), 0755) == 0
                       ? ::openat(fd, kLevelName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                       : -1;
        ::close(fd);
        fd = next;
        relative += kLevelName + "/";
    }
    int file = fd < 0 ? -1 : ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A short write counts as a failure, just as a failed open does.
    bool written = file >= 0 && ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (file >= 0) ::close(file);
    if (fd >= 0) ::close(fd);
    if (!written) throw std::runtime_error("cannot make the deep file below " + dir.string());
    return relative + name;
}

void RemoveDeepFolders(const std::filesystem::path& dir) {
    // Only the top level below `dir` is named, which keeps the command's path short; rm descends
    // the deeper levels itself.
    std::string command = "rm -rf '" + (dir / kLevelName).string() + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot remove " + dir.string());
}

} // namespace veldrin::test
