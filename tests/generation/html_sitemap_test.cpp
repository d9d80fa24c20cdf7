// SPDX-License-Identifier: GPL-3.0-or-later
// sitemap.html: page list lines, encoding decision, replacement between the markers, template check, example page.
#include "generation/HtmlSitemap.h"

#include "base/Constants.h"
#include "base/Error.h"
#include "base/Text.h"
#include "generation/ExampleSitemap.h"
#include "project/SitemapProject.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/Platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::TScriptedUserInterface;
using test::TTempDir;

// Both fixture names join this folder: templates, expected outputs and example pages.
const std::string kFixtures = std::string(VELDRIN_FIXTURES) + "/html/";
// The marker lines the writer searches for byte for byte; the tests build templates from them.
const std::string kBegin = "<!-- www.veldrin.example/sitemap/ begin -->";
const std::string kEnd = "<!-- www.veldrin.example/sitemap/ end -->";
// The warning expected whenever markers cannot be used; lines end in CRLF as in the written files.
const std::string kMissingText =
    "<a href=\"https://www.veldrin.example/sitemap/beispiel-sitemap.html\">sitemap-Kommentare</a> in sitemap.html "
    "nicht gefunden\r\nHTML-Sitemap kann nicht erstellt werden.";

std::string Fixture(const std::string& name) { return ReadAll(kFixtures + name); }

// File names are sorted so comparisons do not depend on directory order. Tests compare the result
// with {"sitemap.html"} to show that a write or failure leaves no other file behind.
std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One line of a page list and the folder it lies in: a link, or with `raw` the line in `target` as it is.
struct TListEntry {
    std::string folder, target, title, date;
    bool raw = false;
};

// The closed list's lines; each entry's folder is entered before its line, as a run does.
std::vector<std::string> ListLines(const std::vector<TListEntry>& entries) {
    THtmlPageList list;
    for (const TListEntry& e : entries) {
        list.EnterFolder(e.folder);
        if (e.raw)
            list.AddRawLine(e.target);
        else
            list.AddLink(e.target, e.title, e.date);
    }
    // Each case's expected lines end with "</p>", which appears only in the closed list here.
    list.Close();
    return list.Lines().ToVector();
}

// The list the golden files hold: the root with a date, a title that needs all three encodings,
// then a subfolder with a link target that must be encoded and escaped.
std::vector<std::string> SampleList() {
    // HtmlDateText with true makes the first title carry a " (day.month.year)" suffix; with false
    // the second gets none.
    return ListLines({
        {"", "", "Startseite", HtmlDateText("2016-11-12", true)},
        {"", "kontakt.html", "Märkte, 5 € und Łódź", HtmlDateText("2016-11-12", false)},
        {"produkte/neu/", "produkte/neu/", "Neu", ""},
        {"produkte/neu/", "produkte/neu/grün & \"blau\".html", "Grün &amp; Blau", ""},
    });
}

// ---------------------------------------------------------------------------------------------- page list lines

TEST(CapitalizeHeading, Table) {
    // Only the first letter is raised, after a leading "(" or "[", non-ASCII letters included. A
    // digit or a lone bracket stays as it is, and an empty text stays empty.
    const std::pair<std::string, std::string> cases[] = {
        {"produkte/neu", "Produkte/neu"}, {"(alt)/x", "(Alt)/x"}, {"[x", "[X"},   {"ä/b", "Ä/b"},
        {"", ""},                         {"(", "("},             {"[ä]", "[Ä]"}, {"Neu", "Neu"},
        {"1a", "1a"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CapitalizeHeading(in), out) << in;
}

TEST(HtmlDateText, DayMonthYearFromDisplayDate) {
    EXPECT_EQ(HtmlDateText("2016-11-12", true), " (12.11.2016)");
    EXPECT_EQ(HtmlDateText("2016-11-12", false), "");
    // A shorter text contributes only the characters it has.
    EXPECT_EQ(HtmlDateText("2016-1", true), " (.1.2016)");
    // The pieces are taken by position, so an empty text keeps only the separators.
    EXPECT_EQ(HtmlDateText("", true), " (..)");
}

// An empty target means the site root and becomes "./". Slashes stay. Spaces, quotes, angle
// brackets and non-ASCII bytes are percent-encoded, while "&" is kept and escaped as "&amp;".
TEST(HtmlLinkTarget, EncodedAndEscaped) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "./"},
        {"produkte/", "produkte/"},
        {"a b.html", "a%20b.html"},
        {"über/ä.html", "%C3%BCber/%C3%A4.html"},
        {"a&b.html", "a&amp;b.html"},
        {"a\"b.html", "a%22b.html"},
        {"a<b>.html", "a%3Cb%3E.html"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(HtmlLinkTarget(in), out) << in;
}

