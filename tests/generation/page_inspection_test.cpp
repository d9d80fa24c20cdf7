// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Error.h"
#include "base/SysErrorText.h"
#include "base/Text.h"
#include "generation/page/MetaTag.h"
#include "generation/PageInspection.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using test::TTempDir;
using namespace std::string_literals;

// --- the head scanner -------------------------------------------------------------------------

struct TScanCase {
    // Used by PrintTo and as the gtest parameter name, so it must be unique across all tables and
    // consist of letters and digits only.
    const char* name;
    // The bytes fed to the scanner; several cases hold zero bytes, hence the s literal in the
    // table.
    std::string text;
    // The expected results follow; their defaults describe a text in which nothing was found.
    std::string title = "";
    std::string date = "";
    // -1 means no robots tag decided; the cases give 0 for noindex and 1 for index, while "none"
    // stays -1.
    int robots = -1;
    // Expected in lower case: "ISO-8859-15" comes out as "iso-8859-15".
    std::string charset = "";
    bool feed = false;
    bool redirect = false;
    std::string canonical = "";
    // Expected language versions in head order, compared as a whole vector.
    std::vector<THreflangLink> alternates = {};
};

// Test output names the case, not its bytes.
void PrintTo(const TScanCase& c, std::ostream* os) { *os << c.name; }

