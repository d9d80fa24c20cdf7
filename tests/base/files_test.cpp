#include "base/Error.h"
#include "base/Files.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace veldrin {
namespace {

using ::testing::HasSubstr;

TEST(ReadFileBytes, ReadsEveryByteAndReportsWhatCannotBeRead) {
    test::TempDir dir;
    std::string bytes("a\0b\r\n\xFF", 6);
    EXPECT_EQ(ReadFileBytes(dir.Write("f.bin", bytes)), bytes);
    EXPECT_EQ(ReadFileBytes(dir.Write("empty", "")), "");
    try {
        ReadFileBytes(dir.Path());
        FAIL() << "a folder was read as a file";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("kann nicht geöffnet werden"));
    }
    EXPECT_THROW(ReadFileBytes(dir.Path() / "fehlt"), Error);
}

TEST(WriteFileAtomic, CreatesReplacesAndKeepsPermissions) {
    test::TempDir dir;
    auto target = dir.Path() / "a.txt";
    WriteFileAtomic(target, "eins");
    EXPECT_EQ(test::ReadAll(target), "eins");
    ::chmod(target.c_str(), 0604);
    WriteFileAtomic(target, "zwei");
    EXPECT_EQ(test::ReadAll(target), "zwei");
    struct stat st {};
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(WriteFileAtomic, MissingFolderRaisesAndLeavesNothing) {
    test::TempDir dir;
    EXPECT_THROW(WriteFileAtomic(dir.Path() / "fehlt" / "a.txt", "x"), Error);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 0);
}

TEST(CreateFileExclusive, NeverReplacesAnExistingFile) {
    test::TempDir dir;
    auto target = dir.Write("a.txt", "alt");
    EXPECT_FALSE(CreateFileExclusive(target, "neu"));
    EXPECT_EQ(test::ReadAll(target), "alt");
    EXPECT_TRUE(CreateFileExclusive(dir.Path() / "b.txt", "neu"));
    EXPECT_EQ(test::ReadAll(dir.Path() / "b.txt"), "neu");
}

} // namespace
} // namespace veldrin
