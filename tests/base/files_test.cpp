#include "base/Error.h"
#include "base/Files.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <set>

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

TEST(ReadFileBytes, ReadsEveryByteAndReportsWhatCannotBeRead) {
    test::TempDir dir;
    std::string bytes("a\0b\r\n\xFF", 6);
    EXPECT_EQ(ReadFileBytes(dir.Write("f.bin", bytes)), bytes);
    EXPECT_EQ(ReadFileBytes(dir.Write("empty", "")), "");
    try {
        ReadFileBytes(dir.Path());
        FAIL() << "a folder was read as a file";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Datei \"" + dir.Path().string() + "\" kann nicht geöffnet werden. Es handelt sich um ein Verzeichnis.");
    }
    try {
        ReadFileBytes(dir.Path() / "fehlt");
        FAIL() << "a missing file was read";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Datei \"" + (dir.Path() / "fehlt").string() +
                                             "\" kann nicht geöffnet werden. Datei oder Verzeichnis nicht gefunden.");
    }
}

TEST(ReadFileBytes, RefusesFifosAndDevicesWithoutBlocking) {
    test::Watchdog watchdog;
    test::TempDir dir;
    const fs::path fifo = dir.Path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& path : {fifo, fs::path("/dev/zero")}) {
        int error = 0;
        EXPECT_FALSE(OpenRegularFile(path, error).IsOpen()) << path;
        EXPECT_EQ(error, kNotRegularFile) << path;
        try {
            ReadFileBytes(path);
            FAIL() << path << " was read";
        } catch (const InputRefusedError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Datei \"" + path.string() + "\" kann nicht geöffnet werden. Es ist keine reguläre Datei.");
        }
    }
}

TEST(ReadFileBytes, RefusesFilesAboveTheBoundBeforeReadingThem) {
    test::TempDir dir;
    const fs::path huge = dir.Path() / "riesig.ini";
    test::TempDir::WriteFile(huge, "");
    fs::resize_file(huge, 1ull << 30);   // sparse: takes no disk space
    try {
        ReadFileBytes(huge);
        FAIL() << "a 1 GiB file was read";
    } catch (const InputRefusedError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Datei \"" + huge.string() + "\" kann nicht gelesen werden. Sie ist größer als 64 MiB.");
    }
    fs::resize_file(huge, 10);
    EXPECT_EQ(ReadFileBytes(huge, 10).size(), 10u);
    EXPECT_THROW(ReadFileBytes(huge, 9), InputRefusedError);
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
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"a.txt"});
}

TEST(WriteFileAtomic, KeepsOwnerAndGroupOfTheReplacedFile) {
    const passwd* nobody = ::getpwnam("nobody");
    const group* web = ::getgrnam("www-data");
    if (::geteuid() != 0 || !nobody || !web) GTEST_SKIP() << "needs root, user nobody and group www-data";
    test::TempDir dir;
    auto target = dir.Write("sitemap.xml", "alt");
    ASSERT_EQ(::chown(target.c_str(), nobody->pw_uid, web->gr_gid), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    WriteFileAtomic(target, "neu");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody->pw_uid);
    EXPECT_EQ(st.st_gid, web->gr_gid);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(test::ReadAll(target), "neu");
}

TEST(WriteFileAtomic, WritesThroughASymbolicLink) {
    test::TempDir dir;
    auto shared = dir.Write("gemeinsam/vorlage.html", "alt");
    fs::create_directory(dir.Path() / "site");
    const fs::path link = dir.Path() / "site" / "sitemap.html";
    fs::create_symlink("../gemeinsam/vorlage.html", link);
    WriteFileAtomic(link, "neu");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::ReadAll(shared), "neu");
    EXPECT_EQ(Names(dir.Path() / "gemeinsam"), std::set<std::string>{"vorlage.html"});
}

TEST(WriteFileAtomic, MissingFolderRaisesAndLeavesNothing) {
    test::TempDir dir;
    EXPECT_THROW(WriteFileAtomic(dir.Path() / "fehlt" / "a.txt", "x"), Error);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 0);
}

TEST(WriteFileAtomic, SavesUnderAName255BytesLong) {
    test::TempDir dir;
    const fs::path target = dir.Path() / (std::string(63, 'p') + "ä" + std::string(182, 'q') + ".prj.xml");
    ASSERT_EQ(target.filename().string().size(), 255u);
    WriteFileAtomic(target, "x");
    WriteFileAtomic(target, "y");
    EXPECT_EQ(test::ReadAll(target), "y");
    EXPECT_EQ(Names(dir.Path()).size(), 1u);
}

TEST(WriteFileAtomic, RemovesOnlyStaleTemporaryFilesOfItsTarget) {
    test::TempDir dir;
    auto stale = dir.Write(".sitemap.xml.veldrin-aB3xY9.tmp", "abgebrochen");
    auto busy = dir.Write(".sitemap.xml.veldrin-Busy01.tmp", "in Arbeit");
    auto other = dir.Write(".sitemap.html.veldrin-aB3xY9.tmp", "anderes Ziel");
    auto foreign = dir.Write(".sitemap.xml.veldrin-aB3.tmp", "nicht von uns");
    TFileHandle lock(::open(busy.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(lock.Get(), LOCK_EX), 0);   // as a writer at work holds it
    WriteFileAtomic(dir.Path() / "sitemap.xml", "neu");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(busy));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(foreign));
}

TEST(IsOwnTempFileName, KnowsTheWritersNames) {
    for (const char* name : {".sitemap.xml.veldrin-aB3xY9.tmp", ".x.veldrin-000000.tmp"})
        EXPECT_TRUE(IsOwnTempFileName(name)) << name;
    for (const char* name : {"sitemap.xml.veldrin-aB3xY9.tmp", ".sitemap.xml.veldrin-aB3xY.tmp",
                             ".sitemap.xml.veldrin-aB3xY9.tmpx", ".sitemap.xml.veldrin-aB-xY9.tmp", ".sitemap.xml.XXXXXX",
                             ".veldrin-aB3xY9.tmp", ""})
        EXPECT_FALSE(IsOwnTempFileName(name)) << name;
}

TEST(CreateFileExclusive, NeverReplacesAnExistingFile) {
    test::TempDir dir;
    auto target = dir.Write("a.txt", "alt");
    EXPECT_FALSE(CreateFileExclusive(target, "neu"));
    EXPECT_EQ(test::ReadAll(target), "alt");
    EXPECT_TRUE(CreateFileExclusive(dir.Path() / "b.txt", "neu"));
    EXPECT_EQ(test::ReadAll(dir.Path() / "b.txt"), "neu");
}

TEST(CreateFileExclusive, CreatesTheTargetOfADanglingLink) {
    test::TempDir dir;
    const fs::path link = dir.Path() / "sitemap.html";
    fs::create_symlink("vorlage.html", link);
    EXPECT_TRUE(CreateFileExclusive(link, "beispiel"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::ReadAll(dir.Path() / "vorlage.html"), "beispiel");
    EXPECT_FALSE(CreateFileExclusive(link, "nochmal"));
}

} // namespace
} // namespace veldrin
