// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/RobotsTxt.h"

#include "generation/RobotsPattern.h"
#include "support/TempDir.h"
#include "support/Platform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace veldrin {
namespace {

namespace fs = std::filesystem;

// The line of the rule that disallows APath, 0 when the path is allowed.
int DisallowingLine(const TRobotsTxt& ARobots, const std::string& APath) {
    // DisallowedBy yields the deciding rule for the path, or nothing when no rule of the agent's
    // group matches.
    const std::optional<TRobotsRule> rule = ARobots.DisallowedBy(APath);
    // A rule that is returned must be a Disallow: when an Allow rule wins, DisallowedBy reports
    // nothing, so any Allow reaching here fails the test.
    EXPECT_TRUE(!rule || !rule->Allow) << APath;
    // Rule lines count from 1 in the robots text, so 0 can stand for "allowed".
    return rule ? rule->Line : 0;
}

// One row of a table: the agent handed to TRobotsTxt, the path asked about, and the expected
// result.
struct TCase {
    const char* Agent;
    const char* Path;
    int Line;   // of the disallowing rule; 0: allowed
};

// Each case parses the text afresh for its own agent, so the group chosen depends only on that
// row's agent.
void ExpectCases(std::string_view AText, const std::vector<TCase>& ACases) {
    for (const TCase& c : ACases)
        EXPECT_EQ(DisallowingLine(TRobotsTxt(AText, c.Agent), c.Path), c.Line) << c.Agent << " " << c.Path;
}

// A group for a named agent replaces the "*" group entirely. barbot and bazbot share one group.
// quxbot's group has no rules, so it allows everything instead of falling back to "*". The "EOF"
// line is no record and changes nothing.
TEST(RobotsTxt, TheExampleOfTheProtocol) {
    const std::string text = "User-Agent: *\n"                      // 1
                             "Disallow: *.gif$\n"                   // 2
                             "Disallow: /example/\n"                // 3
                             "Allow: /publications/\n"              // 4
                             "\n"                                   // 5
                             "User-Agent: foobot\n"                 // 6
                             "Disallow:/\n"                         // 7
                             "Allow:/example/page.html\n"           // 8
                             "Allow:/example/allowed.gif\n"         // 9
                             "\n"                                   // 10
                             "User-Agent: barbot\n"                 // 11
                             "User-Agent: bazbot\n"                 // 12
                             "Disallow: /example/page.html\n"       // 13
                             "\n"                                   // 14
                             "User-Agent: quxbot\n"                 // 15
                             "\n"
                             "EOF\n";
    // "*.gif$" does not match "/images/a.gif?size=2" because '$' anchors the end of the whole
    // path, query included. "FooBot/2.1 (+...)" still selects the foobot group, so the agent is
    // matched without regard to case or what follows its name.
    ExpectCases(text, {
                          {"*", "/example/", 3},
                          {"otherbot", "/example/page.html", 3},
                          {"otherbot", "/images/a.gif", 2},
                          {"otherbot", "/images/a.gif?size=2", 0},
                          {"otherbot", "/publications/", 0},
                          {"otherbot", "/", 0},
                          {"foobot", "/example/page.html", 0},
                          {"foobot", "/example/allowed.gif", 0},
                          {"foobot", "/example/other.html", 7},
                          {"foobot", "/", 7},
                          {"FooBot/2.1 (+https://foo.example/)", "/publications/", 7},
                          {"barbot", "/example/page.html", 13},
                          {"bazbot", "/example/page.html", 13},
                          {"barbot", "/example/other.gif", 0},
                          {"quxbot", "/example/page.html", 0},
                          {"quxbot", "/a.gif", 0},
                      });
}

// The first block keeps "/example/page/" allowed while the longer disallow beats it only for its
// own file.
TEST(RobotsTxt, TheLongestMatchDecidesAndAllowWinsATie) {
    ExpectCases("User-Agent: foobot\n"
                "Allow: /example/page/\n"
                "Disallow: /example/page/disallowed.gif\n",
                {{"foobot", "/example/page/", 0},
                 {"foobot", "/example/page/disallowed.gif", 3},
                 {"foobot", "/example/page/other.gif", 0}});
    ExpectCases("User-agent: *\n"
                "Disallow: /page\n"
                "Allow: /page\n"
                "Disallow: /p*g\n"
                "Allow: /*ag\n"
                "Disallow: /$\n"
                "Allow: /\n"
                "Disallow: /a/*.pdf\n"
                "Allow: /a/\n",
                {{"*", "/page", 0},      // as long: Allow
                 {"*", "/pig", 4},       // the wildcard counts as one octet of the pattern
                 {"*", "/", 6},          // "/$" is longer than "/"
                 {"*", "/other", 0},
                 {"*", "/a/x.pdf", 8},
                 {"*", "/a/x.html", 0}});
}

TEST(RobotsTxt, WildcardsAndTheEndAnchor) {
    ExpectCases("User-agent: *\n"
                "Disallow: /this/path/exactly$\n"
                "Disallow: /this/*/exactly\n"
                "Disallow: /*?\n"
                "Disallow: /dir*\n"
                "Disallow: /path/file-with-a-%2A.html\n"
                "Disallow: /path/foo-%24\n"
                "Disallow: /a$b\n",
                {{"*", "/this/path/exactly", 2},
                 {"*", "/this/path/exactly/not", 3},
                 {"*", "/this/a/b/exactly/too", 3},
                 {"*", "/this/exactly", 0},
                 {"*", "/x.html?a=1", 4},
                 {"*", "/x.html", 0},
                 {"*", "/dir", 5},
                 {"*", "/directory/x", 5},
                 {"*", "/path/file-with-a-*.html", 6},
                 {"*", "/path/file-with-a-%2A.html", 6},
                 {"*", "/path/file-with-a-b.html", 0},
                 {"*", "/path/foo-$", 7},
                 {"*", "/a$b", 8},       // '$' inside a pattern is a character
                 {"*", "/a", 0}});
}

// The octets of a path and of a rule are compared with the same percent-encoding: each row's path, written in a
// rule, matches the encoded form in a URL and the other way round.
TEST(RobotsTxt, PercentEncodingIsComparedAsTheProtocolSays) {
    // Path is the raw form, Encoded the percent-encoded one, and ToMatch what RobotsComparisonPath
    // must give for both. For example, "%62%61%7A" comes out as "baz", and "%c3%9f" comes out as
    // "%C3%9F".
    const struct {
        const char* Path;
        const char* Encoded;
        const char* ToMatch;
    } rows[] = {
        {"/foo/bar?baz=quz", "/foo/bar?baz=quz", "/foo/bar?baz=quz"},
        {"/foo/bar?baz=https://foo.bar", "/foo/bar?baz=https%3A%2F%2Ffoo.bar", "/foo/bar?baz=https%3A%2F%2Ffoo.bar"},
        {"/foo/bar/\xE3\x83\x84", "/foo/bar/%E3%83%84", "/foo/bar/%E3%83%84"},
        {"/foo/bar/%E3%83%84", "/foo/bar/%E3%83%84", "/foo/bar/%E3%83%84"},
        {"/foo/bar/%62%61%7A", "/foo/bar/%62%61%7A", "/foo/bar/baz"},
        {"/stra\xC3\x9F" "e", "/stra%c3%9fe", "/stra%C3%9Fe"},
    };
    // Each row is checked four ways: both forms are normalized to ToMatch, and a rule written in
    // either form must catch the path in the other.
    for (const auto& row : rows) {
        EXPECT_EQ(RobotsComparisonPath(row.Path), row.ToMatch) << row.Path;
        EXPECT_EQ(RobotsComparisonPath(row.Encoded), row.ToMatch) << row.Encoded;
        // The trailing '$' allows only an exact match, and the disallow is the second line of the
        // text, hence 2.
        EXPECT_EQ(DisallowingLine(TRobotsTxt(std::string("User-agent: *\nDisallow: ") + row.Path + "$", "*"),
                                  row.Encoded), 2) << row.Path;
        EXPECT_EQ(DisallowingLine(TRobotsTxt(std::string("User-agent: *\nDisallow: ") + row.Encoded + "$", "*"),
                                  row.Path), 2) << row.Encoded;
    }
    // Encoded reserved characters stay apart from the raw ones in the path, and a stray '%' is a character.
    ExpectCases("User-agent: *\nDisallow: /a%2Fb\nDisallow: /100%\n",
                {{"*", "/a%2fb", 2}, {"*", "/a/b", 0}, {"*", "/100%25", 3}, {"*", "/100%", 3}, {"*", "/100", 0}});
}

TEST(RobotsTxt, GroupsAndLines) {
    // Groups for the same agent are merged; the "*" group applies only when none is the agent's.
    ExpectCases("User-agent: veldrin\nDisallow: /a\nUser-agent: *\nDisallow: /\nUser-agent: Veldrin\nDisallow: /b\n",
                {{"Veldrin", "/a", 2}, {"VELDRIN/1.0", "/b", 6}, {"veldrin", "/c", 0}, {"Veldrin-Bot", "/c", 4},
                 {"*", "/c", 4}, {"", "/c", 4}, {"1.0", "/c", 4}});
    // A product token in robots.txt ends at the first character that cannot be part of one.
    ExpectCases("User-agent: veldrin/1.0 beta\nDisallow: /x\n", {{"Veldrin", "/x", 2}, {"Veldrin-Bot", "/x", 0}});
    // Lines before the first user-agent belong to no group; an empty disallow allows everything but still ends
    // the run of user-agent lines; empty lines and other records do not.
    ExpectCases("Disallow: /\n"
                "User-agent: a\n"
                "Disallow:\n"
                "User-agent: b\n"
                "\n"
                "Sitemap: https://www.example.org/sitemap.xml\n"
                "User-agent: c\n"
                "Disallow: /x\n",
                {{"a", "/x", 0}, {"b", "/x", 8}, {"c", "/x", 8}, {"d", "/", 0}});
    // Keys in any case, blanks around them, comments, and any line end.
    ExpectCases("\xEF\xBB\xBFUSER-AGENT : * # alle\r\n"
                "\tDISALLOW\t:\t/a  # nicht /a  #\r"
                "# nur Kommentar\n"
                "allow:/a/b\r\n"
                "Disallow /ohne-doppelpunkt\n",
                {{"*", "/a", 2}, {"*", "/a/b", 0}, {"*", "/ohne-doppelpunkt", 0}});
}

// Only the exact path "/robots.txt" is exempt; "/robots.txt.alt" is caught by "Disallow: /".
TEST(RobotsTxt, RobotsTxtItselfIsAlwaysAllowed) {
    ExpectCases("User-agent: *\nDisallow: /\n",
                {{"*", "/robots.txt", 0}, {"*", "/robots.txt.alt", 2}, {"*", "/index.html", 2}});
    // A default-constructed TRobotsTxt has no rules and allows any path.
    EXPECT_EQ(DisallowingLine(TRobotsTxt(), "/x"), 0);
    EXPECT_TRUE(TRobotsTxt().Empty());
    // A group whose only disallow is empty still counts as Empty, since it disallows nothing.
    EXPECT_TRUE(TRobotsTxt("User-agent: *\nDisallow:\n", "*").Empty());
}

TEST(RobotsTxt, OnlyTheFirst500KiBAreRead) {
    const std::string head = "User-agent: *\nDisallow: /early\n";
    const std::string last = "\nDisallow: /last";   // ends with the last byte that is read
    // The filler of '#' continues the comment after "/early", sized so that the text ends exactly
    // at kMaxRobotsTxtBytes.
    const std::string text = head + std::string(kMaxRobotsTxtBytes - head.size() - last.size(), '#') + last;
    ASSERT_EQ(text.size(), kMaxRobotsTxtBytes);
    EXPECT_EQ(DisallowingLine(TRobotsTxt(text, "*"), "/early"), 2);
    EXPECT_NE(DisallowingLine(TRobotsTxt(text, "*"), "/last"), 0);
    // Bytes past the bound are ignored, but "/last" stays whole because the byte right after the
    // bound is '\n'.
    EXPECT_NE(DisallowingLine(TRobotsTxt(text + "\nDisallow: /late\n", "*"), "/last"), 0);
    EXPECT_EQ(DisallowingLine(TRobotsTxt(text + "\nDisallow: /late\n", "*"), "/late"), 0);
    // A rule that the bound cuts is not read as a shorter one.
    EXPECT_EQ(DisallowingLine(TRobotsTxt(text + "-area\n", "*"), "/last-area"), 0);
    // Both the cut rule and any shorter prefix of it are dropped, so "/last" is allowed too.
    EXPECT_EQ(DisallowingLine(TRobotsTxt(text + "-area\n", "*"), "/last"), 0);
}

// Each test writes files into a temporary folder. Line reads the robots.txt of Site() for a URL
// with agent "*" and asks about "/privat/" by default.
class RobotsTxtOfSiteTest : public ::testing::Test {
protected:
    test::TTempDir dir;
    std::string Site() const { return dir.Folder() + "site/"; }
    int Line(const std::string& AUrl, const std::string& APath = "/privat/") const {
        return DisallowingLine(RobotsTxtOfSite(Site(), AUrl, "*"), APath);
    }
};

// robots.txt is read only when the URL has a scheme, a host and a root or empty path. A subfolder,
// a query, a URL without a scheme and one without a host all leave everything allowed.
TEST_F(RobotsTxtOfSiteTest, ReadOnlyForAHostRoot) {
    dir.Write("site/robots.txt", "User-agent: *\nDisallow: /privat/\n");
    const std::pair<const char*, int> urls[] = {
        {"https://www.example.org/", 2}, {"http://127.0.0.1:8080/", 2}, {"https://www.example.org", 2},
        {"https://www.example.org/site/", 0}, {"https://www.example.org/?a=1", 0}, {"www.example.org/", 0},
        {"", 0}, {"https:///", 0}};
    for (const auto& [url, line] : urls) EXPECT_EQ(Line(url), line) << url;
    // An agent with no group of its own falls back to the "*" group.
    EXPECT_EQ(DisallowingLine(RobotsTxtOfSite(Site(), "https://www.example.org/", "Veldrin"), "/privat/"), 2);
}

// Each way of failing to read the file, whether it is missing, a folder, a FIFO, or a link leading
// outside the site, yields no rules rather than an error or a wait.
TEST_F(RobotsTxtOfSiteTest, AFileThatCannotBeReadAllowsEverything) {
    VELDRIN_SKIP_ON_WINDOWS("symbolic links: wine cannot make them, and Windows only with a privilege");
    const std::string url = "https://www.example.org/";
    fs::create_directories(Site());
    EXPECT_EQ(Line(url), 0);   // none
    EXPECT_EQ(DisallowingLine(RobotsTxtOfSite(dir.Folder() + "fehlt/", url, "*"), "/privat/"), 0);
    fs::create_directories(Site() + "robots.txt");
    EXPECT_EQ(Line(url), 0);   // a folder
    fs::remove(Site() + "robots.txt");
    // Opening a FIFO for reading without a writer would block, so the result shows that such a
    // file is not opened that way.
    ASSERT_EQ(::mkfifo((Site() + "robots.txt").c_str(), 0600), 0);
    EXPECT_EQ(Line(url), 0);   // a FIFO without a writer: not waited for
    fs::remove(Site() + "robots.txt");
    dir.Write("draussen.txt", "User-agent: *\nDisallow: /\n");
    // The link target is resolved relative to the site folder, which puts "draussen.txt" one level
    // above it.
    fs::create_symlink("../draussen.txt", Site() + "robots.txt");
    EXPECT_EQ(Line(url), 0);   // leads out of the folder
    fs::remove(Site() + "robots.txt");
    dir.Write("site/regeln.txt", "User-agent: *\nDisallow: /privat/\n");
    fs::create_symlink("regeln.txt", Site() + "robots.txt");
    EXPECT_EQ(Line(url), 2);   // a link inside it is followed
}

// Reading from disk uses the same bound as the string constructor: the rule after more than
// kMaxRobotsTxtBytes of filler is never seen.
TEST_F(RobotsTxtOfSiteTest, ALargeFileIsReadUpToTheBound) {
    std::string text = "User-agent: *\nDisallow: /privat/\n";
    text.append(kMaxRobotsTxtBytes, '#');
    text += "\nDisallow: /spaet/\n";
    dir.Write("site/robots.txt", text);
    EXPECT_EQ(Line("https://www.example.org/"), 2);
    EXPECT_EQ(Line("https://www.example.org/", "/spaet/"), 0);
}

// RobotsAgentOf trims spaces and tabs from both ends, and yields "*" when nothing is left.
TEST(RobotsAgent, TheSettingWithoutBlanksElseTheStar) {
    EXPECT_EQ(RobotsAgentOf(""), "*");
    EXPECT_EQ(RobotsAgentOf(" \t"), "*");
    EXPECT_EQ(RobotsAgentOf(" Veldrin/1.0 "), "Veldrin/1.0");
}

} // namespace
} // namespace veldrin
