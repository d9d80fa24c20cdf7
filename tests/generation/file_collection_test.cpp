// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Error.h"
#include "base/LongPath.h"
#include "base/SiteFolder.h"
#include "support/DeepFolders.h"
#include "generation/FileCollection.h"
#include "generation/FileFilter.h"
#include "project/SitemapProject.h"
#include "support/Platform.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#endif

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using test::TTempDir;
using TPaths = std::vector<std::string>;

// Wraps CollectFiles for tests that do not need its return value.
TPaths Collect(const std::string& path, bool recursive = true) {
    TPaths list;
    CollectFiles(path, list, recursive);
    return list;
}

// Full paths of the given relative names below `dir`.
TPaths Full(const TTempDir& dir, const TPaths& names) {
    TPaths out;
    // dir.Folder() ends with a separator, so names are appended directly.
    for (const std::string& name : names) out.push_back(dir.Folder() + name);
    return out;
}

TEST(CollectFiles, SortsEachFolderAndListsItsFilesBeforeSubfolderTrees) {
    TTempDir dir;
    for (const char* name : {"b.htm", "Zeta.htm", "alpha.htm", "c/x.htm", "c/d/y.htm", "c/a.htm", "B/z.htm",
                             "\xC3\xA4rger.htm", "m.htm"})
        dir.Write(name, "x");
    // An empty folder contributes nothing to the list.
    fs::create_directory(dir.Path() / "empty");
    // ASCII letters are compared without case ("m" before "Zeta", "B/" before "c/"), the name
    // whose first byte is 0xC3 comes after all of them, and each folder's files precede its
    // subfolders.
    EXPECT_EQ(Collect(dir.Folder()), Full(dir, {"alpha.htm", "b.htm", "m.htm", "Zeta.htm", "\xC3\xA4rger.htm",
                                                "B/z.htm", "c/a.htm", "c/x.htm", "c/d/y.htm"}));
}

TEST(CollectFiles, TakesHiddenFilesButNeverEntersHiddenFolders) {
    TTempDir dir;
    // A folder holding only a hidden file is entered, and the file is taken.
    dir.Write("only-hidden/.htaccess", "x");
    dir.Write(".git/config", "x");
    dir.Write(".versteckt/seite.htm", "x");
    // Nothing below .git or .versteckt appears.
    EXPECT_EQ(Collect(dir.Folder()), Full(dir, {"only-hidden/.htaccess"}));
}