// Makes little-endian UTF-16 from ASCII: a byte order mark, then each byte followed by a zero
// byte. The cases built with it expect the scanner to find no values at all.
std::string Utf16Le(std::string_view ascii) {
    std::string out = "\xFF\xFE";
    // The braces pick the initializer-list constructor, giving the two characters c and '\0'; with
    // parentheses it would be the count-and-character constructor.
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

// Reused to complete the set of known values or to overturn an earlier robots tag.
const std::string kRobotsNoindex = R"(<meta name="robots" content="noindex">)";
const std::string kRobotsIndex = R"(<meta name="robots" content="index">)";

// These entries initialise by position: name, text, title, date, robots, then charset, feed and
// redirect, in the struct's declaration order.
std::vector<TScanCase> ScanCases() {
    return {
        {"PlainTitle", "<html><head><title>Hallo Welt</title></head>", "Hallo Welt", "", -1},
        {"CapitalTitleTag", "<HEAD><TITLE>Gro\xC3\x9F</TITLE></HEAD>", "Gro\xC3\x9F", "", -1},
        {"TitleWithAttribute", R"(<title lang="de">Sprache</title>)", "Sprache", "", -1},
        {"TitleWithLineBreakAndSpace", "<TITLE\n >X</title>", "X", "", -1},
        {"OtherTagBeginningWithTitle", "<titlex>X</titlex><title-a>Y", "", "", -1},
        {"ReferenceAndWhiteSpaceKept", "<title> A &amp;\n B </title>", " A &amp;\n B ", "", -1},
        {"LaterTitleReplaces", "<title>A</title><title>B</title>", "B", "", -1},
        {"EmptyTitleKeepsEarlier", "<title>A</title><title></title>", "A", "", -1},
        {"TitleAtEndOfData", "<title>Ende", "Ende", "", -1},
        {"QuotesInTextAreText", "<title>It's \"so\"</title>", "It's \"so\"", "", -1},
        {"EightBitTitleRaw", "<title>\xFC" "ber</title>", "\xFC" "ber", "", -1},
        {"NoindexFollow", R"(<meta name="robots" content="noindex,follow">)", "", "", 0},
        {"IndexFollow", R"(<meta name="robots" content="index,follow">)", "", "", 1},
        {"RobotsNone", R"(<meta name="robots" content="none">)", "", "", -1},
        {"RobotsSingleQuotes", R"(<meta name='robots' content='noindex'>)", "", "", 0},
        {"RobotsUnquoted", "<meta name=robots content=noindex>", "", "", 0},
        {"RobotsUnquotedIndex", "<meta content=index,follow name=Robots />", "", "", 1},
        {"RobotsSpacesAndCase", R"(<META NAME = "ROBOTS" CONTENT="NoIndex">)", "", "", 0},
        {"RobotsTabsAndLineBreaks", "<meta\tname=\t\"robots\"\r\n\tcontent=\"noindex\">", "", "", 0},
        {"RobotsNameWithSpacesInside", R"(<meta name=" robots " content="noindex">)", "", "", 0},
        {"RobotsOnlyInMetaTags", R"(<link name="robots" content="noindex"><metas name=robots noindex>)", "", "", -1},
        {"RobotsNameInsideAnotherValue", R"(<meta content='name="robots" noindex'>)", "", "", -1},
        {"OtherNameIsNoRobotsTag", R"(<meta name="robots-x" content="noindex">)", "", "", -1},
        {"LaterRobotsOverrides", kRobotsNoindex + R"(<meta name="robots" content="index">)", "", "", 1},
        {"RobotsAfterHeadEndUnseen", "<title>T</title></HEAD>" + kRobotsNoindex, "T", "", -1},
        {"DateWithSpaces", R"(<meta name = "date" content = "2016-11-12">)", "", "2016-11-12", -1},
        {"DateContentFirst", R"(<meta content="2016-02-30" name="date">)", "", "2016-02-30", -1},
        {"DateLowerCased", R"(<META NAME="DATE" CONTENT="2016-NOV">)", "", "2016-nov", -1},
        {"DateSpacesRemoved", R"(<meta name="date" content=" 2016 - 11 - 12 ">)", "", "2016-11-12", -1},
        {"DateLineBreakAfterMeta", "<meta\nname=\"date\" content=\"2016-11-12\">", "", "2016-11-12", -1},
        {"DateTabBeforeContent", "<meta name=\"date\"\tcontent=\"2016-11-12\">", "", "2016-11-12", -1},
        {"DateUnquoted", R"(<meta name=date content=2016-11-12>)", "", "2016-11-12", -1},
        {"DateSingleQuotedContentFirst", R"(<meta content='2016-11-12' NAME='Date'>)", "", "2016-11-12", -1},
        {"DateFirstContentCounts", R"(<meta name="date" content="2016-11-12" content="2017-01-01">)", "", "2016-11-12", -1},
        {"DateTagWithoutContentKeepsEarlier", R"(<meta name="date" content="2016-11-12"><meta name="date">)", "",
         "2016-11-12", -1},
        {"LaterEmptyDateReplaces", R"(<meta name="date" content="2016-11-12"><meta name=date content="">)", "", "", -1},
        {"DateEmpty", R"(<meta name="date" content="">)", "", "", -1},
        {"DateNameOnlyInOtherTag", R"(<meta name="date"><meta content="2016-11-12">)", "", "", -1},
        {"GreaterThanInDoubleQuotes", R"(<meta name="robots" content="a>b noindex"><title>T</title>)", "T", "", 0},
        {"GreaterThanInSingleQuotes", R"(<meta content='a>b' name="robots" content="noindex">)", "", "", 0},
        {"UnclosedTagDropped", "<title>T</title><meta name=\"robots\" content=\"noindex\"", "T", "", -1},
        {"UnclosedQuoteEndsScan", "<meta content=\"x><title>T</title>", "", "", -1},
        {"CommentIsATag", "<!-- <title>Kommentar</title> --><title>Echt</title>", "Echt", "", -1},
        {"TitleInsideCommentIgnored", "<!-- <title>Kommentar</title> -->", "", "", -1},
        {"ZeroByteEndsTextRun", "<title>A\0B</title>"s, "A", "", -1},
        {"ZeroByteEndsTag", "<ti\0tle>X</title>"s, "", "", -1},
        {"TagStartsAtZeroByte", "\0<title>X</title>"s, "", "", -1},
        {"TwoZeroBytesMakeATag", "\0\0<title>X</title>"s, "X", "", -1},
        {"StopsWhenAllKnown",
         "<title>T</title>" + kRobotsNoindex + R"(<meta name="date" content="2016-01-01"><title>Sp&auml;ter</title>)",
         "T", "2016-01-01", 0},
        {"GoesOnWhileRobotsUnknown", R"(<title>T</title><meta name="date" content="2016-01-01"><title>Neu</title>)",
         "Neu", "2016-01-01", -1},
        {"Utf16PageYieldsNothing",
         Utf16Le("<html><head><title>Hallo</title>" + kRobotsNoindex +
                 R"(<meta name="date" content="2016-11-12"></head>)"),
         "", "", -1},
        {"Empty", "", "", "", -1},
        {"CharsetAttribute", R"(<meta charset="ISO-8859-15"><meta charset=utf-8>)", "", "", -1, "iso-8859-15"},
        {"CharsetOfContentType",
         "<meta http-equiv=Content-Type content=\"text/html; Charset = 'Windows-1252'\">", "", "", -1, "windows-1252"},
        {"CharsetOfContentTypeUnquoted", R"(<meta content="text/html;charset=latin1;x" http-equiv="content-type">)",
         "", "", -1, "latin1"},
        // A browser follows this refresh to "charset=x".
        {"CharsetOnlyFromContentType", R"(<meta http-equiv="refresh" content="0; charset=x">)", "", "", -1, "",
         false, true},
    };
}

// Title, noindex and date together: once all three are known they are settled, so later titles and
// robots tags change nothing. Refresh, canonical and hreflang are still read, as the cases ending
// in AfterAllValuesKnown show.
const std::string kAllValues = "<title>T</title>" + kRobotsNoindex + R"(<meta name="date" content="2016-01-01">)";

// A meta refresh with a target makes a redirect page; one without reloads the page itself.
std::vector<TScanCase> RefreshCases() {
    // Designated initialisers must follow declaration order; fields left out keep their defaults.
    return {
        {.name = "RefreshWithTarget", .text = R"(<meta http-equiv="refresh" content="0; url=/neu/">)", .redirect = true},
        {.name = "RefreshCaseOrderSingleQuotes", .text = "<META CONTENT='5;URL=http://x.de/' HTTP-EQUIV='Refresh'>",
         .redirect = true},
        {.name = "RefreshUnquoted", .text = "<meta http-equiv=refresh content=0;url=/neu/>", .redirect = true},
        {.name = "RefreshTargetInQuotes", .text = R"(<meta http-equiv="refresh" content="0; url='/neu/'">)",
         .redirect = true},
        {.name = "RefreshSpacesAroundEquals", .text = "<meta\thttp-equiv = \" refresh \"\ncontent=\"3 ;\tURL = /neu/\">",
         .redirect = true},
        {.name = "RefreshCommaAndFraction", .text = R"(<meta http-equiv="refresh" content="1.5, url=/neu/">)",
         .redirect = true},
        {.name = "RefreshTargetWithoutUrlName", .text = R"(<meta http-equiv="refresh" content="0;/neu/">)",
         .redirect = true},
        {.name = "RefreshTargetBeginningWithU", .text = R"(<meta http-equiv="refresh" content="0; uri.html">)",
         .redirect = true},
        {.name = "RefreshDelayOnly", .text = R"(<meta http-equiv="refresh" content="5">)"},
        {.name = "RefreshDelayAndSeparatorOnly", .text = R"(<meta http-equiv="refresh" content=" 5 ; ">)"},
        {.name = "RefreshEmptyTarget", .text = R"(<meta http-equiv="refresh" content="0; url=">)"},
        {.name = "RefreshEmptyQuotedTarget", .text = R"(<meta http-equiv="refresh" content="0; URL=' '">)"},
        {.name = "RefreshWithoutDelay", .text = R"(<meta http-equiv="refresh" content="url=/neu/">)"},
        {.name = "RefreshBadDelay", .text = R"(<meta http-equiv="refresh" content="5x; url=/neu/">)"},
        {.name = "RefreshWithoutContent", .text = R"(<meta http-equiv="refresh" url="/neu/">)"},
        {.name = "RefreshAsNameIsNoRefresh", .text = R"(<meta name="refresh" content="0; url=/neu/">)"},
        {.name = "RefreshAfterHeadEndUnseen", .text = "</head><meta http-equiv=refresh content=0;url=/neu/>"},
        {.name = "RefreshAfterAllValuesKnown",
         .text = kAllValues + "<title>Sp\xC3\xA4ter</title><meta http-equiv=refresh content=0;url=/neu/>" + kRobotsIndex,
         .title = "T", .date = "2016-01-01", .robots = 0, .redirect = true},
    };
}

// The first canonical link with an href counts, its character references decoded.
std::vector<TScanCase> CanonicalCases() {
    return {
        {.name = "Canonical", .text = R"(<link rel="canonical" href="https://example.org/a/">)",
         .canonical = "https://example.org/a/"},
        {.name = "CanonicalAmongRelTokens", .text = "<LINK HREF='/b.html' REL='alternate\tCanonical'/>",
         .canonical = "/b.html"},
        {.name = "CanonicalUnquoted", .text = "<link rel=canonical href=/c.html>", .canonical = "/c.html"},
        {.name = "CanonicalReferencesDecodedAndTrimmed",
         .text = R"(<link rel="canonical" href=" /s?a=1&amp;b=&#50;&#x33;&#X34&quot;&lt;&gt;&apos;&copy;&#0; ">)",
         .canonical = "/s?a=1&b=234\"<>'&copy;\xEF\xBF\xBD"},
        {.name = "FirstCanonicalCounts", .text = "<link rel=canonical href=/eins><link rel=canonical href=/zwei>",
         .canonical = "/eins"},
        {.name = "CanonicalWithoutHrefPassedOver", .text = "<link rel=canonical><link href='' rel=canonical>"
                                                           "<link rel=canonical href=/d>",
         .canonical = "/d"},
        {.name = "OtherLinksIgnored",
         .text = R"(<link rel="canonicalx" href="/x"><link rel="stylesheet" href="canonical.css"><linkx rel=canonical href=/y>)"},
        {.name = "CanonicalAfterHeadEndUnseen", .text = "<title>T</title></head><link rel=canonical href=/x>",
         .title = "T"},
        {.name = "CanonicalAfterAllValuesKnown", .text = kAllValues + "<link rel=canonical href=/spaet>",
         .title = "T", .date = "2016-01-01", .robots = 0, .canonical = "/spaet"},
        {.name = "GreaterThanInHref", .text = R"(<link href="/a>b" rel="canonical">)", .canonical = "/a>b"},
    };
}

// Every alternate link with an hreflang is a language version, in the order of the head.
std::vector<TScanCase> HreflangCases() {
    return {
        {.name = "LanguageVersionsInHeadOrder",
         .text = R"(<link rel="alternate" hreflang="de" href="/de/"><LINK HREFLANG='en' REL='Alternate' HREF='/en/'>)"
                 "<link rel=alternate hreflang=x-default href=/>",
         .alternates = {{"de", "/de/"}, {"en", "/en/"}, {"x-default", "/"}}},
        {.name = "HreflangAsWrittenReferencesDecoded",
         .text = R"(<link rel="alternate" hreflang=" de_DE " href=" /s?a=1&amp;b=2 ">)",
         .alternates = {{"de_DE", "/s?a=1&b=2"}}},
        {.name = "CanonicalAndVersionsSideBySide",
         .text = "<link rel=canonical href=/de/><link rel=alternate hreflang=de href=/de/>"
                 "<link rel='canonical alternate' hreflang=fr href=/fr/>",
         .canonical = "/de/", .alternates = {{"de", "/de/"}, {"fr", "/fr/"}}},
        {.name = "HtmlTypeIsAVersionFeedIsNot",
         .text = "<link rel=alternate type=application/rss+xml hreflang=de href=/feed.xml>"
                 "<link rel=alternate type=' TEXT/HTML ' hreflang=pl href=/pl/>",
         .alternates = {{"pl", "/pl/"}}},
        {.name = "NoVersionWithoutAlternateHreflangOrHref",
         .text = "<link rel=stylesheet hreflang=de href=/s.css><link rel=alternate href=/x/>"
                 "<link rel=alternate hreflang=de><link rel=alternates hreflang=en href=/en/>"},
        {.name = "VersionsAfterAllValuesKnown", .text = kAllValues + "<link rel=alternate hreflang=de href=/de/>",
         .title = "T", .date = "2016-01-01", .robots = 0, .alternates = {{"de", "/de/"}}},
        {.name = "VersionAfterHeadEndUnseen", .text = "</head><link rel=alternate hreflang=de href=/de/>"},
    };
}

// The first element decides whether a text is a feed; a feed has no head values.
std::vector<TScanCase> FeedCases() {
    // The channel brings a title and a noindex after the first element. A case read as a feed must
    // show neither, while a non-feed shows "Kommentar" and robots 0.
    const std::string channel = "<channel><title>Kommentar</title>" + kRobotsNoindex;
    return {
        {.name = "Rss", .text = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                                "\n<rss version=\"2.0\">" + channel, .feed = true},
        {.name = "AtomAfterMarkOrDeclarationCommentDoctypeAndPi",
         .text = "\xEF\xBB\xBF<?xml version='1.0'?>\r\n<!-- it's a > b -- -->\n<!DOCTYPE feed [ <!ENTITY x \"<>\"> ]>"
                 "<?xml-stylesheet href=\"s.xsl\"?>\t<feed xmlns=\"http://www.w3.org/2005/Atom\">" + channel,
         .feed = true},
        {.name = "RdfRdf", .text = R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)" + channel,
         .feed = true},
        {.name = "EmptyFeedElement", .text = "<feed/>", .feed = true},
        {.name = "HeadEndInCommentBeforeFeed", .text = "<!-- a > </head> --><rss>" + channel, .feed = true},
        {.name = "FeedNamesCountCase", .text = "<RSS>" + channel, .title = "Kommentar", .robots = 0},
        {.name = "LongerNameIsNoFeed", .text = "<rssx>" + channel, .title = "Kommentar", .robots = 0},
        {.name = "PrefixedNameIsNoFeed", .text = "<atom:feed>" + channel, .title = "Kommentar", .robots = 0},
        {.name = "TextBeforeFeedElement", .text = "x<rss>" + channel, .title = "Kommentar", .robots = 0},
        {.name = "HtmlFirst", .text = "<!DOCTYPE html><html><head><title>T</title></head><body><rss>", .title = "T"},
        {.name = "PageMentioningRssLater", .text = "<title>Feeds</title><p>&lt;rss&gt; oder <rss>", .title = "Feeds"},
        {.name = "BrokenMarkBeforeFeed", .text = "\xEF\xBB<rss>" + channel, .title = "Kommentar", .robots = 0},
    };
}