// Root entries get no heading. A title goes in unescaped, so markup in it survives. A heading is
// the folder without its trailing slash, capitalized. A folder that differs only in letter case
// still opens a new heading, even though both headings read the same.
TEST(HtmlPageList, HeadingsAndLinks) {
    const struct {
        const char* name;
        std::vector<TListEntry> entries;
        std::vector<std::string> lines;
    } cases[] = {
        {"RootFilesGetNoHeadingAndTitleStaysRaw",
         {{"", "", "<b>Start</b>", " (12.11.2016)"}, {"", "a b.html", "A", ""}},
         {"<p>", "<a href=\"./\"><b>Start</b></a> (12.11.2016)<br />", "<a href=\"a%20b.html\">A</a><br />", "</p>"}},
        {"FilesOnlyInSubfoldersStartWithAHeading",
         {{"produkte/", "produkte/a.html", "A", ""},
          {"produkte/neu/", "produkte/neu/", "Neu", ""},
          {"Produkte/neu/", "raw", "", "", true}},   // letter case counts
         {"<p>", "</p>", "<h2><br />Produkte</h2>", "<p>", "<a href=\"produkte/a.html\">A</a><br />", "</p>",
          "<h2><br />Produkte/neu</h2>", "<p>", "<a href=\"produkte/neu/\">Neu</a><br />", "</p>",
          "<h2><br />Produkte/neu</h2>", "<p>", "raw", "</p>"}},
        {"EmptySiteIsOneParagraph", {}, {"<p>", "</p>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListLines(c.entries), c.lines);
    }
}

TEST(HtmlPageList, HeadingTextIsEscaped) {
    THtmlPageList list;
    list.EnterFolder("r&d/<neu>/");
    // Index 2 is the heading because the initial "<p>" is closed first. Escaping applies after
    // capitalization, so "r&d" becomes "R&amp;d".
    EXPECT_EQ(list.Lines().ToVector()[2], "<h2><br />R&amp;d/&lt;neu&gt;</h2>");
}

// ------------------------------------------------------------------------------------------ encoding decision

TEST(DecideHtmlEncoding, Table) {
    // The result is Ascii when no byte is above 0x7F, and Utf8 when a BOM leads or every multibyte
    // sequence is well formed. One bad sequence anywhere makes it Cp1252: stray, truncated or
    // overlong sequences, code points beyond the Unicode range, or lead bytes that never start a
    // sequence.
    const std::pair<std::string, THtmlEncoding> cases[] = {
        {"", THtmlEncoding::Ascii},
        {"<p>abc</p>", THtmlEncoding::Ascii},
        {"Gr\xC3\xB6\xC3\x9F" "e", THtmlEncoding::Utf8},
        {"\xEF\xBB\xBF<p>", THtmlEncoding::Utf8},          // a BOM alone is UTF-8
        {"\xE2\x82\xAC \xF0\x9F\x98\x80", THtmlEncoding::Utf8},
        {"Gr\xF6\xDF" "e", THtmlEncoding::Cp1252},
        {"\xC3\xB6 and \xF6", THtmlEncoding::Cp1252},      // one stray byte spoils it
        {"abc\xC3", THtmlEncoding::Cp1252},                // cut off by the end of the data
        {"\xC0\xAF", THtmlEncoding::Cp1252},               // overlong
        {"\xE0\x80\x80", THtmlEncoding::Cp1252},
        {"\xF0\x80\x80\x80", THtmlEncoding::Cp1252},
        {"\xF4\x90\x80\x80", THtmlEncoding::Cp1252},       // beyond U+10FFFF
        {"\xF5\x80\x80\x80", THtmlEncoding::Cp1252},
        {"\x80", THtmlEncoding::Cp1252},
    };
    for (const auto& [bytes, enc] : cases) EXPECT_EQ(DecideHtmlEncoding(bytes), enc) << bytes;
}

// ---------------------------------------------------------------------------------------------- list writer

struct TGoldenCase {
    const char* Name;
    THtmlEncoding Encoding;
};
// Parameters print by name, so a failing instance reads "utf8" and not raw struct bytes.
void PrintTo(const TGoldenCase& c, std::ostream* os) { *os << c.Name; }

class HtmlWriteGolden : public ::testing::TestWithParam<TGoldenCase> {};

TEST_P(HtmlWriteGolden, ListReplacedAndEverythingElseKept) {
    TTempDir dir;
    const std::string name = GetParam().Name;
    fs::path file = dir.Write("sitemap.html", Fixture("template-" + name + ".html"));
    // An unusual mode is set so that the writer's result can be checked for keeping the file's
    // permissions.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    TScriptedUserInterface ui;

    // The encoding is detected from the template itself; the "bom" template must count as Utf8.
    THtmlEncoding enc = ReadHtmlEncoding(file.string());
    EXPECT_EQ(enc, GetParam().Encoding);
    ASSERT_TRUE(WriteHtmlPageList(ui, file.string(), SampleList(), enc));
    const std::string first = ReadAll(file);
    EXPECT_EQ(first, Fixture("expected-" + name + ".html"));
    // A successful write asks nothing.
    EXPECT_TRUE(ui.Questions.empty());
#ifndef _WIN32  // a file's mode: Windows gives it the access list of its folder
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
    // The write replaces the file in place: no temporary or backup file remains.
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"sitemap.html"});

    // A second run over the first output replaces the list completely and keeps the rest byte for byte.
    THtmlPageList second;
    second.AddLink("x.html", "X", "");
    second.Close();
    ASSERT_TRUE(WriteHtmlPageList(ui, file.string(), second.Lines(), enc));
    // b points just past the begin marker and e at the end marker; everything outside [b, e) must
    // be unchanged.
    size_t b = first.find(kBegin) + kBegin.size(), e = first.find(kEnd);
    // The replaced region is a line end, each list line with CRLF, then one blank line: here
    // "\r\n<p>\r\n<a href=\"x.html\">X</a><br />\r\n</p>\r\n\r\n".
    EXPECT_EQ(ReadAll(file), first.substr(0, b) + "\r\n<p>\r\n<a href=\"x.html\">X</a><br />\r\n</p>\r\n\r\n" +
                                 first.substr(e));
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"sitemap.html"});
}

