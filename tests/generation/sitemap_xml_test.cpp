#include "generation/SitemapXml.h"

#include "base/ProgramFolder.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace veldrin