// Joins the tables into one parameter list; because the names become test names, they must be
// unique across all tables.
std::vector<TScanCase> AllScanCases() {
    std::vector<TScanCase> all = ScanCases();
    // The initializer list holds the four returned vectors, and `more` is a copy of each in turn.
    for (auto more : {RefreshCases(), CanonicalCases(), HreflangCases(), FeedCases()}) all.insert(all.end(), more.begin(), more.end());
    return all;
}

// Parameterised over TScanCase; PrintTo keeps failure output to the case name.
class HeadScan : public ::testing::TestWithParam<TScanCase> {};

// Feeds `text` to a fresh scanner in pieces of the sizes `nextPiece` gives, then finishes the scan.
THeadInfo ScanInPieces(std::string_view text, const std::function<size_t()>& nextPiece) {
    // A fresh scanner per call, so no state carries over between ways of feeding.
    THeadScanner scanner;
    for (size_t at = 0; at < text.size();) {
        // A size of 0 feeds an empty piece and the loop tries again. substr clamps a size that
        // runs past the end, so the last piece may be shorter, and `at` may pass text.size(),
        // which ends the loop.
        size_t n = nextPiece();
        scanner.Feed(text.substr(at, n));
        at += n;
    }
    // Every test calls Finish after the last Feed and before Result; cases such as
    // TitleAtEndOfData and UnclosedTagDropped depend on how data still open at the end is settled.
    scanner.Finish();
    return scanner.Result();
}