INSTANTIATE_TEST_SUITE_P(Templates, HtmlWriteGolden,
                         ::testing::Values(TGoldenCase{"utf8", THtmlEncoding::Utf8},
                                           TGoldenCase{"cp1252", THtmlEncoding::Cp1252},
                                           TGoldenCase{"ascii", THtmlEncoding::Ascii},
                                           TGoldenCase{"bom", THtmlEncoding::Utf8}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Failures without an exception: a marker in other letter case, a missing end marker, end before
// begin, or an empty file. Each returns false, leaves the bytes untouched and shows one OK-only
// warning titled with the file name.
TEST(WriteHtmlPageList, MarkersNotFoundByteForByteWarnAndLeaveTheFile) {
    const std::string cases[] = {
        "<p>\r\n<!-- WWW.veldrin.example/sitemap/ begin -->\r\nalt\r\n" + kEnd + "\r\n",   // letter case
        "<p>\r\n" + kBegin + "\r\nalt\r\n",                                                  // no end marker
        "<p>\r\n" + kEnd + "\r\nalt\r\n" + kBegin + "\r\n</p>\r\n",                          // end before begin
        "",
    };
    for (const auto& text : cases) {
        TTempDir dir;
        fs::path file = dir.Write("sitemap.html", text);
        TScriptedUserInterface ui;
        EXPECT_FALSE(WriteHtmlPageList(ui, file.string(), SampleList(), THtmlEncoding::Utf8)) << text;
        EXPECT_EQ(ReadAll(file), text);
        ASSERT_EQ(ui.Questions.size(), 1u);
        const TTaskMessage& q = ui.Questions[0];
        EXPECT_EQ(q.Title, "sitemap.html");
        EXPECT_EQ(q.Text, kMissingText);
        EXPECT_EQ(q.DlgType, TMsgDlgType::mtWarning);
        EXPECT_EQ(q.Buttons, TMsgDlgButtons{mbOK});
        EXPECT_EQ(q.DefaultButton, mbOK);
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"sitemap.html"});
    }
}

