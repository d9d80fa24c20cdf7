#include "generation/SitemapXml.h"

#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace veldrin {
namespace {

struct EntryCase {
    const char* name;
    const char* lastmod;
    const char* changefreq;
    const char* priority;
    std::vector<std::string> expected;
};

class AddUrlEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(AddUrlEntryTest, WritesOnlyTheGivenElementsInFixedOrder) {
    const auto& c = GetParam();
    TLineList lines;
    AddUrlEntry("https://x.example/a.html", c.lastmod, c.changefreq, c.priority, lines);
    EXPECT_EQ(lines.ToVector(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddUrlEntryTest,
    ::testing::Values(
        EntryCase{"all", "2016-11-12", "weekly", "0.8",
                  {"  <url>", "    <loc>https://x.example/a.html</loc>", "    <lastmod>2016-11-12</lastmod>",
                   "    <changefreq>weekly</changefreq>", "    <priority>0.8</priority>", "  </url>"}},
        EntryCase{"none", "", "", "", {"  <url>", "    <loc>https://x.example/a.html</loc>", "  </url>"}},
        EntryCase{"priorityOnly", "", "", "0.3",
                  {"  <url>", "    <loc>https://x.example/a.html</loc>", "    <priority>0.3</priority>", "  </url>"}},
        EntryCase{"blanksAreWritten", " ", "", "",
                  {"  <url>", "    <loc>https://x.example/a.html</loc>", "    <lastmod> </lastmod>", "  </url>"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AddUrlEntry, EscapesEveryValueForXml) {
    TLineList list;
    AddUrlEntry("https://x.example/?a=1&b=<2>", "", "\"x\"", "'y'", list);
    std::vector<std::string> lines = list.ToVector();
    EXPECT_EQ(lines[1], "    <loc>https://x.example/?a=1&amp;b=&lt;2&gt;</loc>");
    EXPECT_EQ(lines[2], "    <changefreq>&quot;x&quot;</changefreq>");
    EXPECT_EQ(lines[3], "    <priority>&apos;y&apos;</priority>");
}

TEST(SitemapXml, EmptySitemapIsFourCrlfLinesWithoutBom) {
    test::TempDir dir;
    auto lines = SitemapXmlHeaderLines();
    lines.emplace_back(SitemapXmlClosingLine);
    SaveSitemapXml(dir.Folder() + "sitemap.xml", lines);
    EXPECT_EQ(test::ReadAll(dir.Path() / "sitemap.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\r\n"
              "<!--  Erstellt mit Veldrin " + ExeVersion() + " https://www.veldrin.example/sitemap/  -->\r\n"
              "</urlset>\r\n");
}

TEST(SitemapXml, ReplacingKeepsPermissionsAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    auto target = dir.Write("sitemap.xml", "old");
    ::chmod(target.c_str(), 0640);
    SaveSitemapXml(target.string(), {"new"});
    EXPECT_EQ(test::ReadAll(target), "new\r\n");
    struct stat st {};
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(SitemapXml, ReadOnlyTargetRaisesAndStaysUnchanged) {
    VELDRIN_REQUIRE_UNPRIVILEGED();
    test::TempDir dir;
    auto target = dir.Write("sitemap.xml", "old");
    ::chmod(target.c_str(), 0444);
    EXPECT_THROW(SaveSitemapXml(target.string(), {"new"}), std::exception);
    EXPECT_EQ(test::ReadAll(target), "old");
}


// --- sitemap index above the limits --------------------------------------------------------------

TLineList SitemapOf(int urls) {
    auto lines = SitemapXmlHeaderLines();
    for (int i = 1; i <= urls; ++i)
        AddUrlEntry("https://x.example/" + std::to_string(i) + ".html", i == 2 ? "2016-11-12" : "2015-01-0" + std::to_string(i % 10), "", "", lines);
    lines.emplace_back(SitemapXmlClosingLine);
    return lines;
}

std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
std::string Comment() { return "<!--  Erstellt mit Veldrin " + ExeVersion() + " https://www.veldrin.example/sitemap/  -->\r\n"; }
std::string UrlsetOf(const std::string& entries) {
    return kHead + "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\r\n" + Comment() + entries + "</urlset>\r\n";
}
std::string Entry(int i, const std::string& date) {
    return "  <url>\r\n    <loc>https://x.example/" + std::to_string(i) + ".html</loc>\r\n    <lastmod>" + date +
           "</lastmod>\r\n  </url>\r\n";
}

TEST(SitemapIndex, AboveTheUrlLimitTheSitemapBecomesAnIndexOfNumberedFiles) {
    test::TempDir dir;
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

TEST(SitemapIndex, TheByteLimitCountsTheWholeFile) {
    test::TempDir dir;
    const size_t oneEntryFile = UrlsetOf(Entry(1, "2015-01-01")).size();
    // Room for one element per file, not for two.
    SaveSitemapXml(dir.Folder() + "sitemap.xml", SitemapOf(3), "https://x.example/", {100, oneEntryFile + 10});
    EXPECT_EQ(FilesIn(dir.Path()).size(), 4u);
    EXPECT_EQ(test::ReadAll(dir.Path() / "sitemap-2.xml"), UrlsetOf(Entry(2, "2016-11-12")));
    // Exactly at the limits is still one plain file.
    test::TempDir exact;
    const auto lines = SitemapOf(3);
    SaveSitemapXml(exact.Folder() + "sitemap.xml", lines, "https://x.example/", {3, lines.Text().size()});
    EXPECT_EQ(FilesIn(exact.Path()), (std::vector<std::string>{"sitemap.xml"}));
    EXPECT_EQ(test::ReadAll(exact.Path() / "sitemap.xml"), lines.Text());
}

TEST(SitemapIndex, NumberedFilesTheOldIndexListedAndNoLongerNeededAreRemovedNothingElse) {
    test::TempDir dir;
    for (const char* name : {"sitemap-2.xml", "sitemap-3.xml", "sitemap-4.xml", "sitemap-04.xml", "sitemap-9.xml",
                             "andere.xml", "sitemap-x.xml"})
        dir.Write(name, "alt");
    dir.Write("sitemap.xml", "<?xml version=\"1.0\"?>\n<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
                             "<sitemap><loc>https://x.example/sitemap-2.xml</loc></sitemap>"
                             "<sitemap><loc>https://x.example/sitemap-3.xml</loc></sitemap>"
                             "<sitemap><loc>https://x.example/sitemap-4.xml</loc></sitemap>"
                             "<sitemap><loc>https://x.example/sitemap-04.xml</loc></sitemap>"
                             "<sitemap><loc>https://x.example/andere.xml</loc></sitemap>"
                             "<sitemap><loc>https://x.example/../sitemap-x.xml</loc></sitemap>"
                             "</sitemapindex>");
    SaveSitemapXml(dir.Folder() + "sitemap.xml", SitemapOf(3), "https://x.example/", {2, 1u << 20});
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"andere.xml", "sitemap-04.xml", "sitemap-1.xml", "sitemap-2.xml",
                                                             "sitemap-9.xml", "sitemap-x.xml", "sitemap.xml"}));
    EXPECT_NE(test::ReadAll(dir.Path() / "sitemap-2.xml"), "alt");
    // Back below the limits: one plain file, and the numbered files of the index are gone.
    SaveSitemapXml(dir.Folder() + "sitemap.xml", SitemapOf(2), "https://x.example/", {2, 1u << 20});
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"andere.xml", "sitemap-04.xml", "sitemap-9.xml",
                                                             "sitemap-x.xml", "sitemap.xml"}));
}

} // namespace
} // namespace veldrin