// Checks every field; `how` names the way of feeding that failed.
void ExpectResult(const THeadInfo& info, const TScanCase& c, const std::string& how) {
    EXPECT_EQ(info.Title, c.title) << how;
    EXPECT_EQ(info.DateText, c.date) << how;
    EXPECT_EQ(info.Robots, c.robots) << how;
    EXPECT_EQ(info.Charset, c.charset) << how;
    EXPECT_EQ(info.IsFeed, c.feed) << how;
    EXPECT_EQ(info.IsRedirectPage, c.redirect) << how;
    EXPECT_EQ(info.CanonicalHref, c.canonical) << how;
    EXPECT_EQ(info.Alternates, c.alternates) << how;
}

TEST_P(HeadScan, WholeText) {
    // The whole text in one call is the baseline every split must match.
    ExpectResult(ParseHtmlHead(GetParam().text), GetParam(), "whole");
}

// Any cut into pieces gives the result of the whole text: a tag, a quote or a text run may
// span the border.
TEST_P(HeadScan, EverySplitGivesTheWholeResult) {
    const TScanCase& c = GetParam();
    // Byte by byte first, the finest split.
    ExpectResult(ScanInPieces(c.text, [] { return size_t(1); }), c, "byte by byte");
    // Then each two-piece cut from 0 to the full length, where one piece is empty at either end: n
    // + 1 scans for a text of n bytes.
    for (size_t cut = 0; cut <= c.text.size(); ++cut) {
        THeadScanner scanner;
        scanner.Feed(std::string_view(c.text).substr(0, cut));
        scanner.Feed(std::string_view(c.text).substr(cut));
        scanner.Finish();
        ExpectResult(scanner.Result(), c, "cut at " + std::to_string(cut));
    }
}

// The name generator turns each case name into the test's name.
INSTANTIATE_TEST_SUITE_P(Table, HeadScan, ::testing::ValuesIn(AllScanCases()),
                         [](const ::testing::TestParamInfo<TScanCase>& info) { return std::string(info.param.name); });

// One long text made of all cases except the UTF-16 case and the feeds, compared against its own
// whole scan rather than a table value. Charset and IsFeed are not compared.
TEST(HeadScanner, RandomPiecesOfAllCasesTogether) {
    std::string text;
    for (const TScanCase& c : AllScanCases())
        if (std::string_view(c.name) != "Utf16PageYieldsNothing" && !c.feed) text += c.text;
    THeadInfo whole = ParseHtmlHead(text);
    // A fixed seed makes a failing round reproducible.
    std::mt19937 random(42);
    for (int round = 0; round < 200; ++round) {
        // Pieces of 0 to 40 bytes; a 0 just feeds an empty piece.
        THeadInfo got = ScanInPieces(text, [&] { return std::uniform_int_distribution<size_t>(0, 40)(random); });
        EXPECT_EQ(got.Title, whole.Title);
        EXPECT_EQ(got.DateText, whole.DateText);
        EXPECT_EQ(got.Robots, whole.Robots);
        EXPECT_EQ(got.IsRedirectPage, whole.IsRedirectPage);
        EXPECT_EQ(got.CanonicalHref, whole.CanonicalHref);
        EXPECT_EQ(got.Alternates, whole.Alternates);
    }
}

// The scan as plainly stated, over the whole text with each whole tag in hand: the streaming
// scanner must agree with it on any input. Reading a meta tag's attributes is shared; the table
// above checks that part.
bool IsTagNamed(std::string_view tag, std::string_view lowerName, bool closingByteEnds) {
    // Compares the tag's start with the lower-case name, ignoring case. The byte after the name
    // must be HTML space or '/', or '>' when closingByteEnds is set. So "<title>" counts as a
    // title tag and "<titlex>" does not, while "<meta>" does not count as a meta tag. The tag must
    // be longer than the name, so there is a byte to test.
    if (tag.size() <= lowerName.size() || LowerAscii(tag.substr(0, lowerName.size())) != lowerName) return false;
    char next = tag[lowerName.size()];
    return IsHtmlSpace(next) || next == '/' || (closingByteEnds && next == '>');
}

// Looks only at the first kMaxFeedPrologBytes bytes and drops a UTF-8 byte order mark. It then
// passes whitespace, processing instructions, comments and declarations up to the first element.
// The text is a feed only if that element is named exactly rss, feed or rdf:RDF. Stray text, an
// unclosed construct or an element name that runs past the window means no feed.
bool ReferenceIsFeed(std::string_view t) {
    t = t.substr(0, kMaxFeedPrologBytes);
    if (t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
    size_t i = 0;
    // Moves i past the end mark searched from `from`; false when there is none.
    auto skipPast = [&](std::string_view mark, size_t from) {
        // With no end mark, i moves to the end so the loop returns false next.
        size_t at = t.find(mark, from);
        i = at == std::string_view::npos ? t.size() : at + mark.size();
        return at != std::string_view::npos;
    };
    while (true) {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n')) ++i;
        if (i >= t.size() || t[i] != '<') return false;
        std::string_view rest = t.substr(i);
        bool closed = true;
        // "<!--" must be tested before "<!", which it also starts with.
        if (rest.starts_with("<?")) {
            closed = skipPast("?>", i + 2);
        } else if (rest.starts_with("<!--")) {
            closed = skipPast("-->", i + 4);
        } else if (rest.starts_with("<!")) {
            // In a declaration, quotes hide '>' and brackets, and brackets nest. In "<!DOCTYPE
            // feed [ <!ENTITY x \"<>\"> ]>" the "<>" is quoted, and the '>' after the entity lies
            // at depth 1, so only the last '>' closes it.
            char quote = 0;
            int depth = 0;
            // The loop's ++i runs after closed is set, so i ends just past the closing '>'.
            for (i += 2, closed = false; i < t.size() && !closed; ++i) {
                char c = t[i];
                if (quote) quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'') quote = c;
                else if (c == '[') ++depth;
                else if (c == ']' && depth > 0) --depth;
                else closed = c == '>' && depth == 0;
            }
        } else {
            // The name ends at space, '/' or '>', so "<feed/>" gives "feed". A name with no end
            // inside the window is no feed.
            size_t end = t.find_first_of(" \t\r\n/>", i + 1);
            if (end == std::string_view::npos) return false;
            std::string_view name = t.substr(i + 1, end - i - 1);
            // Exact and case-sensitive, so "<RSS>", "<rssx>" and "<atom:feed>" are no feeds.
            return name == "rss" || name == "feed" || name == "rdf:RDF";
        }
        if (!closed) return false;
    }
}

