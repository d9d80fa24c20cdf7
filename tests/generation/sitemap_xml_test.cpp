// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/SitemapXml.h"

#include "base/ContentHash.h"
#include "base/Error.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "support/ScriptedUserInterface.h"
#include "support/StateHome.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/Platform.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace veldrin {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct TEntryCase {
    const char* name;
    const char* lastmod;
    const char* changefreq;
    const char* priority;
    std::vector<std::string> expected;
};

// One parameter row: the name becomes the test-name suffix, an empty C string stands for an
// element left out, and expected is the exact line list, with two-space indents, that one entry
// must produce.
class AddUrlEntryTest : public ::testing::TestWithParam<TEntryCase> {};

// The loc element is always written; each of the other three appears only when its argument is
// non-empty, and always in the order lastmod, changefreq, priority.
TEST_P(AddUrlEntryTest, WritesOnlyTheGivenElementsInFixedOrder) {
    const auto& c = GetParam();
    TLineList lines;
    AddUrlEntry("https://x.example/a.html", c.lastmod, c.changefreq, c.priority, lines);
    EXPECT_EQ(lines.ToVector(), c.expected);
}

// The name generator uses each row's name field, so names must be unique and usable in a test
// name; the blanksAreWritten row shows that a single space counts as a value and is not trimmed
// away.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddUrlEntryTest,
    ::testing::Values(
        TEntryCase{"all", "2016-11-12", "weekly", "0.8",
                  {"  <url>", "    <loc>https://x.example/a.html</loc>", "    <lastmod>2016-11-12</lastmod>",
                   "    <changefreq>weekly</changefreq>", "    <priority>0.8</priority>", "  </url>"}},
        TEntryCase{"none", "", "", "", {"  <url>", "    <loc>https://x.example/a.html</loc>", "  </url>"}},
        TEntryCase{"priorityOnly", "", "", "0.3",
                  {"  <url>", "    <loc>https://x.example/a.html</loc>", "    <priority>0.3</priority>", "  </url>"}},
        TEntryCase{"blanksAreWritten", " ", "", "",
                  {"  <url>", "    <loc>https://x.example/a.html</loc>", "    <lastmod> </lastmod>", "  </url>"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The five XML entities are checked across different arguments: &, < and > in the URL, the double
// quote in changefreq and the apostrophe in priority.
TEST(AddUrlEntry, EscapesEveryValueForXml) {
    TLineList list;
    AddUrlEntry("https://x.example/?a=1&b=<2>", "", "\"x\"", "'y'", list);
    std::vector<std::string> lines = list.ToVector();
    // lastmod is empty, so no lastmod line is written and lines[2] is the changefreq line rather
    // than the lastmod line.
    EXPECT_EQ(lines[1], "    <loc>https://x.example/?a=1&amp;b=&lt;2&gt;</loc>");
    EXPECT_EQ(lines[2], "    <changefreq>&quot;x&quot;</changefreq>");
    EXPECT_EQ(lines[3], "    <priority>&apos;y&apos;</priority>");
}

// Lines and pieces of lines go in at their offsets, at the start, inside and at the end, and are counted as lines.
TEST(LineList, InsertPutsEachTextBeforeItsOffset) {
    // The text starts as "<a>\r\nb\r\nc\r\n". Offset 2 falls between "<a" and ">", and offset 5 is
    // the start of "b". The two inserts at 5 keep their given order, so "b1\r\nb2\r\n" comes
    // before "b" and the empty text adds nothing.
    TLineList list{"<a>", "b", "c"};
    list.reserve(list.Text().size());  // no room to spare: the text must grow
    list.Insert({{0, "0\r\n"}, {2, " x=1"}, {5, "b1\r\nb2\r\n"}, {5, ""}, {list.Text().size(), "d\r\n"}});
    EXPECT_EQ(list.Text(), "0\r\n<a x=1>\r\nb1\r\nb2\r\nb\r\nc\r\nd\r\n");
    // Seven lines: 0, <a x=1>, b1, b2, b, c, d. The " x=1" piece joins an existing line and does
    // not count as a new one.
    EXPECT_EQ(list.size(), 7u);
    // An empty insert list changes neither the text nor the line count.
    list.Insert({});
    EXPECT_EQ(list.size(), 7u);
}

// The header lines are the XML declaration, the urlset opening and the program comment. With the
// closing line that makes four, each ended by CRLF, and the file starts directly with "<?xml".
TEST(SitemapXml, EmptySitemapIsFourCrlfLinesWithoutBom) {
    test::TTempDir dir;
    auto lines = SitemapXmlHeaderLines();
    lines.emplace_back(SitemapXmlClosingLine);
    SaveSitemapXml(dir.Folder() + "sitemap.xml", lines);
    EXPECT_EQ(test::ReadAll(dir.Path() / "sitemap.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\r\n"
              "<!--  Erstellt mit Veldrin " + ExeVersion() + " https://www.veldrin.example/sitemap/  -->\r\n"
              "</urlset>\r\n");
}

// The file is set to mode 0640 before it is replaced. The mode must survive, and the folder must
// hold exactly one entry afterwards, so any temporary file used for the replacement is gone.
TEST(SitemapXml, ReplacingKeepsPermissionsAndLeavesNoTemporaryFile) {
    VELDRIN_SKIP_ON_WINDOWS("file modes: a replaced file takes the access list of its folder");
    test::TTempDir dir;
    auto target = dir.Write("sitemap.xml", "old");
    ::chmod(target.string().c_str(), 0640);
    SaveSitemapXml(target.string(), {"new"});
    EXPECT_EQ(test::ReadAll(target), "new\r\n");
    // st is zero-initialised, so if stat fails the mode check compares 0 with 0640 and fails
    // instead of reading garbage.
    struct stat st {};
    ::stat(target.string().c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(SitemapXml, ReadOnlyTargetRaisesAndStaysUnchanged) {
    // A privileged process could write past the 0444 mode, so the test only makes sense without
    // privileges.
    VELDRIN_REQUIRE_UNPRIVILEGED();
    test::TTempDir dir;
    auto target = dir.Write("sitemap.xml", "old");
    ::chmod(target.string().c_str(), 0444);
    // After the throw the old content must still be there, so a failed save leaves the target as
    // it was.
    EXPECT_THROW(SaveSitemapXml(target.string(), {"new"}), std::exception);
    EXPECT_EQ(test::ReadAll(target), "old");
}


// --- sitemap index above the limits --------------------------------------------------------------

TLineList SitemapOf(int urls) {
    // Builds a complete sitemap with urls entries and no changefreq or priority. URL 2 gets
    // 2016-11-12 and every other URL i gets "2015-01-0" plus i % 10, e.g. i = 4 gives 2015-01-04,
    // so the tests can tell which date an index takes.
    auto lines = SitemapXmlHeaderLines();
    for (int i = 1; i <= urls; ++i)
        AddUrlEntry("https://x.example/" + std::to_string(i) + ".html", i == 2 ? "2016-11-12" : "2015-01-0" + std::to_string(i % 10), "", "", lines);
    lines.emplace_back(SitemapXmlClosingLine);
    return lines;
}

// Sorting makes the comparisons independent of the order the directory iterator returns.
std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
// Same text as the third header line, so expected files can be assembled from pieces.
std::string Comment() { return "<!--  Erstellt mit Veldrin " + ExeVersion() + " https://www.veldrin.example/sitemap/  -->\r\n"; }
std::string UrlsetOf(const std::string& entries) {
    return kHead + "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\r\n" + Comment() + entries + "</urlset>\r\n";
}
// The most resident memory the process has had since start or since 5 was written to /proc/self/clear_refs.
size_t PeakResidentKiB() {
    // stoul skips the spaces after "VmHWM:" and stops at " kB", so the result is in KiB; 0 is
    // returned when the line is absent.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6));
    return 0;
}

// One url element with loc and lastmod only, as AddUrlEntry writes it for SitemapOf, with CRLF
// line ends.
std::string Entry(int i, const std::string& date) {
    return "  <url>\r\n    <loc>https://x.example/" + std::to_string(i) + ".html</loc>\r\n    <lastmod>" + date +
           "</lastmod>\r\n  </url>\r\n";
}

// The limits {2, 1 MiB} allow two URLs per file, so five URLs split into parts 1–2, 3–4 and 5.
// Each index entry's loc is the given base URL plus the part name, and its lastmod is the latest
// date in that part: part 1 holds 2015-01-01 and 2016-11-12, so 2016-11-12.
TEST(SitemapIndex, AboveTheUrlLimitTheSitemapBecomesAnIndexOfNumberedFiles) {
    test::TStateHome state;
    test::TTempDir dir;
    SaveSitemapXml(dir.Folder() + "sitemap.xml", SitemapOf(5), "https://x.example/sub/", {2, 1u << 20});
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"sitemap-1.xml", "sitemap-2.xml", "sitemap-3.xml", "sitemap.xml"}));
    EXPECT_EQ(test::ReadAll(dir.Path() / "sitemap.xml"),
              kHead + "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\r\n" + Comment() +
                  "  <sitemap>\r\n    <loc>https://x.example/sub/sitemap-1.xml</loc>\r\n"
                  "    <lastmod>2016-11-12</lastmod>\r\n  </sitemap>\r\n"
                  "  <sitemap>\r\n    <loc>https://x.example/sub/sitemap-2.xml</loc>\r\n"
                  "    <lastmod>2015-01-04</lastmod>\r\n  </sitemap>\r\n"
                  "  <sitemap>\r\n    <loc>https://x.example/sub/sitemap-3.xml</loc>\r\n"
                  "    <lastmod>2015-01-05</lastmod>\r\n  </sitemap>\r\n"
                  "</sitemapindex>\r\n");
    EXPECT_EQ(test::ReadAll(dir.Path() / "sitemap-1.xml"), UrlsetOf(Entry(1, "2015-01-01") + Entry(2, "2016-11-12")));
    EXPECT_EQ(test::ReadAll(dir.Path() / "sitemap-3.xml"), UrlsetOf(Entry(5, "2015-01-05")));
}

// The byte limit applies to a whole part file, header and closing line included, not only to its
// entries.
TEST(SitemapIndex, TheByteLimitCountsTheWholeFile) {
    test::TStateHome state;
    test::TTempDir dir;
    const size_t oneEntryFile = UrlsetOf(Entry(1, "2015-01-01")).size();
    // Room for one element per file, not for two.
    SaveSitemapXml(dir.Folder() + "sitemap.xml", SitemapOf(3), "https://x.example/", {100, oneEntryFile + 10});
    EXPECT_EQ(FilesIn(dir.Path()).size(), 4u);
    EXPECT_EQ(test::ReadAll(dir.Path() / "sitemap-2.xml"), UrlsetOf(Entry(2, "2016-11-12")));
    // Exactly at the limits is still one plain file.
    test::TTempDir exact;
    const auto lines = SitemapOf(3);
    // Both limits are inclusive: a sitemap with exactly 3 URLs and exactly its own byte size is
    // written as one plain file.
    SaveSitemapXml(exact.Folder() + "sitemap.xml", lines, "https://x.example/", {3, lines.Text().size()});
    EXPECT_EQ(FilesIn(exact.Path()), (std::vector<std::string>{"sitemap.xml"}));
    EXPECT_EQ(test::ReadAll(exact.Path() / "sitemap.xml"), lines.Text());
}

// The records in the state folder (none before the first is written).
std::vector<std::string> FilesIn(const test::TStateHome& AState) {
    // The overload for the state folder returns an empty list while the folder does not yet exist.
    return std::filesystem::exists(AState.Folder()) ? FilesIn(AState.Folder()) : std::vector<std::string>{};
}

// A record is a format line, the canonical native path of the target, then one "size hash name"
// line per part with a 16-digit hex FNV-1a value. Files the record does not name stay in place
// even when they look like parts.
TEST(SitemapParts, ARecordNamesTheWrittenPartsAndOnlyThoseAreRemovedWhenNoLongerNeeded) {
    test::TStateHome state;
    test::TTempDir dir;
    test::TScriptedUserInterface ui;
    dir.Write("sitemap-7.xml", "eigene");
    dir.Write("andere.xml", "eigene");
    const std::string target = dir.Folder() + "sitemap.xml";
    SaveSitemapXml(target, SitemapOf(5), "https://x.example/", {2, 1u << 20}, &ui);
    ASSERT_EQ(FilesIn(state).size(), 1u);
    const std::string record = test::ReadAll(state.Folder() / FilesIn(state)[0]);
    const std::string first = test::ReadAll(dir.Path() / "sitemap-1.xml");
    EXPECT_THAT(record, ::testing::StartsWith("Veldrin-Sitemapteile 1\n" +
                                              test::NativePath(std::filesystem::canonical(dir.Path()).string() +
                                                               "/sitemap.xml") +
                                              "\n"));
    EXPECT_THAT(record, HasSubstr(fmt::format("{} {:016x} sitemap-1.xml\n", first.size(), Fnv1a64(first))));
    EXPECT_THAT(record, HasSubstr(" sitemap-3.xml\n"));

    // Three URLs need only two parts, so sitemap-3.xml is deleted and its line leaves the record;
    // sitemap-7.xml was never recorded and stays.
    SaveSitemapXml(target, SitemapOf(3), "https://x.example/", {2, 1u << 20}, &ui);
    EXPECT_EQ(FilesIn(dir.Path()),
              (std::vector<std::string>{"andere.xml", "sitemap-1.xml", "sitemap-2.xml", "sitemap-7.xml", "sitemap.xml"}));
    EXPECT_THAT(test::ReadAll(state.Folder() / FilesIn(state)[0]), Not(HasSubstr("sitemap-3.xml")));
    // Back below the limits: one plain file, the parts and the record are gone, the user's files stay.
    SaveSitemapXml(target, SitemapOf(2), "https://x.example/", {2, 1u << 20}, &ui);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"andere.xml", "sitemap-7.xml", "sitemap.xml"}));
    EXPECT_EQ(test::ReadAll(dir.Path() / "sitemap-7.xml"), "eigene");
    EXPECT_TRUE(FilesIn(state).empty());
    // Files the program wrote and recorded are replaced and removed without ever asking.
    EXPECT_TRUE(ui.Questions.empty());
}