// Unlike the template check, the writer finds markers in the middle of a line and keeps the text
// around them. An empty closed list gives just "<p>" and "</p>".
TEST(WriteHtmlPageList, MarkersInsideOtherTextAreFoundWhenWriting) {
    TTempDir dir;
    fs::path file = dir.Write("vorlage.html", "<div>" + kBegin + "alt" + kEnd + "</div>");
    TScriptedUserInterface ui;
    THtmlPageList list;
    list.Close();
    EXPECT_TRUE(WriteHtmlPageList(ui, file.string(), list.Lines(), THtmlEncoding::Ascii));
    EXPECT_EQ(ReadAll(file), "<div>" + kBegin + "\r\n<p>\r\n</p>\r\n\r\n" + kEnd + "</div>");
}

TEST(WriteHtmlPageList, ReadOnlyTemplateRaisesAndStaysUnchanged) {
    // A read-only mode stops the write only for a process without privileges that bypass file
    // modes.
    VELDRIN_REQUIRE_UNPRIVILEGED();
    TTempDir dir;
    const std::string text = kBegin + "\r\n" + kEnd + "\r\n";
    fs::path file = dir.Write("sitemap.html", text);
    fs::permissions(file, fs::perms::owner_read);
    TScriptedUserInterface ui;
    // An unwritable file raises rather than warns, and the original bytes stay.
    EXPECT_THROW(WriteHtmlPageList(ui, file.string(), SampleList(), THtmlEncoding::Utf8), Error);
    EXPECT_EQ(ReadAll(file), text);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"sitemap.html"});
}

// A missing file raises without asking, unlike missing markers, which warn.
TEST(WriteHtmlPageList, MissingFileRaises) {
    TTempDir dir;
    TScriptedUserInterface ui;
    EXPECT_THROW(WriteHtmlPageList(ui, (dir.Path() / "fehlt.html").string(), SampleList(), THtmlEncoding::Utf8),
                 Error);
    EXPECT_TRUE(ui.Questions.empty());
}

// ------------------------------------------------------------------------------------------- template check

class TemplateCheck : public ::testing::Test {
protected:
    // Every check reports through ui, and the domain set here goes into any example page.
    TemplateCheck() {
        project.SetUserInterface(&ui);
        project.SetDomainURL("https://www.beispiel.example/");
    }
    std::string Path(const char* name = "sitemap.html") const { return (dir.Path() / name).string(); }
    // Cancelling a question must surface as Error carrying kUserAbortText; returning normally
    // counts as a failure.
    void ExpectAbort(const std::string& file, bool showMsg = true) {
        try {
            ValidateHtmlTemplate(project, file, showMsg);
            ADD_FAILURE() << "no exception";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), kUserAbortText);
        }
    }
    TTempDir dir;
    TScriptedUserInterface ui;
    TSitemapProject project;
};