TEST(CollectFiles, SkipsFifosSocketsAndBrokenLinks) {
    VELDRIN_SKIP_ON_WINDOWS("FIFOs and sockets in a folder");
#ifndef _WIN32
    TTempDir dir;
    dir.Write("a.htm", "x");
    // The FIFO and the socket end in .htm, so only their file type can keep them out.
    ASSERT_EQ(::mkfifo((dir.Path() / "pipe.htm").c_str(), 0600), 0);
    fs::create_symlink(dir.Path() / "missing.htm", dir.Path() / "broken.htm");
    // A broken link to a folder is skipped like a broken link to a file.
    fs::create_directory_symlink(dir.Path() / "missing", dir.Path() / "broken-folder");

    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string sockPath = (dir.Path() / "socket.htm").string();
    // sun_path has a fixed size, and the path must leave room for its terminating zero.
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    // addr was zeroed, so the copied path ends with a zero byte without copying one.
    sockPath.copy(addr.sun_path, sockPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(sock);

    EXPECT_EQ(Collect(dir.Folder()), Full(dir, {"a.htm"}));
#endif
}

TEST(CollectFiles, FollowsLinksInsideSkipsAndCountsLinksLeadingOut) {
    VELDRIN_SKIP_ON_WINDOWS("symbolic links: wine cannot make them, and Windows only with a privilege");
    TTempDir dir;
    TTempDir outside;
    outside.Write("extern.htm", "x");
    outside.Write("geheim/passwd", "x");
    dir.Write("site/a.htm", "x");
    dir.Write("site/sub/b.htm", "x");
    const fs::path site = dir.Path() / "site";
    // The loop and self links lead back into folders already walked and add no files.
    fs::create_directory_symlink(site, site / "sub/loop");                   // back up to the root
    fs::create_directory_symlink(site / "sub", site / "sub/self");
    fs::create_directory_symlink(outside.Path(), site / "link-out");        // out: a folder
    fs::create_symlink(outside.Path() / "extern.htm", site / "extern.htm");  // out: a file
    fs::create_directory_symlink("../../" + outside.Path().filename().string() + "/geheim",
                                 site / "relative-out");                    // out, by a relative text
    fs::create_symlink(site / "a.htm", site / "alias.htm");
    fs::create_symlink("sub/../a.htm", site / "chain.htm");                  // in, through a folder
    fs::create_symlink("chain.htm", site / "chain2.htm");                    // a link to a link, in
    // Out of the site and back in: the target is what counts, not the way there.
    fs::create_symlink(outside.Path() / ".." / dir.Path().filename() / "site/a.htm", site / "roundtrip.htm");
    // The root is given with a trailing slash, and the listed paths keep that form.
    const std::string root = site.string() + "/";
    TPaths list;
    // Three links lead out: link-out, extern.htm and relative-out.
    EXPECT_EQ(CollectFiles(root, list, true), 3);
    // Links to files inside the site are listed under their own names; sub/b.htm appears only once
    // despite the loop and self links.
    EXPECT_EQ(list, (TPaths{root + "a.htm", root + "alias.htm", root + "chain.htm", root + "chain2.htm",
                           root + "roundtrip.htm", root + "sub/b.htm"}));
    // The link to a file is named with its place in the walk; links to folders are only counted.
    TPaths again;
    std::vector<TSkippedLink> skipped;
    // This overload also reports skipped links to files, with their places in the walk.
    EXPECT_EQ(CollectFiles(TSiteFolder(root), root, again, true, &skipped), 3);
    EXPECT_EQ(again, list);
    // Only extern.htm is reported; the two folder links leading out are counted but not listed.
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].Path, root + "extern.htm");
    EXPECT_EQ(skipped[0].Position, 4u);   // between chain2.htm and roundtrip.htm
}

TEST(CollectFiles, EveryRealFolderIsWalkedOnceHoweverManyLinksLeadToIt) {
    VELDRIN_SKIP_ON_WINDOWS("symbolic links: wine cannot make them, and Windows only with a privilege");
    TTempDir dir;
    dir.Write("a.htm", "x");
    dir.Write("real/b.htm", "x");
    dir.Write("real/deeper/c.htm", "x");
    // Every folder links to every folder: without the once-rule this walk grows exponentially.
    for (const char* folder : {"", "real/", "real/deeper/"})
        for (int i = 0; i < 8; ++i) {
            // Three folders with eight links of each kind: 48 links in all.
            fs::create_directory_symlink(dir.Path(), dir.Path() / (std::string(folder) + "to-root" + std::to_string(i)));
            fs::create_directory_symlink(dir.Path() / "real",
                                         dir.Path() / (std::string(folder) + "to-real" + std::to_string(i)));
        }
    // "real" sorts before "to-real0" and "to-root0", so it is walked under its own name first;
    // every link then reaches a folder already walked.
    EXPECT_EQ(Collect(dir.Folder()), Full(dir, {"a.htm", "real/b.htm", "real/deeper/c.htm"}));
}

TEST(CollectFiles, AFolderReachedFirstThroughALinkIsListedUnderTheLinkOnly) {
    VELDRIN_SKIP_ON_WINDOWS("symbolic links: wine cannot make them, and Windows only with a privilege");
    TTempDir dir;
    dir.Write("real/a.htm", "x");
    fs::create_directory_symlink(dir.Path() / "real", dir.Path() / "alias");
    // "alias" sorts before "real", so the folder is reached through the link first and real/a.htm
    // is not listed again.
    EXPECT_EQ(Collect(dir.Folder()), Full(dir, {"alias/a.htm"}));
}