// Numbered files that an index of someone else names are the user's: never removed, replaced only when
// the user agrees.
TEST(SitemapParts, FilesAHandMadeIndexNamesAreTheUsersAndReplacedOnlyAfterAsking) {
    test::TStateHome state;
    test::TTempDir dir;
    // The index names sitemap-1 to 3 under two hosts, while files 1 to 6 exist on disk.
    std::string index = "<?xml version=\"1.0\"?>\n<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">";
    for (const std::string host : {"https://x.example/", "https://y.example/a/"})
        for (int n = 1; n <= 3; ++n) index += "<sitemap><loc>" + host + "sitemap-" + std::to_string(n) + ".xml</loc></sitemap>";
    index += "</sitemapindex>";
    const auto target = dir.Write("sitemap.xml", index);
    for (int n = 1; n <= 6; ++n) dir.Write("sitemap-" + std::to_string(n) + ".xml", "alt");
    auto unchanged = [&] {
        for (int n = 1; n <= 6; ++n)
            if (test::ReadAll(dir.Path() / ("sitemap-" + std::to_string(n) + ".xml")) != "alt") return false;
        return true;
    };

    // Two URLs fit one file, so the numbered files are not touched. The test then writes the index
    // back, because this save replaced it.
    SaveSitemapXml(target.string(), SitemapOf(2), "https://x.example/", {2, 1u << 20});
    EXPECT_TRUE(unchanged());
    dir.Write("sitemap.xml", index);

    test::TScriptedUserInterface ui;
    // The refusal surfaces as an Error with kUserAbortText, and nothing is written: not the parts,
    // not the index, not a record.
    ui.Answer(mrNo);
    try {
        SaveSitemapXml(target.string(), SitemapOf(5), "https://x.example/", {2, 1u << 20}, &ui);
        ADD_FAILURE() << "declined, yet written";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), kUserAbortText);
    }
    ASSERT_EQ(ui.Questions.size(), 1u);
    const std::string folder = test::NativePath(dir.Folder());
    // One question lists every file to be replaced, each as a native path on its own
    // CRLF-separated line. Here that is the three parts that five URLs need, each named by the
    // index.
    EXPECT_EQ(ui.Questions[0].Text, "Überschreiben?\r\n" + folder + "sitemap-1.xml\r\n" + folder + "sitemap-2.xml\r\n" +
                                        folder + "sitemap-3.xml");
    EXPECT_EQ(ui.Questions[0].DlgType, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(ui.Questions[0].Buttons, mbYes | mbNo);
    EXPECT_EQ(ui.Questions[0].DefaultButton, mbNo);
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(test::ReadAll(target), index);
    EXPECT_TRUE(FilesIn(state).empty());
    // Without a user to ask, the answer is no as well.
    EXPECT_THROW(SaveSitemapXml(target.string(), SitemapOf(5), "https://x.example/", {2, 1u << 20}), Error);
    EXPECT_TRUE(unchanged());

    ui.Answer(mrYes);
    SaveSitemapXml(target.string(), SitemapOf(5), "https://x.example/", {2, 1u << 20}, &ui);
    // After the yes, parts 1 to 3 are rewritten, while 4 to 6, which five URLs do not need, keep
    // their content.
    EXPECT_EQ(test::ReadAll(dir.Path() / "sitemap-3.xml"), UrlsetOf(Entry(5, "2015-01-05")));
    for (const char* name : {"sitemap-4.xml", "sitemap-5.xml", "sitemap-6.xml"})
        EXPECT_EQ(test::ReadAll(dir.Path() / name), "alt");
    // Now they are the program's own: no question any more.
    SaveSitemapXml(target.string(), SitemapOf(5), "https://x.example/", {2, 1u << 20}, &ui);
    // The second save asks nothing new, because the record written after the yes now claims the
    // parts.
    EXPECT_EQ(ui.Questions.size(), 2u);
}

