// SPDX-License-Identifier: GPL-3.0-or-later
// Opening names within a site folder: links are followed where they end inside, refused where they lead out.
#include "base/Files.h"
#include "base/SiteFolder.h"
#include "support/TempDir.h"
#ifndef _WIN32
#include "support/DeepFolders.h"
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using test::TTempDir;

// The first bytes of the file opened as ARelative, or "errno:<n>" when it was refused.
std::string Opened(const TSiteFolder& site, const std::string& relative, int flags = O_RDONLY) {
    // errno is cleared so the number reported comes from this Open call only.
    errno = 0;
    TFileHandle fd(site.Open(relative, flags));
    // A refused name yields a handle that is not open. The errno left by Open becomes "errno:<n>"
    // so it can be compared with the expected string.
    if (!fd.IsOpen()) return "errno:" + std::to_string(errno);
    char bytes[32] = {};
    // At most 32 bytes are read. That is enough for the short test files, so the result is their
    // whole content.
    ssize_t n = ::read(fd.Get(), bytes, sizeof bytes);
    return n < 0 ? "read failed" : std::string(bytes, static_cast<size_t>(n));
}

// The outside folder is a separate temporary tree. dir holds the site folder and, beside it,
// neben.htm. root is initialised from dir, so dir must be declared before root.
struct SiteFolderTest : ::testing::Test {
    TTempDir outside;
    TTempDir dir;
    std::string root = dir.Folder() + "site/";

    void SetUp() override {
        outside.Write("geheim.htm", "draussen");
        dir.Write("neben.htm", "nebenan");
        dir.Write("site/a/seite.htm", "drinnen");
        dir.Write("site/b/x.htm", "bx");
    }
    // The link is made inside root. Its target is used as written, so a relative target resolves
    // from the site folder.
    void Link(const std::string& target, const std::string& name) { fs::create_symlink(target, root + name); }
};

