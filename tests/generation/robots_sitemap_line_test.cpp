// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/notice/RobotsTxtSitemapLine.h"

#include "base/Error.h"
#include "base/Files.h"
#include "base/LongPath.h"
#include "generation/memory/RememberedFile.h"
#include "support/TempDir.h"
#include "support/Platform.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Every case below expects this exact address after "Sitemap: " in the result.
constexpr const char* kUrl = "https://www.example.org/sitemap.xml";

// Name is printed when a case fails; Before is the robots.txt text passed in, and After is the
// exact text that must come back.
struct TCase {
    const char* Name;
    std::string Before;
    std::string After;
};

TEST(RobotsSitemapLine, TheTextGetsExactlyOneLineOfOurs) {
    // The cases expect these rules. The line keeps the text's own line ending (CRLF stays CRLF). A
    // missing final ending is added first. A leading BOM stays in front. A matching Sitemap line,
    // found without regard to case or blanks, is replaced where it stands. Repeats of it are
    // dropped. Commented lines and the other sitemap addresses shown stay untouched.
    const TCase cases[] = {
        {"empty", "", "Sitemap: https://www.example.org/sitemap.xml\n"},
        {"LF, appended", "User-agent: *\nDisallow: /privat/\n",
         "User-agent: *\nDisallow: /privat/\nSitemap: https://www.example.org/sitemap.xml\n"},
        {"no final line ending", "User-agent: *\nDisallow:",
         "User-agent: *\nDisallow:\nSitemap: https://www.example.org/sitemap.xml\n"},
        {"CRLF, no final line ending", "User-agent: *\r\nDisallow:",
         "User-agent: *\r\nDisallow:\r\nSitemap: https://www.example.org/sitemap.xml\r\n"},
        {"BOM, comments, blank lines and trailing blanks stay",
         "\xEF\xBB\xBF# Regeln \n\nUser-agent: *   \n\n# Ende\n",
         "\xEF\xBB\xBF# Regeln \n\nUser-agent: *   \n\n# Ende\nSitemap: https://www.example.org/sitemap.xml\n"},
        {"BOM alone", "\xEF\xBB\xBF", "\xEF\xBB\xBFSitemap: https://www.example.org/sitemap.xml\n"},
        {"already correct", "User-agent: *\nSitemap: https://www.example.org/sitemap.xml\nDisallow:\n",
         "User-agent: *\nSitemap: https://www.example.org/sitemap.xml\nDisallow:\n"},
        {"old http:// address, CRLF kept", "Sitemap: http://example.org/sitemap.xml\r\nUser-agent: *\r\n",
         "Sitemap: https://www.example.org/sitemap.xml\r\nUser-agent: *\r\n"},
        {"ours twice, another host, other sitemaps stay",
         "Sitemap: https://alt.example.net/sitemap.xml\n"
         "Sitemap: https://www.example.org/news-sitemap.xml\n"
         "Sitemap: https://www.example.org/sitemap.xml\n"
         "Sitemap: https://www.example.org/blog/sitemap.xml\n"
         "Sitemap: https://www.example.org/sitemap.xml",
         "Sitemap: https://www.example.org/sitemap.xml\n"
         "Sitemap: https://www.example.org/news-sitemap.xml\n"
         "Sitemap: https://www.example.org/blog/sitemap.xml\n"},
        {"field name case-blind, blanks around ':' and value, comment",
         "User-agent: *\n  SITEMAP :\thttp://www.example.org/sitemap.xml  # alt\nDisallow: /x\n",
         "User-agent: *\nSitemap: https://www.example.org/sitemap.xml\nDisallow: /x\n"},
        {"BOM before a line of ours", "\xEF\xBB\xBFsitemap: /sitemap.xml\n",
         "\xEF\xBB\xBFSitemap: https://www.example.org/sitemap.xml\n"},
        {"commented-out line is no line of ours", "# Sitemap: https://www.example.org/sitemap.xml\n",
         "# Sitemap: https://www.example.org/sitemap.xml\nSitemap: https://www.example.org/sitemap.xml\n"},
    };
    // Printing the case name on failure tells which of the similar texts went wrong.
    for (const TCase& c : cases) EXPECT_EQ(WithSitemapLine(c.Before, kUrl), c.After) << c.Name;
}

TEST(RobotsSitemapLine, AUrlThatWouldAddLinesIsRefused) {
    // A newline would smuggle a second directive into the file, and an empty address or one with a
    // space has no single-token value, so each must raise Error instead of producing text.
    for (const char* url : {"https://www.example.org/sitemap.xml\nDisallow: /", "", "https://x.example/a b.xml"})
        EXPECT_THROW(WithSitemapLine("User-agent: *\n", url), Error) << url;
}

#ifdef _WIN32
// Windows: the file index and the last-write time in 100 ns steps, read from the file itself.
struct TFileState {
    // File index in place of an inode, so the assertions below read the same on both platforms.
    std::uint64_t Inode;
    struct {
        // Mirrors timespec, so the same tv_sec and tv_nsec comparisons compile here.
        std::int64_t tv_sec, tv_nsec;
    } Modified;
};

TFileState StateOf(const fs::path& APath) {
    const TFileHandle fd(OpenLongPath(APath.string(), O_PATH));
    struct stat st {};
    EXPECT_TRUE(fd.IsOpen() && FileStatus(fd.Get(), st));
    const TFileStamp stamp = FileStampOf(fd.Get(), st);
    // Splits the nanosecond stamp; for example, 1500000000 ns gives 1 s and 500000000 ns.
    return {stamp.Inode, {stamp.ModifiedNs / 1000000000, stamp.ModifiedNs % 1000000000}};
}
#else
struct TFileState {
    ino_t Inode;
    struct timespec Modified;
};