// The plain form of the scan that the streaming scanner must match. A feed yields only IsFeed.
// Otherwise the text alternates between text runs and tags, and only the run right after a title
// tag can become the title. Whole meta and link tags go to the shared helpers. The scan ends at
// "</head>", at an unclosed tag, at the end of the data, or once settled values, a redirect and a
// canonical link are all known.
THeadInfo ReferenceScan(std::string_view t) {
    THeadInfo r;
    if (ReferenceIsFeed(t)) {
        r.IsFeed = true;
        return r;
    }
    bool afterTitle = false, valuesKnown = false;
    size_t i = 0;
    const size_t n = t.size();
    while (true) {
        size_t start = i;
        while (i < n && t[i] != '<' && t[i] != '\0') ++i;
        // An empty run never replaces an earlier title, as in EmptyTitleKeepsEarlier; each
        // non-empty run after a title tag does, so the last one wins.
        if (i > start && afterTitle) {
            r.Title = std::string(t.substr(start, i - start));
            // The title is cut to kMaxTitleBytes. Then the loop backs up over continuation bytes
            // (10xxxxxx) to the nearest lead byte and drops that character if it needs more bytes
            // than are left. If the last kept byte is 0xC3, back is 1 and length is 2, so it goes.
            // If it is 0xA4 after 0xC3, back reaches 2 and the character stays.
            if (r.Title.size() > kMaxTitleBytes) {
                r.Title.resize(kMaxTitleBytes);
                // A character that the cut left incomplete goes: its lead byte is among the last four.
                for (size_t back = 1; back <= 4; ++back) {
                    auto lead = static_cast<unsigned char>(r.Title[r.Title.size() - back]);
                    if ((lead & 0xC0) == 0x80) continue;
                    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                    if (length > back) r.Title.resize(r.Title.size() - back);
                    break;
                }
            }
        }
        // Past this point i sits on '<' or a zero byte, which opens the tag.
        if (i >= n) break;
        size_t tagStart = i++;
        bool closed = false;
        while (i < n) {
            char c = t[i];
            // A quote hides '>' and zero bytes up to the matching quote. An unclosed quote runs to
            // the end, so the tag stays unclosed, as in UnclosedQuoteEndsScan.
            if (c == '"' || c == '\'') {
                size_t q = t.find(c, i + 1);
                i = q == std::string_view::npos ? n : q + 1;
                continue;
            }
            ++i;
            // A zero byte closes a tag just like '>'. "\0\0<title>" thus makes the tag "\0\0", and
            // the title tag after it still counts (TwoZeroBytesMakeATag).
            if (c == '>' || c == '\0') {
                closed = true;
                break;
            }
        }
        // An unclosed tag ends the scan without being applied, as in UnclosedTagDropped.
        if (!closed) break;
        std::string_view tag = t.substr(tagStart, i - tagStart);
        // Meta and link tags longer than kMaxTitleBytes are skipped whole, so a streaming scanner
        // need only hold a bounded tag.
        if (IsTagNamed(tag, "<meta", false) && tag.size() <= kMaxTitleBytes) ApplyMetaTag(tag, r, valuesKnown);
        if (IsTagNamed(tag, "<link", false) && tag.size() <= kMaxTitleBytes) ApplyLinkTag(tag, r);
        // Only a title tag arms the next text run, and only while the values are not settled; any
        // other tag disarms it.
        afterTitle = IsTagNamed(tag, "<title", true) && !valuesKnown;
        // Worked out after the tag was applied, so the tag that completes title, date and robots
        // still counts. From then on ApplyMetaTag is told the values are settled.
        valuesKnown = valuesKnown || (!r.Title.empty() && !r.DateText.empty() && r.Robots >= 0);
        // Only "</head>" exactly, ignoring case, ends the head; "</head >" does not.
        if (LowerAscii(tag) == "</head>" || (valuesKnown && r.IsRedirectPage && !r.CanonicalHref.empty())) break;
    }
    return r;
}

// 20000 random texts of 1 to 40 tokens: tag fragments, quotes, zero bytes, comments and prolog
// pieces. Each goes through the plain scan and through the streaming scanner in pieces of 1 to 9
// bytes, and all fields must agree. Seed 7 makes a failure reproducible.
TEST(HeadScanner, AgreesWithThePlainScanOnRandomMarkup) {
    const std::vector<std::string> tokens = {
        "<title>", "</title>", "<TITLE>", "<title lang=de>", "<titlex>", "</head>", "</HEAD>", "</head >", "<meta ",
        "<META\t", "<meta/", "<meta", "<metax ", "<me", "name=\"robots\"", "name = \"ROBOTS\"", "name=robots",
        "name=\"date\"", "name='robots'", "name=date", " content=", " CONTENT =", "content=noindex", "charset=",
        "http-equiv=content-type", "\"", "'", ">", "<", "\0"s, "noindex", "INDEX", "\"2016-11-12\"", "2016-02-30",
        "Titel", "\xC3\xA4", "x", " ", "\n", "<!--", "-->", "<link ", "<LINK\n", "<linkx ", "rel=canonical",
        "rel='Icon canonical'", "rel=alternate", " hreflang=de", " HREFLANG='x-default'", " href=", "\"/a&amp;b\"", "/c", "http-equiv=refresh", "content=\"0;url=/neu\"",
        "content=5", "\xEF\xBB\xBF", "<?xml version='1.0'?>", "<?", "?>", "<!DOCTYPE feed [", "]", "<rss", "<feed ",
        "<rdf:RDF>"};
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        int count = std::uniform_int_distribution<int>(1, 40)(random);
        for (int k = 0; k < count; ++k) text += tokens[std::uniform_int_distribution<size_t>(0, tokens.size() - 1)(random)];
        THeadInfo expected = ReferenceScan(text);
        THeadInfo got = ScanInPieces(text, [&] { return std::uniform_int_distribution<size_t>(1, 9)(random); });
        // ASSERT stops at the first disagreement, and the message prints that input with both
        // sides of each field except the alternates.
        ASSERT_TRUE(got.Title == expected.Title && got.DateText == expected.DateText && got.Robots == expected.Robots &&
                    got.Charset == expected.Charset && got.IsFeed == expected.IsFeed &&
                    got.IsRedirectPage == expected.IsRedirectPage && got.CanonicalHref == expected.CanonicalHref &&
                    got.Alternates == expected.Alternates)
            << "input: " << ::testing::PrintToString(text) << "\ntitle " << ::testing::PrintToString(got.Title)
            << " / " << ::testing::PrintToString(expected.Title) << ", date " << got.DateText << " / "
            << expected.DateText << ", robots " << got.Robots << " / " << expected.Robots << ", charset "
            << got.Charset << " / " << expected.Charset << ", feed " << got.IsFeed << " / " << expected.IsFeed
            << ", redirect " << got.IsRedirectPage << " / " << expected.IsRedirectPage << ", canonical "
            << got.CanonicalHref << " / " << expected.CanonicalHref;
    }
}