TEST(SitemapParts, APartTheUserChangedIsTheirs) {
    test::TStateHome state;
    test::TTempDir dir;
    test::TScriptedUserInterface ui;
    const std::string target = dir.Folder() + "sitemap.xml";
    SaveSitemapXml(target, SitemapOf(5), "https://x.example/", {2, 1u << 20}, &ui);
    // Same sizes, one letter changed: only the content tells.
    for (const char* name : {"sitemap-1.xml", "sitemap-3.xml"}) {
        std::string text = test::ReadAll(dir.Path() / name);
        // Replaces the x of the first "x.example" with y, so the file size stays the same and only
        // the hash differs.
        text.replace(text.find("x.example"), 1, "y");
        dir.Write(name, text);
    }
    const std::string third = test::ReadAll(dir.Path() / "sitemap-3.xml");
    ui.Answer(mrYes);
    // Four URLs need parts 1 and 2. Part 1 no longer matches its record, so the program asks about
    // it; part 3 is no longer needed and, being changed, is left as it is.
    SaveSitemapXml(target, SitemapOf(4), "https://x.example/", {2, 1u << 20}, &ui);
    ASSERT_EQ(ui.Questions.size(), 1u);
    EXPECT_EQ(ui.Questions[0].Text, "Überschreiben?\r\n" + test::NativePath(dir.Folder() + "sitemap-1.xml"));
    EXPECT_EQ(test::ReadAll(dir.Path() / "sitemap-3.xml"), third);
    // The record forgets it: shrinking to one file later leaves it too.
    SaveSitemapXml(target, SitemapOf(1), "https://x.example/", {2, 1u << 20}, &ui);
    // Part 1 was rewritten after the yes, so it is recorded again and removed along with part 2.
    // The changed part 3 is not in the record and remains.
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"sitemap-3.xml", "sitemap.xml"}));
}

