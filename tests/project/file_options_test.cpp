// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Error.h"
#include "project/SitemapProject.h"

#include <gtest/gtest.h>

#include <string>

namespace veldrin {
namespace {

// One row of the lookup table. The title is streamed into each failure message, lookup is the name
// given to Get, and the two expectations are compared with the FileName and Priority of the entry
// that Get returns.
struct TLookupCase {
    const char* title;
    const char* lookup;
    const char* expectFileName;  // "" = the default or history entry
    const char* expectPriority;
};

// The parameterised fixture has no state of its own. Each table row runs the test body once, on a
// project built afresh inside the body.
class FileOptionsLookup : public ::testing::TestWithParam<TLookupCase> {};

// Entries: first "index.html" (0.9), a later duplicate (0.1), an entry with empty fields,
// an umlaut name, and an entry inside the history folder.
TEST_P(FileOptionsLookup, FindsFirstMatchIgnoringCase) {
    TSitemapProject project;
    // Setting a default priority lets the rows tell the two fallbacks apart. An unmatched name
    // returns "0.5", while a hit on the history mask returns "0.3".
    project.SetDefaultPriority("0.5");
    auto& options = project.FileOptions();
    options.Add("index.html", "0.9", "daily", "2020-01-02", "Start");
    // This later duplicate differs only in letter case and has priority 0.1. The row with
    // "Index.Html" expects 0.9, which shows that lookup returns the first entry added, not this
    // one.
    options.Add("INDEX.HTML", "0.1", "never", "", "");
    options.Add("leer\\seite.htm", "", "", "", "");
    options.Add("Über\\Äpfel.htm", "0.7", "", "", "");
    options.Add("historie\\eigen.htm", "0.8", "", "", "");
    // Special-site mode is switched on after the entries are added. Rows that expect "0.3" show
    // that the history entry then answers for lower-case "historie\\" names that have no entry of
    // their own.
    project.SetSpecialSite(true);

    const auto& c = GetParam();
    // Get returns a reference in every case. Rows with an empty expected file name show that a
    // miss yields the default or the history entry, never an entry from the list.
    const TFileOption& found = options.Get(std::string(c.lookup));
    EXPECT_EQ(found.FileName, c.expectFileName) << c.title;
    EXPECT_EQ(found.Priority, c.expectPriority) << c.title;
}

// gtest test names allow only letters, digits and underscores, so the titles cannot serve as
// names. Each row is named by its index, and the title is printed only through the failure
// message.
INSTANTIATE_TEST_SUITE_P(
    Table, FileOptionsLookup,
    ::testing::Values(TLookupCase{"exact name", "index.html", "index.html", "0.9"},
                      TLookupCase{"other letter case finds the first entry", "Index.Html", "index.html", "0.9"},
                      TLookupCase{"empty fields are returned as stored", "LEER\\Seite.htm", "leer\\seite.htm", ""},
                      TLookupCase{"letter case of umlauts is ignored", "über\\äPFEL.htm", "Über\\Äpfel.htm", "0.7"},
                      TLookupCase{"unknown file gets the default", "kontakt.html", "", "0.5"},
                      TLookupCase{"slash is not a backslash", "leer/seite.htm", "", "0.5"},
                      TLookupCase{"own entry beats the history entry", "historie\\eigen.htm", "historie\\eigen.htm",
                                  "0.8"},
                      TLookupCase{"history file", "historie\\2001-05.html", "", "0.3"},
                      TLookupCase{"history mask ignores letter case", "historie\\ALT.HTM", "", "0.3"},
                      TLookupCase{"history subfolder: '*' spans backslashes", "historie\\a\\b.htm", "", "0.3"},
                      TLookupCase{"history folder with other letter case", "Historie\\2001-05.html", "", "0.5"},
                      TLookupCase{"history folder, file outside the mask", "historie\\bild.png", "", "0.5"},
                      TLookupCase{"name that only starts like the folder", "historien\\a.htm", "", "0.5"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(FileOptions, DuplicatesAreCountedAndTheFirstWins) {
    TSitemapProject project;
    auto& options = project.FileOptions();
    // Add returns the position of the new entry, duplicates included. These three calls return 0,
    // 1 and 2, although all three names match when letter case is ignored.
    EXPECT_EQ(options.Add("a.htm", "0.1", "", "", ""), 0);
    EXPECT_EQ(options.Add("A.htm", "0.2", "", "", ""), 1);
    EXPECT_EQ(options.Add("a.htm", "0.3", "", "", ""), 2);
    EXPECT_EQ(options.Count(), 3);
    // A lookup by name returns the first of the three matches, priority 0.1. The later duplicates
    // can only be reached by index, as the next two lines show.
    EXPECT_EQ(options.Get("a.htm").Priority, "0.1");
    EXPECT_EQ(options.Get(1).FileName, "A.htm");
    EXPECT_EQ(options.Get(2).Priority, "0.3");
}

TEST(FileOptions, ClearDropsEntriesAndTheirLookups) {
    TSitemapProject project;
    // The default changefreq is set to "weekly" so that the lookup after Clear can be told apart
    // from the removed entry's "daily".
    project.SetDefaultChangefreq("weekly");
    auto& options = project.FileOptions();
    options.Add("a.htm", "0.1", "daily", "", "");
    options.Clear();
    EXPECT_EQ(options.Count(), 0);
    // After Clear, the removed name is no longer found, so the lookup falls back to the default
    // and returns "weekly".
    EXPECT_EQ(options.Get("a.htm").Changefreq, "weekly");
    // Positions start again at 0 and the new first entry is found.
    EXPECT_EQ(options.Add("a.htm", "0.4", "", "", ""), 0);
    // The name lookup works again for entries added after Clear. "A.HTM" finds the new entry at
    // position 0 with priority 0.4.
    EXPECT_EQ(options.Get("A.HTM").Priority, "0.4");
}

TEST(FileOptions, DefaultsFollowTheSettersAndLeaveEntriesAlone) {
    TSitemapProject project;
    auto& options = project.FileOptions();
    options.Add("a.htm", "", "", "", "");
    // Before any setter is called, the default entry holds empty priority and changefreq strings.
    EXPECT_EQ(options.Get("b.htm").Priority, "");
    EXPECT_EQ(options.Get("b.htm").Changefreq, "");

    project.SetDefaultPriority("0.6");
    project.SetDefaultChangefreq("monthly");
    const TFileOption& fallback = options.Get("b.htm");
    // The fallback is the DefaultOption object itself (same address), not a copy filled in from
    // the project settings.
    EXPECT_EQ(&fallback, &options.DefaultOption());
    EXPECT_EQ(fallback.Priority, "0.6");
    EXPECT_EQ(fallback.Changefreq, "monthly");
    EXPECT_EQ(fallback.FileName, "");
    EXPECT_EQ(fallback.Lastmod, "");
    EXPECT_EQ(fallback.PageTitle, "");
    // The default setters leave existing entries alone. An entry stored with empty fields keeps
    // them and is not filled from the defaults.
    EXPECT_EQ(options.Get("a.htm").Priority, "");
    EXPECT_EQ(options.Get("a.htm").Changefreq, "");
}

TEST(FileOptions, HistoryEntryOnlyWhileSpecialSiteIsOn) {
    TSitemapProject project;
    auto& options = project.FileOptions();
    const std::string history = "historie\\1999.htm";
    // With special-site mode off, there is no history entry, and a name in the history folder gets
    // the default, which still has an empty priority here.
    EXPECT_EQ(options.HistoryOption(), nullptr);
    EXPECT_EQ(options.Get(history).Priority, "");

    project.SetSpecialSite(true);
    const TFileOption* entry = options.HistoryOption();
    ASSERT_NE(entry, nullptr);
    // The history entry carries its own fixed values, priority "0.3" and changefreq "yearly", and
    // no file name. Get returns this very object for names that match the mask.
    EXPECT_EQ(entry->Priority, "0.3");
    EXPECT_EQ(entry->Changefreq, "yearly");
    EXPECT_EQ(entry->FileName, "");
    EXPECT_EQ(&options.Get(history), entry);

    // Clear switches the mode off through the field: the entry stays but is not consulted.
    project.Clear();
    EXPECT_FALSE(project.SpecialSite());
    EXPECT_NE(options.HistoryOption(), nullptr);
    EXPECT_EQ(&options.Get(history), &options.DefaultOption());

    // Switching the mode on again makes Get consult the entry that Clear kept.
    // SetSpecialSite(false), unlike Clear, also makes HistoryOption return null.
    project.SetSpecialSite(true);
    EXPECT_EQ(options.Get(history).Changefreq, "yearly");
    project.SetSpecialSite(false);
    EXPECT_EQ(options.HistoryOption(), nullptr);
    EXPECT_EQ(&options.Get(history), &options.DefaultOption());
}

TEST(FileOptions, IndexOutsideTheListRaisesTheListError) {
    TSitemapProject project;
    auto& options = project.FileOptions();
    options.Add("a.htm", "", "", "", "");
    EXPECT_NO_THROW(options.Get(0));
    // The three indexes are -1, the first position past the single entry, and a position far
    // beyond it. The message repeats the index as given, for example "(-1)".
    for (int index : {-1, 1, 100}) {
        try {
            options.Get(index);
            ADD_FAILURE() << index;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Listenindex überschreitet das Maximum (" + std::to_string(index) + ")");
        }
    }
}

// 5000 entries are added, then 5000 upper-case duplicates of them. Count must be 10000, so
// duplicates are kept rather than merged.
TEST(FileOptions, ManyEntriesKeepFirstMatchSemantics) {
    TSitemapProject project;
    auto& options = project.FileOptions();
    for (int i = 0; i < 5000; ++i)
        options.Add("ordner\\seite" + std::to_string(i) + ".htm", std::to_string(i), "", "", "");
    for (int i = 0; i < 5000; ++i) options.Add("ORDNER\\SEITE" + std::to_string(i) + ".HTM", "dup", "", "", "");
    EXPECT_EQ(options.Count(), 10000);
    // Every 499th name is checked (0, 499, …, 4990) in mixed letter case. Each must return its own
    // first-added priority, i as text, and never the duplicate's "dup".
    for (int i = 0; i < 5000; i += 499)
        EXPECT_EQ(options.Get("Ordner\\Seite" + std::to_string(i) + ".htm").Priority, std::to_string(i));
}

} // namespace
} // namespace veldrin