// A missing template with OK returns true: an information question offering OK and Cancel, then
// the example written from the domain and path. A second check of that example passes without
// asking again.
TEST_F(TemplateCheck, MissingTemplateOkCreatesTheExample) {
    ui.Answer(mrOk);
    EXPECT_TRUE(ValidateHtmlTemplate(project, Path(), true));
    ASSERT_EQ(ui.Questions.size(), 1u);
    const TTaskMessage& q = ui.Questions[0];
    EXPECT_EQ(q.Title, "");
    EXPECT_EQ(q.Text, "Vorlagedatei \"" + Path() +
                          "\" für die <a href=\"https://www.veldrin.example/sitemap/beispiel-sitemap.html\">"
                          "HTML-Sitemap</a> nicht gefunden. Es wird eine Beispielvorlage verwendet.");
    EXPECT_EQ(q.DlgType, TMsgDlgType::mtInformation);
    EXPECT_EQ(q.Buttons, TMsgDlgButtons{mbOK | mbCancel});
    EXPECT_EQ(q.DefaultButton, mbOK);
    EXPECT_EQ(ReadAll(Path()), ExampleHtmlSitemapText(project.DomainURL(), Path()));
    // The example is itself a usable template.
    EXPECT_TRUE(ValidateHtmlTemplate(project, Path(), true));
    EXPECT_EQ(ui.Questions.size(), 1u);
}

// Cancel aborts before anything is created in the folder.
TEST_F(TemplateCheck, MissingTemplateCancelAbortsWithoutWriting) {
    ui.Answer(mrCancel);
    ExpectAbort(Path());
    EXPECT_FALSE(fs::exists(Path()));
    EXPECT_TRUE(Entries(dir.Path()).empty());
}

// With messages off, a missing template raises instead of asking, and no example is made.
TEST_F(TemplateCheck, MissingTemplateWithoutMessagesRaisesTheFileError) {
    EXPECT_THROW(ValidateHtmlTemplate(project, Path(), false), Error);
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_FALSE(fs::exists(Path()));
}

// Missing markers with OK return false, so the run goes on without the HTML sitemap. The warning
// is titled with the file name only.
TEST_F(TemplateCheck, MarkersMissingOkGoesOnWithoutHtml) {
    dir.Write("sitemap.html", "<p>keine Marken</p>\r\n");
    ui.Answer(mrOk);
    EXPECT_FALSE(ValidateHtmlTemplate(project, Path(), true));
    ASSERT_EQ(ui.Questions.size(), 1u);
    const TTaskMessage& q = ui.Questions[0];
    EXPECT_EQ(q.Title, "sitemap.html");
    EXPECT_EQ(q.Text, kMissingText);
    EXPECT_EQ(q.DlgType, TMsgDlgType::mtWarning);
    EXPECT_EQ(q.Buttons, TMsgDlgButtons{mbOK | mbCancel});
    EXPECT_EQ(q.DefaultButton, mbOK);
}

// The title follows the template's own file name, whatever it is.
TEST_F(TemplateCheck, MarkersMissingCancelAborts) {
    dir.Write("vorlage.htm", "<p>keine Marken</p>\r\n");
    ui.Answer(mrCancel);
    ExpectAbort(Path("vorlage.htm"));
    ASSERT_EQ(ui.Questions.size(), 1u);
    EXPECT_EQ(ui.Questions[0].Title, "vorlage.htm");
}