// The parts are recorded before they are written: a writing that stops after its first part leaves
// nothing the next one does not recognise.
TEST(SitemapParts, APartWrittenBeforeTheWritingFailedIsRemovedNextTime) {
    test::TStateHome state;
    test::TTempDir dir;
    test::TScriptedUserInterface ui;
    // A directory named like the second part makes writing that part fail once part 1 is on disk.
    std::filesystem::create_directory(dir.Path() / "sitemap-2.xml");  // the second part cannot be written
    ui.Answer(mrYes);
    const std::string target = dir.Folder() + "sitemap.xml";
    EXPECT_THROW(SaveSitemapXml(target, SitemapOf(3), "https://x.example/", {2, 1u << 20}, &ui), Error);
    ASSERT_TRUE(std::filesystem::exists(dir.Path() / "sitemap-1.xml"));
    // The index is not created when a part fails, so it comes after the parts.
    EXPECT_FALSE(std::filesystem::exists(target));
    std::filesystem::remove(dir.Path() / "sitemap-2.xml");
    SaveSitemapXml(target, SitemapOf(1), "https://x.example/", {2, 1u << 20}, &ui);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"sitemap.xml"}));
    // Part 1 is removed without a second question, because it was recorded before it was written;
    // exactly one question is asked across both saves.
    EXPECT_EQ(ui.Questions.size(), 1u);
}

// The old sitemap.xml is never read: a huge one costs no memory.
TEST(SitemapParts, AHugeOldSitemapIsNotRead) {
    test::TStateHome state;
    test::TTempDir dir;
    // The target looks like an index at its start, then is extended to 512 MiB.
    const auto target = dir.Write("sitemap.xml", "<?xml version=\"1.0\"?>\n<sitemapindex xmlns=\"x\">");
    std::filesystem::resize_file(target, 512u << 20);  // sparse: no disk space taken
    std::ofstream("/proc/self/clear_refs") << "5";      // the peak of resident memory starts anew
    // 256u << 10 KiB is 256 MiB, half the file size, so reading the old file whole would break the
    // second bound.
    ASSERT_LT(PeakResidentKiB(), 256u << 10);
    SaveSitemapXml(target.string(), SitemapOf(3), "https://x.example/", {2, 1u << 20});
    EXPECT_LT(PeakResidentKiB(), 256u << 10);
    // Two parts are written without a user interface and without an error, which is consistent
    // with the old index never having been parsed for names.
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"sitemap-1.xml", "sitemap-2.xml", "sitemap.xml"}));
}

} // namespace
} // namespace veldrin
