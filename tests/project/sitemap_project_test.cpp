// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/SitemapProject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldrin {
namespace {

using TLines = std::vector<std::string>;

// Include masks that ResetToDefault must produce, in this order. There are seven entries, which is
// the size the second reset is checked against.
const TLines kDefaultIncludes = {"*.htm*", "*.sht*", "*.php*", "*.xml", "*.pdf", "rss.xml",
                                "beispielverzeichnis\\mit-aufnehmen.txt"};
// Exclude masks that ResetToDefault must produce, in this order. There are six entries.
const TLines kDefaultExcludes = {"*_vti_*", "* - Kopie*", "*Kopie von*", "robots.txt", "sitemap.xml",
                                "beispielverzeichnis\\ignorieren.html"};

// Checks every setting that Clear restores. Both the new-object test and the Clear test call it,
// so a new project and a cleared one are held to the same state.
void ExpectFreshState(const TSitemapProject& p) {
    EXPECT_EQ(p.Name(), "unbenannt");
    EXPECT_EQ(p.LocalPath(), "");
    EXPECT_EQ(p.DomainURL(), "");
    EXPECT_FALSE(p.CheckURL());
    EXPECT_EQ(p.DefaultPriority(), "");
    EXPECT_EQ(p.DefaultChangefreq(), "");
    EXPECT_TRUE(p.CreateXML());
    EXPECT_FALSE(p.CreateHTML());
    EXPECT_FALSE(p.SpecialSite());
    EXPECT_TRUE(p.FileInclude().empty());
    EXPECT_TRUE(p.FileExclude().empty());
    EXPECT_TRUE(p.ExcludeEmptyFiles());
    EXPECT_TRUE(p.ExcludeNoIndexFiles());
    EXPECT_EQ(p.FileOptions().Count(), 0);
    EXPECT_TRUE(p.Notes().empty());
}

// Covers the members that ExpectFreshState leaves out. A new object has them empty, zero or false,
// whereas Clear keeps whatever they held before.
TEST(SitemapProject, NewProjectState) {
    TSitemapProject p;
    ExpectFreshState(p);
    EXPECT_EQ(p.ServerDefaultFilename(), "");
    EXPECT_FALSE(p.DateInHTML());
    EXPECT_FALSE(p.DateInHtmlUseMeta());
    EXPECT_FALSE(p.CancelProgress());
    EXPECT_EQ(p.LastUrlCount(), 0);
    EXPECT_EQ(p.UrlCount(), 0);
    EXPECT_FALSE(p.OnProgress());
    EXPECT_EQ(p.FileOptions().DefaultOption().Priority, "");
}

TEST(SitemapProject, ClearResetsSettingsAndKeepsRunState) {
    TSitemapProject p;
    int calls = 0;
    // The callback only counts its calls, so the test can later prove that the same binding
    // survived Clear.
    p.SetOnProgress([&](TSitemapProject&, const std::string&, int, int) { ++calls; });
    p.SetName("web");
    p.SetLocalPath("/srv/site");
    p.SetDomainURL("https://example.org/");
    p.SetCheckURL(true);
    p.SetServerDefaultFilename("index.*");
    p.SetDefaultPriority("0.8");
    p.SetDefaultChangefreq("daily");
    p.SetCreateXML(false);
    p.SetCreateHTML(true);
    p.SetDateInHTML(true);
    p.SetDateInHtmlUseMeta(true);
    p.SetSpecialSite(true);
    p.FileInclude().push_back("*.htm");
    p.FileExclude().push_back("*.bak");
    p.SetExcludeEmptyFiles(false);
    p.SetExcludeNoIndexFiles(false);
    // One file option is added so that Count() can show that Clear empties the option list.
    p.FileOptions().Add("a.htm", "0.1", "", "", "");
    p.Notes().push_back("Notiz");
    // The cancel flag and the last count are set to non-default values, so keeping them across
    // Clear is visible.
    p.SetCancelProgress(true);
    p.SetLastUrlCount(42);

    p.Clear();
    ExpectFreshState(p);
    // What Clear keeps: the last run's count (so a following save stores it), the progress binding,
    // the cancel flag, the index-file mask and the two date options.
    EXPECT_EQ(p.LastUrlCount(), 42);
    EXPECT_TRUE(p.CancelProgress());
    EXPECT_EQ(p.ServerDefaultFilename(), "index.*");
    EXPECT_TRUE(p.DateInHTML());
    EXPECT_TRUE(p.DateInHtmlUseMeta());
    ASSERT_TRUE(p.OnProgress());
    // Calling the stored callback with dummy arguments must reach the lambda bound before Clear,
    // which raises calls from 0 to 1.
    p.OnProgress()(p, "", -1, -1);
    EXPECT_EQ(calls, 1);
    // Clear goes through the default setters, so the default entry is emptied too.
    EXPECT_EQ(p.FileOptions().DefaultOption().Priority, "");
    EXPECT_EQ(p.FileOptions().DefaultOption().Changefreq, "");
}

// The lists are prefilled so that their full replacement shows. The second reset proves
// assignment: sizes stay 7, 6 and 1 instead of doubling to 14, 12 and 2.
TEST(SitemapProject, ResetToDefaultReplacesListsInsteadOfAppending) {
    TSitemapProject p;
    p.FileInclude() = {"x"};
    p.FileExclude() = {"y", "z"};
    p.Notes() = {"alt"};
    p.ResetToDefault();
    EXPECT_EQ(p.FileInclude(), kDefaultIncludes);
    EXPECT_EQ(p.FileExclude(), kDefaultExcludes);
    EXPECT_EQ(p.Notes(), TLines{"(Hier können Sie beliebige Notizen zum Projekt hinterlegen)"});
    p.ResetToDefault();
    EXPECT_EQ(p.FileInclude().size(), 7u);
    EXPECT_EQ(p.FileExclude().size(), 6u);
    EXPECT_EQ(p.Notes().size(), 1u);
    // ResetToDefault also restores the default name, not only the lists.
    EXPECT_EQ(p.Name(), "unbenannt");
}

// Each case pairs an input with the stored value. The delimiter is added only when the path is
// non-empty and does not already end in one, so "/srv/site" becomes "/srv/site/" and "/" stays
// "/".
TEST(SitemapProject, SetLocalPathAppendsTheFolderDelimiter) {
    struct TCase {
        const char* value;
        const char* stored;
    };
    // An empty folder stays empty: it must never stand for the file-system root.
    for (const TCase& c : {TCase{"", ""}, TCase{"/srv/site", "/srv/site/"}, TCase{"/srv/site/", "/srv/site/"},
                          TCase{"/", "/"}, TCase{"relativ", "relativ/"}}) {
        TSitemapProject p;
        p.SetLocalPath(c.value);
        EXPECT_EQ(p.LocalPath(), c.stored) << c.value;
    }
}

// The local folder prefix is cut off and the remaining forward slashes become backslashes. When
// the folder lacks its trailing delimiter, no leading backslash is left over, and a backslash
// already in the full path stays as it is.
TEST(SitemapProject, RelativePathUsesBackslashesWithoutLeadingOne) {
    struct TCase {
        const char* localPath;  // stored as is, like a loaded project file does
        const char* full;
        const char* relative;
    };
    for (const TCase& c : {TCase{"/srv/site/", "/srv/site/index.html", "index.html"},
                          TCase{"/srv/site/", "/srv/site/a/b/Über.htm", "a\\b\\Über.htm"},
                          TCase{"/srv/site", "/srv/site/a/b.htm", "a\\b.htm"},
                          TCase{"/srv/site/", "/srv/site/a\\b.htm", "a\\b.htm"}}) {
        TSitemapProject p;
        p.SetLocalPath(c.localPath);
        EXPECT_EQ(p.RelativePath(c.full), c.relative) << c.full;
    }
}

// Before any interface is set, the project hands out a silent one. Passing null returns the very
// same silent object, as the address comparison shows, not a new one.
TEST(SitemapProject, UserInterfaceIsSilentUntilOneIsSet) {
    TSitemapProject p;
    TUserInterface& silent = p.UserInterface();
    EXPECT_NE(dynamic_cast<TSilentUserInterface*>(&silent), nullptr);
    TSilentUserInterface own;
    p.SetUserInterface(&own);
    EXPECT_EQ(&p.UserInterface(), &own);
    p.SetUserInterface(nullptr);
    EXPECT_EQ(&p.UserInterface(), &silent);
}

} // namespace
} // namespace veldrin