// Without a task dialog, the address behind the link is appended after a CRLF in parentheses.
TEST_F(TemplateCheck, WithoutTaskDialogTheAddressIsSpelledOut) {
    dir.Write("sitemap.html", "");
    ui.DialogAvailable = false;
    EXPECT_FALSE(ValidateHtmlTemplate(project, Path(), true));
    ASSERT_EQ(ui.Questions.size(), 1u);
    EXPECT_EQ(ui.Questions[0].Text,
              kMissingText + "\r\n(s. u. https://www.veldrin.example/sitemap/beispiel-sitemap.html)");
}

// A UTF-16 little-endian BOM, then each character followed by a zero byte; correct only for ASCII
// input.
std::string Utf16Le(std::string_view ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

// The check accepts a template when both markers stand alone on a line, compared without letter
// case, with CRLF, LF or CR endings and in either order. Leading or trailing whitespace,
// surrounding text or a lone marker fail. A UTF-8 BOM is skipped, UTF-16 is decoded first,
// Windows-1252 text passes, and a very long earlier line does not hide the markers. The eight-byte
// UTF-16 text fails because it has no markers.
TEST_F(TemplateCheck, OnlyWholeMarkerLinesCount) {
    struct TCase {
        std::string Text;
        bool Usable;
    };
    const TCase cases[] = {
        {"<p>\r\n" + kBegin + "\r\n" + kEnd + "\r\n</p>\r\n", true},
        {kBegin + "\n" + kEnd, true},                                        // LF, no final line end
        {"<html>\r" + kBegin + "\r" + kEnd + "\r</html>", true},             // CR only
        {"<!-- WWW.Veldrin.Example/sitemap/ BEGIN -->\r\n" + kEnd, true},    // letter case ignored
        {kEnd + "\r\n" + kBegin + "\r\n", true},                             // order not examined
        {kBegin + " \r\n" + kEnd + "\r\n", false},                           // trailing blank
        {"\t" + kBegin + "\r\n" + kEnd + "\r\n", false},                     // leading tab
        {"<div>" + kBegin + "</div>\r\n<div>" + kEnd + "</div>\r\n", false}, // inside other text
        {kBegin + "\r\n", false},
        {kEnd + "\r\n", false},
        {"\xEF\xBB\xBF" + kBegin + "\r\n" + kEnd + "\r\n", true},            // UTF-8 BOM
        {std::string("\xFF\xFE<\0!\0-\0-\0", 8), false},
        {Utf16Le("<p>\r\n" + kBegin + "\r\n" + kEnd + "\r\n"), true},          // UTF-16, decoded first
        {"x\r\n" + std::string(4 * kBegin.size() + 1, 'y') + "\r\n" + kBegin + "\r\n" + kEnd, true},
        {"Gr\xF6\xDF" "e\r\n" + kBegin + "\r\n" + kEnd + "\r\n", true},      // Windows-1252
    };
    for (const auto& c : cases) {
        dir.Write("sitemap.html", c.Text);
        // A fresh interface per case keeps question counts from adding up across cases.
        TScriptedUserInterface fresh;
        project.SetUserInterface(&fresh);
        EXPECT_EQ(ValidateHtmlTemplate(project, Path(), true), c.Usable) << c.Text;
        EXPECT_EQ(fresh.Questions.size(), c.Usable ? 0u : 1u) << c.Text;
    }
}

// Templates the check lets through but the writer cannot fill: left as they are, with one warning.
TEST_F(TemplateCheck, TemplatesThatPassTheCheckButCannotBeFilled) {
    std::string utf16 = "\xFF\xFE";
    for (char c : kBegin + "\r\n" + kEnd + "\r\n") {
        utf16 += c;
        utf16 += '\0';
    }
    const std::pair<const char*, std::string> cases[] = {
        {"UTF-16", utf16},
        {"marker in other letter case", "<p>\r\n" + UpperAscii(kBegin) + "\r\n" + kEnd + "\r\n"},
        {"end before begin", kEnd + "\r\n<p>mitte</p>\r\n" + kBegin + "\r\n"},
    };
    for (const auto& [name, text] : cases) {
        TScriptedUserInterface fresh;
        project.SetUserInterface(&fresh);
        dir.Write("sitemap.html", text);
        EXPECT_TRUE(ValidateHtmlTemplate(project, Path(), true)) << name;
        EXPECT_TRUE(fresh.Questions.empty()) << name;
        EXPECT_FALSE(WriteHtmlPageList(fresh, Path(), SampleList(), ReadHtmlEncoding(Path()))) << name;
        EXPECT_EQ(ReadAll(Path()), text) << name;
        ASSERT_EQ(fresh.Questions.size(), 1u) << name;
        EXPECT_EQ(fresh.Questions[0].Buttons, TMsgDlgButtons{mbOK}) << name;
    }
}

// --------------------------------------------------------------------------------------------- example page

TEST_F(TemplateCheck, ExamplePageGolden) {
    // The golden file holds "@TEMPLATE@" where the path goes, since each temporary folder has a
    // different path. The example must be writable by its owner.
    const std::pair<const char*, const char*> cases[] = {
        {"https://www.beispiel.example/", "example-https.html"},
        {"http://www.beispiel.example/", "example-http.html"},
    };
    for (const auto& [url, golden] : cases) {
        TTempDir target;
        const std::string file = (target.Path() / "sitemap.html").string();
        project.SetDomainURL(url);
        CreateExampleHtmlSitemap(project, file);
        EXPECT_EQ(ReadAll(file), ReplaceAll(Fixture(golden), "@TEMPLATE@", file)) << url;
        EXPECT_EQ(Entries(target.Path()), std::vector<std::string>{"sitemap.html"});
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::owner_write);
    }
}

