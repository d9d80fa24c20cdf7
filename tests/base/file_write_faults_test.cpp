// SPDX-License-Identifier: GPL-3.0-or-later
// Writes whose system calls fail: this program's own flock() stands in for the C library's, so a write
// can meet a lock that fails, as on a network file system without a lock service. On Windows another
// program holds the target open and refuses its replacement.
#include "base/Error.h"
#include "base/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <filesystem>

namespace veldrin {
namespace {

namespace fs = std::filesystem;

TEST(FileWriteFaults, ATargetHeldByAnotherProgramStaysAndNoTemporaryFileOrHandleIsLeft) {
    test::TTempDir dir;
    const fs::path target = dir.Write("sitemap.xml", "alt");
    // As an editor or a virus scanner holds a file: reading, sharing neither write nor delete access.
    const HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    DWORD handlesBefore = 0, handlesAfter = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handlesBefore);
    EXPECT_THROW(WriteFileAtomic(target, "neu"), Error);
    GetProcessHandleCount(GetCurrentProcess(), &handlesAfter);
    CloseHandle(held);
    EXPECT_EQ(handlesAfter, handlesBefore);
    EXPECT_EQ(ReadFileBytes(target), "alt");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

} // namespace
} // namespace veldrin
#else
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

namespace {
std::atomic<int> gFlockError{0};
}

extern "C" int flock(int fd, int operation) {
    if (const int error = gFlockError.load()) {
        errno = error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_flock, fd, operation));
}

namespace veldrin {
namespace {

namespace fs = std::filesystem;

long OpenFileCount() {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
}

TEST(FileWriteFaults, AFailedLockLeavesNoTemporaryFileAndNoOpenFile) {
    test::TTempDir dir;
    const fs::path target = dir.Write("sitemap.xml", "alt");
    const long openBefore = OpenFileCount();
    gFlockError = ENOLCK;
    EXPECT_THROW(WriteFileAtomic(target, "neu"), Error);
    EXPECT_THROW(CreateFileExclusive(dir.Path() / "neu.html", "neu"), Error);
    gFlockError = 0;
    EXPECT_EQ(OpenFileCount(), openBefore);
    EXPECT_EQ(test::ReadAll(target), "alt");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

} // namespace
} // namespace veldrin
#endif