// Titles and meta tags are bounded, so a page of any size costs bounded memory.
TEST(HeadScanner, LongTitlesAreCutAndLongMetaTagsIgnored) {
    // Three times the limit, so both the title cut and the skipping of the long meta tag apply.
    std::string huge(3 * kMaxTitleBytes, 'x');
    EXPECT_EQ(ParseHtmlHead("<title>" + huge + "</title>").Title, huge.substr(0, kMaxTitleBytes));
    // A cut through a two-byte character drops its first byte too.
    std::string umlauts = "a";
    while (umlauts.size() <= kMaxTitleBytes) umlauts += "\xC3\xA4";
    std::string cut = ParseHtmlHead("<title>" + umlauts).Title;
    EXPECT_EQ(cut.size(), kMaxTitleBytes - 1);
    EXPECT_EQ(cut, umlauts.substr(0, kMaxTitleBytes - 1));
    // Over the limit the whole meta tag is ignored, so robots stays -1 despite the noindex.
    std::string longMeta = "<meta name=robots content=noindex data-x=\"" + huge + "\">";
    EXPECT_EQ(ParseHtmlHead(longMeta).Robots, -1);
    for (const std::string& text : {"<title>" + huge + "</title>", "<title>" + umlauts, longMeta}) {
        THeadInfo expected = ReferenceScan(text);
        // Pieces of 4093 bytes put the borders at uneven places inside the long runs.
        THeadInfo got = ScanInPieces(text, [] { return size_t(4093); });
        EXPECT_EQ(got.Title, expected.Title);
        EXPECT_EQ(got.Robots, expected.Robots);
    }
}

// A page naming more versions than any site has languages costs bounded memory: the first ones are kept.
TEST(HeadScanner, LanguageVersionsAreBounded) {
    // kMaxAlternates + 10 links. Only the first kMaxAlternates are kept, so the last kept href is
    // "/" followed by kMaxAlternates - 1.
    std::string head;
    for (size_t i = 0; i < kMaxAlternates + 10; ++i)
        head += "<link rel=alternate hreflang=de href=/" + std::to_string(i) + ">";
    const THeadInfo info = ParseHtmlHead(head);
    ASSERT_EQ(info.Alternates.size(), kMaxAlternates);
    EXPECT_EQ(info.Alternates.back().Href, "/" + std::to_string(kMaxAlternates - 1));
}

TEST(HeadScanner, DoneOnceTheHeadEnds) {
    THeadScanner scanner;
    // "</he" is an unfinished tag, so the head has not ended yet.
    scanner.Feed("<title>T</title></he");
    EXPECT_FALSE(scanner.Done());
    scanner.Feed("ad><title>Body</title>");
    // The tag completes in the second piece, so Done turns true there. Result then still holds the
    // head's title, not "Body".
    EXPECT_TRUE(scanner.Done());
    scanner.Finish();
    EXPECT_EQ(scanner.Result().Title, "T");
}

// A feed's start decides, so a feed is not read to its end; a page is read on while its first
// element is not known, even past "</head>" in a comment.
TEST(HeadScanner, DoneOnceTheFirstElementIsAFeed) {
    THeadScanner feed;
    // "<rs" is not yet a whole name, so the feed question is still open.
    feed.Feed("<?xml version=\"1.0\"?><rs");
    EXPECT_FALSE(feed.Done());
    feed.Feed("s version=\"2.0\">");
    EXPECT_TRUE(feed.Done());
    THeadScanner page;
    // The comment's first '>' ends it as a tag, so the "</head>" after it counts as the head's
    // end. Done waits only because the first element is still unknown.
    page.Feed("<!-- a > </head> -->");
    EXPECT_FALSE(page.Done());
    // "<html>" settles that the text is no feed, so the scanner is done.
    page.Feed("<html>");
    EXPECT_TRUE(page.Done());
    page.Finish();
    EXPECT_FALSE(page.Result().IsFeed);
}

TEST(HeadScanner, AFeedElementBeyondTheLongestPrologIsNoFeed) {
    // The fixed markup "<!--", "-->" and "<rss>" adds 12 bytes. A comment of limit - 16 gives
    // limit - 4 bytes, a feed; a comment of the full limit gives limit + 12 bytes, no feed.
    for (size_t comment : {kMaxFeedPrologBytes - 16, kMaxFeedPrologBytes}) {
        std::string text = "<!--" + std::string(comment, 'x') + "--><rss>";
        THeadInfo info = ScanInPieces(text, [] { return size_t(4093); });
        EXPECT_EQ(info.IsFeed, text.size() <= kMaxFeedPrologBytes) << comment;
        EXPECT_EQ(info.IsFeed, ParseHtmlHead(text).IsFeed) << comment;
    }
}

// Judged on the last path part's last extension, ignoring case. As the cases show, "php5", "htmlx"
// and ".html" as a whole name pass, while "a.html.bak", "a.ht" and a folder named dir.html do not.
TEST(IsHtmlFile, ByTheBeginningOfTheExtension) {
    for (const char* name : {"a.html", "a.htm", "a.php", "a.php5", "a.shtml", "a.htmlx", "/x/A.HTM", "a.txt.htm",
                             "/x/.html"})
        EXPECT_TRUE(IsHtmlFile(name)) << name;
    for (const char* name : {"a.asp", "a.xml", "a", "a.ht", "/x/dir.html/readme", "a.html.bak", "a."})
        EXPECT_FALSE(IsHtmlFile(name)) << name;
}

// --- page information from real files -----------------------------------------------------------


class PageInfo : public ::testing::Test {
protected:
    // Writes a page dated 2015-06-15.
    std::string Page(const std::string& name, const std::string& bytes) {
        // Write returns the path; the fixed day makes FileDate predictable.
        fs::path path = FDir.Write(name, bytes);
        test::SetFileDay(path, 2015, 6, 15);
        return path.string();
    }
    // Each test gets a fresh temporary folder.
    TTempDir FDir;
};