TEST(ExampleHtmlSitemapText, DomainTextLosesPlainHttpAndOneSlash) {
    // n counts from 1 here, while the next test indexes from 0.
    auto lineOf = [](const std::string& url, size_t n) { return SplitLines(ExampleHtmlSitemapText(url, "f"))[n - 1]; };
    EXPECT_EQ(lineOf("http://a.example//", 45), "<p>Übersicht der Seiten von a.example/</p>");
    EXPECT_EQ(lineOf("https://a.example", 45), "<p>Übersicht der Seiten von https://a.example</p>");
    EXPECT_EQ(lineOf("HTTP://a.example/", 45), "<p>Übersicht der Seiten von HTTP://a.example</p>");
    EXPECT_EQ(lineOf("", 35), "&lt;p&gt;Übersicht der Seiten von &lt;/p&gt;<br />");
    // The example has 56 lines whatever the domain.
    EXPECT_EQ(SplitLines(ExampleHtmlSitemapText("x", "f")).size(), 56u);
}

// Domain and file path are both escaped for HTML: "<", ">", "&" and '"' become entities, in the
// meta description, the instructions and the overview line.
TEST(ExampleHtmlSitemapText, UserInputIsEscapedForHtml) {
    const auto lines = SplitLines(ExampleHtmlSitemapText("http://a.example/?x=<b>&y=\"1\"", "/tmp/a<b>&\"c\"/sitemap.html"));
    EXPECT_EQ(lines[8], "  <meta name=\"description\" content=\"Beispiel Sitemap von "
                        "http://a.example/?x=&lt;b&gt;&amp;y=&quot;1&quot;. Erzeugt mit dem Tool von "
                        "https://www.veldrin.example/sitemap/\" />");
    EXPECT_EQ(lines[17], "<p>Erstellen Sie mit Ihrem HTML-Editor bitte die Datei "
                         "\"/tmp/a&lt;b&gt;&amp;&quot;c&quot;/sitemap.html\" als Vorlage. "
                         "Gestalten Sie die Seite im Design der Website.</p>");
    EXPECT_EQ(lines[44], "<p>Übersicht der Seiten von a.example/?x=&lt;b&gt;&amp;y=&quot;1&quot;</p>");
}

