// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/ProjectName.h"
#include "support/Platform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace veldrin {
namespace {

TEST(ProjectName, NamesIgnoreLetterCaseAndTheExactFileWins) {
    VELDRIN_SKIP_ON_WINDOWS("names that differ only in letter case are one file there");
    test::TTempDir dir;
    const std::string folder = dir.Folder();
    dir.Write("Test1.prj.xml", "<project/>");
    EXPECT_EQ(ProjectFileNameOf(folder, "test1"), folder + "Test1.prj.xml");
    EXPECT_TRUE(ProjectExists(folder, "TEST1"));
    dir.Write("test1.prj.xml", "<project/>");
    EXPECT_EQ(ProjectFileNameOf(folder, "test1"), folder + "test1.prj.xml");
    EXPECT_EQ(ProjectFileNameOf(folder, "Test1"), folder + "Test1.prj.xml");
    // A name without a file names the file that a new project of that name gets.
    EXPECT_EQ(ProjectFileNameOf(folder, "Neu"), folder + "Neu.prj.xml");
    EXPECT_FALSE(ProjectExists(folder, "Neu"));
    EXPECT_FALSE(ProjectExists(folder, "Test"));   // a part of a name is no match
    EXPECT_FALSE(ProjectExists(folder + "fehlt/", "Test1"));
}

} // namespace
} // namespace veldrin