TEST_F(PageInfo, PageWithTitleRobotsAndDate) {
    std::string page = Page("a.html", "<html><head><title>Produkte</title>" + kRobotsNoindex +
                                          R"(<meta name = "date" content = "2016-11-12"></head>)");
    // With meta dates on, DisplayDate is the page's date; with them off it is the file date.
    // IsIndex is false because of noindex.
    TPageInfo withMeta = GetPageInfo(page, true);
    EXPECT_EQ(withMeta.Title, "Produkte");
    EXPECT_FALSE(withMeta.IsIndex);
    EXPECT_EQ(withMeta.FileDate, "2015-06-15");
    EXPECT_EQ(withMeta.DisplayDate, "2016-11-12");
    TPageInfo withoutMeta = GetPageInfo(page, false);
    EXPECT_EQ(withoutMeta.DisplayDate, "2015-06-15");
}

// Only a real calendar date of exactly ten characters is shown. 2016-02-29 is a leap day and
// 2015-02-29 is not; '/' separators pass. Everything else falls back to the file date.
TEST_F(PageInfo, DisplayDateNeedsARealTenCharacterDate) {
    struct {
        const char* content;
        const char* display;
    } cases[] = {{"2016-02-29", "2016-02-29"}, {"2016/02/29", "2016/02/29"}, {"2016-02-30", "2015-06-15"},
                 {"2015-02-29", "2015-06-15"}, {"2016-13-01", "2015-06-15"}, {"2016-1-12", "2015-06-15"},
                 {"2016-11-123", "2015-06-15"}, {"0000-01-01", "2015-06-15"}, {"20x6-01-01", "2015-06-15"},
                 {"2016-+1-01", "2015-06-15"}, {"", "2015-06-15"}};
    for (const auto& c : cases) {
        std::string page = Page("d.htm", std::string(R"(<meta content=")") + c.content + R"(" name="date">)");
        EXPECT_EQ(GetPageInfo(page, true).DisplayDate, c.display) << c.content;
    }
}

TEST_F(PageInfo, FileNameIsTheTitleOfPagesWithoutTitleAndOfOtherFiles) {
    // A page without a title is indexed under its file name, even one in UTF-8.
    TPageInfo page = GetPageInfo(Page("\xC3\xBC" "bersicht.htm", "<html><body>x</body></html>"), true);
    EXPECT_EQ(page.Title, "\xC3\xBC" "bersicht.htm");
    EXPECT_TRUE(page.IsIndex);
    // A PDF is not scanned, so the title tag inside it is ignored.
    TPageInfo pdf = GetPageInfo(Page("preise.pdf", "%PDF-1.4 <title>Nein</title>"), true);
    EXPECT_EQ(pdf.Title, "preise.pdf");
    EXPECT_TRUE(pdf.IsIndex);
    EXPECT_EQ(pdf.FileDate, "2015-06-15");
    EXPECT_EQ(pdf.DisplayDate, "2015-06-15");
}

TEST_F(PageInfo, OtherFilesAreNeverOpened) {
    // Root ignores permissions, so the check needs an unprivileged user.
    VELDRIN_REQUIRE_UNPRIVILEGED();
    std::string pdf = Page("geheim.pdf", "x");
    // With no permissions left, the file name as title shows the PDF was never opened, while its
    // date was still read.
    fs::permissions(pdf, fs::perms::none);
    EXPECT_EQ(GetPageInfo(pdf, true).Title, "geheim.pdf");
}

// Pages as real sites write them: unquoted and single-quoted meta tags, 8-bit titles.
TEST(PageInfoFixtures, MetaTagsAndTitlesAsSitesWriteThem) {
    // Fixture pages in several encodings; every title comes out as UTF-8. Broken UTF-8 gets U+FFFD
    // (EF BF BD).
    struct {
        const char* file;
        const char* title;
        bool index;
        const char* displayDate;  // empty: the file date
    } cases[] = {
        {"hugo-noindex.html", "Entwurf", false, ""},
        {"single-quoted.html", "Vereinsheim", false, "2012-03-04"},
        {"cp1252-undeclared.html", "Blau Wei\xC3\x9F \xE2\x80\x93 Vereinschronik", true, ""},
        {"cp1252-declared.html", "Preise in \xE2\x82\xAC \xE2\x80\x93 \xC2\xA4", true, ""},
        {"latin9-declared.html", "Preise in \xE2\x82\xAC f\xC3\xBCr Mitglieder", true, ""},
        {"utf8-declared-broken.html", "Kaputt \xEF\xBF\xBD", true, ""},
    };
    for (const auto& c : cases) {
        std::string path = std::string(VELDRIN_FIXTURES) + "/pages/" + c.file;
        TPageInfo info = GetPageInfo(path, true);
        EXPECT_EQ(info.Title, c.title) << c.file;
        EXPECT_EQ(info.IsIndex, c.index) << c.file;
        // An empty displayDate means the page's own file date.
        EXPECT_EQ(info.DisplayDate, *c.displayDate ? c.displayDate : info.FileDate) << c.file;
    }
}

// The facts that keep a page out of the sitemaps, read from real files in small and usual chunks.
TEST_F(PageInfo, FeedRedirectAndCanonicalOfPages) {
    // The feed gets its file name as title, not the channel's title. Three chunks of padding
    // follow its start.
    const std::string feed = Page("index.html", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                "<rss version=\"2.0\"><channel><title>Kommentar zu X</title>" +
                                                    std::string(3 * kPageReadChunkSize, 'x'));
    const std::string redirect = Page("alt.html", "<!DOCTYPE html><html><head><title>Umzug</title>"
                                                  "<meta http-equiv=\"refresh\" content=\"0; URL='/neu/'\"></head>");
    const std::string canonical = Page("b.html", "<html><head><title>B</title>"
                                                 "<link rel=\"canonical\" href=\"https://example.org/b?x=1&amp;y=2\">");
    // A "<rss>" after the head is no feed, because the first element is <html>.
    const std::string plain = Page("c.html", "<html><head><title>C</title></head><body><rss>");
    // The usual chunk size and 5-byte chunks, so values span chunk borders.
    for (size_t chunk : {kPageReadChunkSize, size_t(5)}) {
        SCOPED_TRACE(chunk);
        TPageInfo f = GetPageInfo(feed, false, chunk), r = GetPageInfo(redirect, false, chunk),
                  c = GetPageInfo(canonical, false, chunk), p = GetPageInfo(plain, false, chunk);
        EXPECT_TRUE(f.IsFeed);
        EXPECT_EQ(f.Title, "index.html");
        EXPECT_TRUE(r.IsRedirectPage);
        EXPECT_EQ(r.Title, "Umzug");
        EXPECT_EQ(c.CanonicalHref, "https://example.org/b?x=1&y=2");
        // Each page shows only its own fact.
        EXPECT_FALSE(p.IsFeed || p.IsRedirectPage || !p.CanonicalHref.empty() || f.IsRedirectPage || r.IsFeed ||
                     c.IsFeed || c.IsRedirectPage || !r.CanonicalHref.empty());
    }
}

TEST_F(PageInfo, TitleThatIsNotUtf8IsReadAsWindows1252) {
    // An encoded surrogate is no UTF-8 character, so the bytes are 8-bit text.
    TPageInfo surrogate = GetPageInfo(Page("cesu.htm", "<title>a\xED\xA0\x80</title>"), false);
    // Each of the three bytes becomes one character of its own.
    EXPECT_EQ(surrogate.Title, "a\xC3\xAD\xC2\xA0\xE2\x82\xAC");
    // Valid UTF-8 stays as it is, whatever the page declares.
    TPageInfo utf8 = GetPageInfo(Page("u.htm", "<meta charset=iso-8859-1><title>Gr\xC3\xBC\xC3\x9F" "e</title>"), false);
    EXPECT_EQ(utf8.Title, "Gr\xC3\xBC\xC3\x9F" "e");
}

TEST_F(PageInfo, Utf16PageFallsBackToNameAndFileDate) {
    // The zero bytes keep the scanner from finding any tag, so title, robots and date all fall
    // back.
    std::string page = Page("utf16.html", Utf16Le("<title>Hallo</title>" + kRobotsNoindex +
                                                  R"(<meta name="date" content="2016-11-12">)"));
    TPageInfo info = GetPageInfo(page, true);
    EXPECT_EQ(info.Title, "utf16.html");
    EXPECT_TRUE(info.IsIndex);
    EXPECT_EQ(info.DisplayDate, "2015-06-15");
}

TEST_F(PageInfo, TitleFarIntoABigPageAcrossChunkBorders) {
    // The title text starts 5 bytes before the 64 KiB border at 320 KiB.
    std::string head = "<head><!-- " + std::string(5 * 65536 - 5 - 22, 'x') + " --><title>";
    // "<head><!-- " and " --><title>" are 11 bytes each, which is the 22 subtracted.
    ASSERT_EQ(head.size(), 5 * 65536 - 5);
    std::string page = Page("gross.html", head + "Weit hinten</title>" + kRobotsNoindex);
    // Besides the usual size, chunks of 1, 7 and 4096 bytes, so borders fall inside the title text
    // too.
    for (size_t chunk : {kPageReadChunkSize, size_t(1), size_t(7), size_t(4096)}) {
        TPageInfo info = GetPageInfo(page, false, chunk);
        EXPECT_EQ(info.Title, "Weit hinten") << chunk;
        EXPECT_FALSE(info.IsIndex) << chunk;
    }
}

// A title of many megabytes is read in pieces and kept only as far as the cut.
TEST_F(PageInfo, AHugeTitleIsCutWhileItIsRead) {
    // A 16 MiB title (16 << 20). The noindex after it is still seen, so reading goes on past the
    // title while only the cut is kept.
    const std::string title(16 << 20, 'T');
    TPageInfo info = GetPageInfo(Page("riesig.html", "<title>" + title + "</title>" + kRobotsNoindex), false);
    EXPECT_EQ(info.Title, title.substr(0, kMaxTitleBytes));
    EXPECT_FALSE(info.IsIndex);
}

#ifndef _WIN32
TEST_F(PageInfo, ReadingStopsAtTheEndOfTheHead) {
    // A pipe that stays open after the head: reading to the end would wait for the writer.
    std::signal(SIGPIPE, SIG_IGN);
    fs::path pipe = FDir.Path() / "endlos.html";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::promise<void> readerDone;
    std::future<void> done = readerDone.get_future();
    std::atomic<bool> closedByWriter{false};
    std::thread writer([&] {
        // Opening for writing blocks until GetPageInfo opens the FIFO for reading.
        int fd = ::open(pipe.c_str(), O_WRONLY);
        std::string head = "<html><head><title>Kopf</title></head><body>";
        (void)!::write(fd, head.data(), head.size());
        // Safety net only: a reader that waits for the end is released after a while.
        if (done.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) closedByWriter = true;
        ::close(fd);
    });
    TPageInfo info = GetPageInfo(pipe.string(), false);
    // Read before set_value: if the writer had timed out, the reader only returned because the
    // pipe closed.
    bool stoppedEarly = !closedByWriter;
    // Releases the writer at once, so it closes the pipe and join returns.
    readerDone.set_value();
    writer.join();
    EXPECT_EQ(info.Title, "Kopf");
    EXPECT_TRUE(stoppedEarly);
}
#else
TEST_F(PageInfo, ReadingStopsAtTheEndOfTheHead) {
    // Keeps the test name on Windows, reported as skipped.
    GTEST_SKIP() << "not on Windows: FIFOs";
}
#endif

// A missing page fails when it is opened, a missing file of another kind when its date is read.
TEST_F(PageInfo, AMissingFileRaisesItsError) {
    // A missing page fails at opening with the system text for ENOENT. A missing file of another
    // kind is never opened and fails when its date is read, with the message "FileAge:" followed
    // by the path.
    const std::string page = FDir.Folder() + "fehlt.html", other = FDir.Folder() + "fehlt.pdf";
    const std::pair<std::string, std::string> cases[] = {
        {page, "Datei \"" + page + "\" kann nicht geöffnet werden. " + SysErrorText(ENOENT)},
        {other, "FileAge:" + other},
    };
    for (const auto& [missing, message] : cases) {
        SCOPED_TRACE(missing);
        try {
            GetPageInfo(missing, false);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST_F(PageInfo, AnUnreadablePageRaisesTheOpenError) {
    // Unlike the PDF case above, a page without read permission must raise an Error.
    VELDRIN_REQUIRE_UNPRIVILEGED();
    std::string page = Page("gesperrt.html", "<title>T</title>");
    fs::permissions(page, fs::perms::none);
    EXPECT_THROW(GetPageInfo(page, false), Error);
}

TEST_F(PageInfo, FileDateTextFormats) {
    // Page() dates the file first; SetFileDay then sets another day.
    std::string file = Page("daten.ini", "x");
    test::SetFileDay(file, 2009, 1, 2);
    // The format places yyyy, mm and dd in the order given.
    EXPECT_EQ(GetFileDateText(file, "yyyy-mm-dd"), "2009-01-02");
    EXPECT_EQ(GetFileDateText(file, "dd.mm.yyyy"), "02.01.2009");
    // A missing file raises an Error instead of giving an empty text.
    EXPECT_THROW(GetFileDateText(FDir.Folder() + "nichts", "yyyy"), Error);
}

} // namespace
} // namespace veldrin