// An existing file makes creation raise "already exists" and keeps its content.
TEST_F(TemplateCheck, ExampleNeverOverwrites) {
    dir.Write("sitemap.html", "mein Text");
    try {
        CreateExampleHtmlSitemap(project, Path());
        ADD_FAILURE() << "no exception";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "\"" + Path() + "\" ist bereits vorhanden.");
    }
    EXPECT_EQ(ReadAll(Path()), "mein Text");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"sitemap.html"});

}

// A dangling link counts as a missing template, so the question is asked. After OK, creating the
// example refuses the link and raises, whether its target lies beside it or in a folder that does
// not exist. The link stays and nothing else appears.
TEST_F(TemplateCheck, ADanglingLinkIsAMissingTemplateWhoseExampleIsRefused) {
    VELDRIN_SKIP_ON_WINDOWS("symbolic links: wine cannot make them, and Windows only with a privilege");
    // The link's target is never created, wherever it points.
    for (const fs::path& target : {fs::path("gemeinsam.html"), dir.Path() / "draussen" / "authorized_keys"}) {
        SCOPED_TRACE(target);
        fs::remove(dir.Path() / "sitemap.html");
        fs::create_symlink(target, dir.Path() / "sitemap.html");
        TScriptedUserInterface fresh;
        fresh.Answer(mrOk);
        project.SetUserInterface(&fresh);
        try {
            ValidateHtmlTemplate(project, Path(), true);
            ADD_FAILURE() << "no exception";
        } catch (const Error& e) {
            EXPECT_THAT(std::string(e.what()), ::testing::StartsWith("Datei \"" + Path() + "\" kann nicht erstellt werden. "
                                                                     "Sie ist eine symbolische Verknüpfung, "));
        }
        ASSERT_EQ(fresh.Questions.size(), 1u);
        // The one question is the missing-template message, not one about links.
        EXPECT_NE(fresh.Questions[0].Text.find("\" für die <a href="), std::string::npos);   // "nicht gefunden"
        EXPECT_TRUE(fs::is_symlink(dir.Path() / "sitemap.html"));
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"sitemap.html"});
    }
}

// A missing folder is not created: the call raises and the temp folder stays empty.
TEST_F(TemplateCheck, ExampleInAMissingFolderRaisesAndLeavesNothing) {
    EXPECT_THROW(CreateExampleHtmlSitemap(project, (dir.Path() / "fehlt" / "sitemap.html").string()), Error);
    EXPECT_TRUE(Entries(dir.Path()).empty());
}

// The example template passes the check, is detected as UTF-8, and takes the list with its
// non-ASCII title kept as UTF-8.
TEST_F(TemplateCheck, ExampleThenRunFillsTheListInUtf8) {
    ui.Answer(mrOk);
    ASSERT_TRUE(ValidateHtmlTemplate(project, Path(), true));
    THtmlEncoding enc = ReadHtmlEncoding(Path());
    EXPECT_EQ(enc, THtmlEncoding::Utf8);
    ASSERT_TRUE(WriteHtmlPageList(ui, Path(), SampleList(), enc));
    const std::string page = ReadAll(Path());
    // The list follows the begin marker line directly, starting with the root link and its date.
    EXPECT_NE(page.find(kBegin + "\r\n<p>\r\n<a href=\"./\">Startseite</a> (12.11.2016)<br />\r\n"), std::string::npos);
    EXPECT_NE(page.find("Märkte, 5 € und Łódź"), std::string::npos);
    EXPECT_NE(page.find("</p>\r\n\r\n" + kEnd + "\r\n\r\n<p><br />Informationen"), std::string::npos);
    // The explanatory copies of the markers (written with &lt;) are left alone.
    EXPECT_EQ(page.substr(0, page.find(kBegin)),
              ExampleHtmlSitemapText(project.DomainURL(), Path()).substr(0, page.find(kBegin)));
}

} // namespace
} // namespace veldrin
