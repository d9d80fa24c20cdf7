// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ProgramFolder.h"
#include "project/Vocabularies.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace veldrin {
namespace {

using TLines = std::vector<std::string>;
using test::TTempDir;

// The empty choice comes first, followed by 0.1 through 1.0 in tenths, for eleven entries.
const TLines kPriorities = {"", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"};
// The empty choice comes first, followed by the sitemap change frequencies from most to least
// frequent.
const TLines kChangefreqs = {"", "always", "hourly", "daily", "weekly", "monthly", "yearly", "never"};

// A fresh temporary folder holds no tag files, so both names give their built-in lists.
TEST(Vocabularies, BuiltInItemsWithoutTagFiles) {
    TTempDir dir;
    EXPECT_EQ(CreateTagList(dir.Folder(), "priority"), kPriorities);
    EXPECT_EQ(CreateTagList(dir.Folder(), "changefreq"), kChangefreqs);
}

// A file tag-<name>.txt in the given folder replaces that name's built-in list entirely. Its bytes
// are decoded by byte-order mark, else as UTF-8, else as Windows-1252.
TEST(Vocabularies, TagFileReplacesTheBuiltInItems) {
    struct TCase {
        const char* title;
        std::string bytes;
        TLines items;
    };
    // CRLF and LF both split lines. A trailing line break adds no item, but a leading empty line
    // does, and an empty file gives an empty list rather than the built-ins.
    const TCase cases[] = {
        {"only two values, no empty choice", "0.5\r\n1.0\r\n", {"0.5", "1.0"}},
        {"empty first line keeps the empty choice", "\n0.5\n1.0", {"", "0.5", "1.0"}},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBFtäglich\r\nnie", {"täglich", "nie"}},
        {"UTF-16 little endian with byte-order mark", std::string("\xFF\xFEj\0a\0\r\0\n\0", 10), {"ja"}},
        {"no mark, not UTF-8: Windows-1252", "t\xE4glich\r\n", {"täglich"}},
        {"empty file gives an empty list", "", {}},
    };
    for (const TCase& c : cases) {
        TTempDir dir;
        dir.Write("tag-changefreq.txt", c.bytes);
        EXPECT_EQ(CreateTagList(dir.Folder(), "changefreq"), c.items) << c.title;
        // The other vocabulary is not affected.
        EXPECT_EQ(CreateTagList(dir.Folder(), "priority"), kPriorities) << c.title;
    }
}

// A folder carrying the tag file's name cannot be read as a file, so the built-in priorities are
// used instead of an error.
TEST(Vocabularies, UnreadableTagFileFallsBackToTheBuiltInItems) {
    TTempDir dir;
    std::filesystem::create_directory(dir.Path() / "tag-priority.txt");
    EXPECT_EQ(CreateTagList(dir.Folder(), "priority"), kPriorities);
}

// The global lists are built once, from the program folder in force at their first use.
TEST(Vocabularies, GlobalListsComeFromTheProgramFolder) {
    TTempDir dir;
    dir.Write("tag-priority.txt", "0.5\n1.0\n");
    // The previous program folder is saved and restored, so later tests see the original. The
    // lists are fetched while the temporary folder is in force.
    std::string previous = ProgramFolder();
    SetProgramFolder(dir.Folder());
    const TLines& priorities = PriorityTags();
    const TLines& changefreqs = ChangefreqTags();
    SetProgramFolder(previous);
    EXPECT_EQ(priorities, (TLines{"0.5", "1.0"}));
    EXPECT_EQ(changefreqs, kChangefreqs);
    // A second call returns the same object, which shows the list is built once and not reread.
    EXPECT_EQ(&PriorityTags(), &priorities);
}

} // namespace
} // namespace veldrin