#ifndef _WIN32
TEST_F(SiteFolderTest, LinksEndingInsideAreFollowedOthersRefused) {
    Link("a/seite.htm", "relativ.htm");
    Link(root + "a/seite.htm", "absolut.htm");
    // The target of umweg.htm goes up through ".." and back into the site, and it is followed
    // because it ends inside.
    Link("../site/b/x.htm", "umweg.htm");           // leaves through the parent and comes back
    Link(root + "a", "ordner");                       // an absolute link to a folder inside
    Link(outside.Folder() + "geheim.htm", "raus.htm");
    Link("../neben.htm", "hoch.htm");
    Link(outside.Folder(), "rausordner");
    // A dangling link reports ENOENT rather than EXDEV, and so does a plain missing name.
    Link("fehlt.htm", "kaputt.htm");
    // A link that points at itself gives ELOOP.
    Link("schleife.htm", "schleife.htm");
    const TSiteFolder site(root);
    ASSERT_TRUE(site.IsOpen());
    // EXDEV is the refusal for every way out: absolute or relative links, ".." in the name, and
    // links to outside folders.
    const std::string exdev = "errno:" + std::to_string(EXDEV);
    const std::pair<const char*, std::string> cases[] = {
        {"a/seite.htm", "drinnen"},
        {"relativ.htm", "drinnen"},
        {"absolut.htm", "drinnen"},
        {"umweg.htm", "bx"},
        {"ordner/seite.htm", "drinnen"},
        {"raus.htm", exdev},
        {"hoch.htm", exdev},
        {"../neben.htm", exdev},
        {"a/../../neben.htm", exdev},
        {"rausordner/geheim.htm", exdev},
        {"kaputt.htm", "errno:" + std::to_string(ENOENT)},
        {"fehlt.htm", "errno:" + std::to_string(ENOENT)},
        {"schleife.htm", "errno:" + std::to_string(ELOOP)},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(Opened(site, name), expected) << name;
}

#endif

TEST_F(SiteFolderTest, FoldersAndTheSiteItselfOpenInside) {
#ifndef _WIN32
    Link(outside.Folder(), "rausordner");
#endif
    // The path is given without its final '/'; Path() must still return it with one.
    const TSiteFolder site(dir.Path().string() + "/site");  // without the final '/'
    EXPECT_EQ(site.Path(), root);
    // "" opens the site folder itself. "b/../a" passes through b and stays inside.
    for (const char* name : {"", "a", "a/", "b/../a"}) {
        TFileHandle fd(site.Open(name, O_RDONLY | O_DIRECTORY));
        EXPECT_TRUE(fd.IsOpen()) << name;
    }
#ifndef _WIN32
    errno = 0;
    // Even an O_PATH open of a link to an outside folder is refused with EXDEV.
    EXPECT_EQ(site.Open("rausordner", O_PATH | O_DIRECTORY), -1);
    EXPECT_EQ(errno, EXDEV);
#endif
}

// RelativeOf strips the site prefix. The site itself gives an empty name, and a path outside the
// site gives nullopt.
TEST_F(SiteFolderTest, RelativeNamesOfFullPaths) {
    const TSiteFolder site(root);
    EXPECT_EQ(site.RelativeOf(root + "a/seite.htm"), "a/seite.htm");
    EXPECT_EQ(site.RelativeOf(root), "");
    EXPECT_EQ(site.RelativeOf(dir.Folder() + "neben.htm"), std::nullopt);
}

TEST_F(SiteFolderTest, NoFolderNoOpening) {
    // An empty path, a file and a missing folder each leave the site closed, and every Open then
    // returns -1.
    for (const std::string& path : {std::string(), root + "a/seite.htm", root + "fehlt"}) {
        const TSiteFolder site(path);
        EXPECT_FALSE(site.IsOpen()) << path;
        EXPECT_EQ(site.Open("", O_RDONLY), -1) << path;
    }
}

#ifndef _WIN32
TEST(SiteFolder, NamesLongerThanTheSystemsLimitOpenInside) {
    TTempDir dir;
    // Twenty-four levels make the relative name longer than 4096 bytes, which the assertion checks
    // before the open is tried.
    const std::string relative = test::MakeDeepFile(dir.Path(), 24, "tief.htm", "12345");
    ASSERT_GT(relative.size(), 4096u);
    const TSiteFolder site(dir.Folder());
    EXPECT_EQ(Opened(site, relative), "12345");
    test::RemoveDeepFolders(dir.Path());
}
#endif

#ifdef _WIN32
// Windows: '\' separates as '/' does, names compare without case, and ".." never climbs out.
TEST_F(SiteFolderTest, WindowsNamesOpenOnlyInside) {
    const std::string exdev = "errno:" + std::to_string(EXDEV);
    // One site is rooted with '/' and the other with '\'. The backslashed one keeps its own
    // spelling in Path(), and both must resolve every case alike.
    const TSiteFolder site(root), backslashed(dir.Path().string() + "\\site\\");
    ASSERT_TRUE(site.IsOpen());
    EXPECT_EQ(backslashed.Path(), dir.Path().string() + "\\site\\");
    const std::pair<const char*, std::string> cases[] = {
        {"a\\seite.htm", "drinnen"},
        {"A/SEITE.HTM", "drinnen"},
        {"b/../a/seite.htm", "drinnen"},
        {"..\\neben.htm", exdev},
        {"a\\..\\..\\neben.htm", exdev},
        {"fehlt.htm", "errno:" + std::to_string(ENOENT)},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(Opened(site, name), expected) << name;
        EXPECT_EQ(Opened(backslashed, name), expected) << name;
    }
    EXPECT_TRUE(TFileHandle(backslashed.Open("", O_RDONLY | O_DIRECTORY)).IsOpen());
}

TEST_F(SiteFolderTest, WindowsLinksLeadingOutAreRefused) {
    // Making links can fail on Windows without the needed rights, and the test is then skipped.
    try {
        fs::create_directory_symlink(outside.Path(), root + "rausordner");
        fs::create_symlink(outside.Path() / "geheim.htm", root + "raus.htm");
        fs::create_symlink(root + "a\\seite.htm", root + "innen.htm");
    } catch (const fs::filesystem_error& e) {
        GTEST_SKIP() << "the system makes no symbolic links here: " << e.what();
    }
    const TSiteFolder site(root);
    const std::string exdev = "errno:" + std::to_string(EXDEV);
    EXPECT_EQ(Opened(site, "innen.htm"), "drinnen");
    EXPECT_EQ(Opened(site, "raus.htm"), exdev);
    EXPECT_EQ(Opened(site, "rausordner\\geheim.htm"), exdev);
    // Opening the outside folder link itself is refused too.
    EXPECT_EQ(site.Open("rausordner", O_PATH | O_DIRECTORY), -1);
}

TEST(SiteFolder, WindowsNamesBeyond260CharactersOpenInside) {
    TTempDir dir;
    std::string relative = "ordner-mit-langem-namen";
    while (relative.size() < 400) relative += "\\ordner-mit-langem-namen";
    // The "\\?\" prefix lets the folders be created beyond the 260-character path length.
    ASSERT_TRUE(fs::create_directories(fs::path(L"\\\\?\\" + (dir.Path() / relative).wstring())));
    relative += "\\tief.htm";
    WriteFileAtomic(dir.Path().string() + "\\" + relative, "12345");
    const TSiteFolder site(dir.Folder());
    EXPECT_EQ(Opened(site, relative), "12345");
    std::error_code ignored;   // beyond what the plain path reaches
    fs::remove_all(fs::path(L"\\\\?\\" + dir.Path().wstring()), ignored);
}
#endif

} // namespace
} // namespace veldrin