TEST(CollectFiles, LinksOfAnIniFolderMayLeadAnywhereInTheSite) {
    VELDRIN_SKIP_ON_WINDOWS("symbolic links: wine cannot make them, and Windows only with a privilege");
    TTempDir dir;
    dir.Write("daten/x.ini", "x");
    dir.Write("other.ini", "x");
    fs::create_symlink(dir.Path() / "other.ini", dir.Path() / "daten/other.ini");
    TPaths list;
    // The fourth argument sets the site root, so the link from daten/ to the root's other.ini
    // counts as inside and 0 links lead out.
    EXPECT_EQ(CollectFiles(dir.Folder() + "daten/", list, false, dir.Folder()), 0);
    EXPECT_EQ(list, Full(dir, {"daten/other.ini", "daten/x.ini"}));
}

TEST(CollectFiles, WalksBelowTheSystemsPathLimit) {
    TTempDir dir;
    const std::string page = dir.Folder() + test::MakeDeepFile(dir.Path(), test::kDeepLevels, "tief.htm", "12345");
    // The whole path is longer than the system's own limit.
    ASSERT_GT(page.size(), test::kSystemPathLimit);
    EXPECT_EQ(Collect(dir.Folder()), (TPaths{page}));
    // FileSizeOf works on paths this long, and an added character makes it report the file as
    // missing.
    EXPECT_EQ(FileSizeOf(page), 5);
    EXPECT_EQ(FileSizeOf(page + "x"), -1);
    // OpenLongPath opens the deep file, and all five bytes are read back.
    int fd = OpenLongPath(page, O_RDONLY);
    char bytes[8] = {};
    EXPECT_EQ(::read(fd, bytes, sizeof bytes), 5);
    ::close(fd);
    test::RemoveDeepFolders(dir.Path());
}

TEST(CollectFiles, WithoutRecursionOnlyTheFolderItself) {
    TTempDir dir;
    dir.Write("a.ini", "x");
    dir.Write("sub/b.ini", "x");
    // Without recursion sub/b.ini is not taken.
    EXPECT_EQ(Collect(dir.Folder(), false), Full(dir, {"a.ini"}));
}

TEST(CollectFiles, AppendsAndIgnoresWhatIsNoFolder) {
    TTempDir dir;
    dir.Write("a.htm", "x");
    // CollectFiles appends to the list and leaves earlier entries in place.
    TPaths list{"already"};
    // A missing folder adds nothing and raises no error.
    CollectFiles(dir.Folder() + "missing/", list, true);
    // A file given as a folder adds nothing.
    CollectFiles(dir.Folder() + "a.htm/", list, true);
    CollectFiles("", list, true);  // an empty path is not the file system root
    CollectFiles(dir.Path().string(), list, true);  // a missing final '/' still yields proper paths
    // Only the last call adds a path, given in the platform's native form.
    EXPECT_EQ(list, (TPaths{"already", test::NativePath(dir.Folder() + "a.htm")}));
}

TEST(CollectFiles, AnUnreadableFolderContributesNothing) {
    VELDRIN_REQUIRE_UNPRIVILEGED();
    TTempDir dir;
    dir.Write("a.htm", "x");
    dir.Write("closed/b.htm", "x");
    // The folder cannot be read, so it is passed over without an error.
    fs::permissions(dir.Path() / "closed", fs::perms::none);
    EXPECT_EQ(Collect(dir.Folder()), Full(dir, {"a.htm"}));
    // Restored so the temporary folder can be removed afterwards.
    fs::permissions(dir.Path() / "closed", fs::perms::owner_all);
}

TEST(FileSizeOf, SizesOfFilesAndLinksMinusOneWhenMissing) {
    VELDRIN_SKIP_ON_WINDOWS("symbolic links: wine cannot make them, and Windows only with a privilege");
    TTempDir dir;
    dir.Write("five.txt", "12345");
    dir.Write("empty.htm", "");
    fs::create_symlink(dir.Path() / "five.txt", dir.Path() / "link.txt");
    fs::create_symlink(dir.Path() / "gone.txt", dir.Path() / "broken.txt");
    EXPECT_EQ(FileSizeOf(dir.Folder() + "five.txt"), 5);
    EXPECT_EQ(FileSizeOf(dir.Folder() + "empty.htm"), 0);
    // A link reports the size of its target.
    EXPECT_EQ(FileSizeOf(dir.Folder() + "link.txt"), 5);
    // A broken link reports -1, like a missing file, not 0 like an empty one.
    EXPECT_EQ(FileSizeOf(dir.Folder() + "broken.txt"), -1);
    EXPECT_EQ(FileSizeOf(dir.Folder() + "missing.txt"), -1);
    EXPECT_EQ(FileSizeOf(""), -1);
}