// POSIX stat by path; st_mtim carries the modification time with nanoseconds.
TFileState StateOf(const fs::path& APath) {
    struct stat st {};
    EXPECT_EQ(::stat(APath.c_str(), &st), 0);
    return {st.st_ino, st.st_mtim};
}
#endif

// True means the file was written; the call first creates the file, then rewrites the old http
// line while keeping CRLF.
TEST(RobotsSitemapLine, TheFileIsCreatedChangedAndLeftAloneWhenRight) {
    test::TTempDir dir;
    const fs::path robots = dir.Path() / "robots.txt";
    EXPECT_TRUE(KeepSitemapLineInRobotsTxt(dir.Folder(), kUrl));
    EXPECT_EQ(test::ReadAll(robots), "Sitemap: https://www.example.org/sitemap.xml\n");

    dir.Write("robots.txt", "User-agent: *\r\nSitemap: http://example.org/sitemap.xml\r\n");
    EXPECT_TRUE(KeepSitemapLineInRobotsTxt(dir.Folder(), kUrl));
    EXPECT_EQ(test::ReadAll(robots), "User-agent: *\r\nSitemap: https://www.example.org/sitemap.xml\r\n");

    const TFileState before = StateOf(robots);
    // Already correct, so the call must return false and must not touch the file.
    EXPECT_FALSE(KeepSitemapLineInRobotsTxt(dir.Folder(), kUrl));
    const TFileState after = StateOf(robots);
    // The same inode shows the file was not replaced by a new one, and the same modification time
    // shows it was not written in place.
    EXPECT_EQ(after.Inode, before.Inode);
    EXPECT_EQ(after.Modified.tv_sec, before.Modified.tv_sec);
    EXPECT_EQ(after.Modified.tv_nsec, before.Modified.tv_nsec);
}

// A robots.txt that links out of the site folder must raise Error, leave the outside file
// unchanged and leave the link itself in place.
TEST(RobotsSitemapLine, ALinkOutOfTheFolderIsRefusedAndNothingWritten) {
    VELDRIN_SKIP_ON_WINDOWS("symbolic links: wine cannot make them, and Windows only with a privilege");
    test::TTempDir outside;
    test::TTempDir site;
    const fs::path target = outside.Write("robots.txt", "User-agent: *\n");
    fs::create_symlink(target, site.Path() / "robots.txt");
    try {
        KeepSitemapLineInRobotsTxt(site.Folder(), kUrl);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        // Folder() is joined directly with "robots.txt", so the message must name the path inside
        // the site, not the link target.
        EXPECT_THAT(e.what(), HasSubstr(site.Folder() + "robots.txt"));
    }
    EXPECT_EQ(test::ReadAll(target), "User-agent: *\n");
    EXPECT_TRUE(fs::is_symlink(site.Path() / "robots.txt"));
}

// A relative link to a file inside the same folder is followed: the target gets the line and the
// link survives as a link.
TEST(RobotsSitemapLine, ALinkWithinTheFolderIsFollowed) {
    VELDRIN_SKIP_ON_WINDOWS("symbolic links: wine cannot make them, and Windows only with a privilege");
    test::TTempDir site;
    const fs::path target = site.Write("robots/robots-live.txt", "User-agent: *\n");
    fs::create_symlink("robots/robots-live.txt", site.Path() / "robots.txt");
    EXPECT_TRUE(KeepSitemapLineInRobotsTxt(site.Folder(), kUrl));
    EXPECT_EQ(test::ReadAll(target), "User-agent: *\nSitemap: https://www.example.org/sitemap.xml\n");
    EXPECT_TRUE(fs::is_symlink(site.Path() / "robots.txt"));
}

#ifndef _WIN32
// A file one byte over kMaxKeptRobotsTxtBytes, a FIFO and a directory named robots.txt must each
// raise Error naming the path.
TEST(RobotsSitemapLine, AFileTooLargeOrNoRegularFileIsRefused) {
    test::TTempDir tooLarge;
    tooLarge.Write("robots.txt", std::string(kMaxKeptRobotsTxtBytes + 1, '#'));
    test::TTempDir fifo;
    ASSERT_EQ(::mkfifo((fifo.Path() / "robots.txt").c_str(), 0600), 0);
    test::TTempDir folder;
    fs::create_directory(folder.Path() / "robots.txt");
    for (const test::TTempDir* dir : {&tooLarge, &fifo, &folder}) {
        try {
            KeepSitemapLineInRobotsTxt(dir->Folder(), kUrl);
            ADD_FAILURE() << "no error for " << dir->Folder();
        } catch (const Error& e) {
            EXPECT_THAT(e.what(), HasSubstr(dir->Folder() + "robots.txt"));
        }
    }
    // The oversized file keeps its size, so the refusal happened before any write.
    EXPECT_EQ(fs::file_size(tooLarge.Path() / "robots.txt"), kMaxKeptRobotsTxtBytes + 1);
}
#else
// Keeps the test name on Windows, where mkfifo is not available.
TEST(RobotsSitemapLine, AFileTooLargeOrNoRegularFileIsRefused) {
    GTEST_SKIP() << "not on Windows: FIFOs";
}
#endif

} // namespace
} // namespace veldrin