// --- the filter -------------------------------------------------------------------------------

struct TFilterCase {
    // Names the instantiated test.
    const char* name;
    TPaths include;
    TPaths exclude;
    // Sets the project's rule that files of zero bytes are left out.
    bool excludeEmpty;
    const char* file;  // relative, with '/'
    // When true, the file is written with zero bytes.
    bool emptyFile;
    // The result Includes must return.
    bool expected;
};

class FileFilterTable : public ::testing::TestWithParam<TFilterCase> {};

TEST_P(FileFilterTable, Decides) {
    const TFilterCase& c = GetParam();
    TTempDir dir;
    // Write returns the full path of the file it created.
    std::string full = dir.Write(c.file, c.emptyFile ? "" : "<html>").string();
    TSitemapProject project;
    // Masks are matched against paths relative to this folder.
    project.SetLocalPath(dir.Folder());
    project.FileInclude() = c.include;
    project.FileExclude() = c.exclude;
    project.SetExcludeEmptyFiles(c.excludeEmpty);
    // Each filter is built from the same project and must reach the same verdict.
    EXPECT_EQ(TFileFilter(project).Includes(full), c.expected);
    EXPECT_EQ(TFileFilter(project).Includes(full), c.expected);
}

// Exclusion wins over inclusion; empty lists or empty lines take every file; ASCII case is ignored
// but not that of other letters; a mask without a folder matches at the root only; a backslash in
// a mask matches the '/' between folders; "*_vti_*" also matches a folder's name; and zero-byte
// files are left out only when the rule is set and the masks pass them.
INSTANTIATE_TEST_SUITE_P(
    Table, FileFilterTable,
    ::testing::Values(
        TFilterCase{"ExcludeWinsHtml", {"*.htm*"}, {"*.html"}, true, "a.html", false, false},
        TFilterCase{"IncludedHtm", {"*.htm*"}, {"*.html"}, true, "a.htm", false, true},
        TFilterCase{"NotIncluded", {"*.htm*"}, {}, true, "a.txt", false, false},
        TFilterCase{"EmptyListsTakeSitemapXml", {}, {}, true, "sitemap.xml", false, true},
        TFilterCase{"EmptyListsTakeErrorLog", {}, {}, true, "error.log", false, true},
        TFilterCase{"OnlyEmptyIncludeLines", {"", ""}, {""}, true, "a.txt", false, true},
        TFilterCase{"EmptyLinesBetweenMasks", {"", "*.txt", ""}, {}, true, "a.txt", false, true},
        TFilterCase{"AsciiCaseIgnored", {"*.PDF"}, {}, true, "a.pdf", false, true},
        TFilterCase{"UmlautCaseKept", {"\xC3\x9C*"}, {}, true, "\xC3\xBC" "bersicht.htm", false, false},
        TFilterCase{"UmlautSameCase", {"\xC3\x9C*"}, {}, true, "\xC3\x9C" "bersicht.htm", false, true},
        TFilterCase{"RootRobotsOnly", {"*.txt"}, {"robots.txt"}, true, "robots.txt", false, false},
        TFilterCase{"SubRobotsKept", {"*.txt"}, {"robots.txt"}, true, "sub/robots.txt", false, true},
        TFilterCase{"FolderMask", {"beispielverzeichnis\\mit-aufnehmen.txt"}, {}, true,
                    "beispielverzeichnis/mit-aufnehmen.txt", false, true},
        TFilterCase{"FragmentInFolder", {}, {"*_vti_*"}, true, "_vti_cnf/a.htm", false, false},
        TFilterCase{"ZeroBytesExcluded", {"*.htm*"}, {}, true, "leer.htm", true, false},
        TFilterCase{"ZeroBytesKept", {"*.htm*"}, {}, false, "leer.htm", true, true},
        TFilterCase{"ZeroBytesStillMasked", {"*.htm*"}, {}, false, "leer.txt", true, false}),
    [](const ::testing::TestParamInfo<TFilterCase>& info) { return std::string(info.param.name); });

TEST(FileFilter, AMissingFileIsNotTakenForEmpty) {
    TTempDir dir;
    TSitemapProject project;
    project.SetLocalPath(dir.Folder());
    project.SetExcludeEmptyFiles(true);
    // A missing file's size is -1, not 0, so the empty-file rule does not apply to it.
    EXPECT_TRUE(TFileFilter(project).Includes(dir.Folder() + "gone.htm"));
}

TEST(FileFilter, AnEmptyFileIsToldApartOnlyWhenItPassesTheMasks) {
    TTempDir dir;
    dir.Write("leer.htm", "");
    dir.Write("leer.txt", "");
    dir.Write("voll.htm", "x");
    TSitemapProject project;
    project.SetLocalPath(dir.Folder());
    project.FileExclude() = {"*.txt"};
    const TFileFilter filter(project);
    // Empty is reported only for a file that passes the masks.
    EXPECT_EQ(filter.Verdict(dir.Folder() + "leer.htm"), TFilterVerdict::Empty);
    // The mask decides first, so the empty leer.txt counts as Excluded, not Empty.
    EXPECT_EQ(filter.Verdict(dir.Folder() + "leer.txt"), TFilterVerdict::Excluded);
    EXPECT_EQ(filter.Verdict(dir.Folder() + "voll.htm"), TFilterVerdict::Kept);
    // Includes returns false for the Empty verdict.
    EXPECT_FALSE(filter.Includes(dir.Folder() + "leer.htm"));
    // A malformed mask stops no run for an empty file, which the size rule leaves out in any case.
    project.FileInclude() = {"[abc"};
    // The size rule decides the empty file before the malformed mask is reached.
    EXPECT_EQ(TFileFilter(project).Verdict(dir.Folder() + "leer.htm"), TFilterVerdict::Excluded);
    // A non-empty file reaches the malformed mask and raises the error.
    EXPECT_THROW((void)TFileFilter(project).Verdict(dir.Folder() + "voll.htm"), Error);
}

TEST(FileFilter, AMalformedMaskRaisesTheMaskErrorWhereTheOrderReachesIt) {
    struct TCase {
        std::vector<std::string> include, exclude;
        const char* file;
        int expected;   // 1 kept, 0 left out, -1 the mask error
    };
    const TCase cases[] = {
        {{"*.htm"}, {"[abc"}, "a.htm", -1},
        {{"[abc"}, {}, "a.htm", -1},
        {{}, {"*", "[abc"}, "a.htm", 0},            // the exclude "*" decides every file
        {{"*.htm", "[abc"}, {}, "a.htm", 1},        // the first include decides
        {{"*.htm", "[abc"}, {}, "a.txt", -1},       // no earlier include matched
        {{"[abc"}, {"*.txt"}, "a.txt", 0},          // exclusion comes before every include
    };
    for (const TCase& c : cases) {
        TSitemapProject project;
        // The files need not exist: the masks are matched against the path alone.
        project.SetLocalPath("/tmp/");
        project.FileInclude() = c.include;
        project.FileExclude() = c.exclude;
        const TFileFilter filter(project);
        std::string file = std::string("/tmp/") + c.file;
        if (c.expected >= 0) {
            // 1 means the file is included, 0 that it is left out.
            EXPECT_EQ(filter.Includes(file), c.expected == 1) << c.file;
            continue;
        }
        try {
            (void)filter.Includes(file);
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const Error& e) {
            // The message quotes the malformed mask.
            EXPECT_STREQ(e.what(), "'[abc' ist eine ungültige Maske für (5)");
        }
        // A new filter raises the error again, so the error does not depend on one filter object.
        EXPECT_THROW((void)TFileFilter(project).Includes(file), Error);
    }
}

} // namespace
} // namespace veldrin
