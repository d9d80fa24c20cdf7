// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/LeftOutReport.h"

#include "base/ProgramFolder.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace veldrin {
namespace {

using R = TLeftOutReason;

// Each row is file, url, reason key and detail, ending in "\r\n". A field is quoted only when it
// holds a comma, a quote, CR or LF, and quotes inside are doubled. A file below the folder is
// named relative to it, a file elsewhere in full, and bytes that are not UTF-8 become U+FFFD.
TEST(LeftOutCsv, QuotesOnlyWhatNeedsItAndNamesFilesBelowTheFolder) {
    struct TCase {
        std::string file, url, detail;
        std::string line;
    };
    const TCase cases[] = {
        {"/site/a.html", "https://x.example/a.html", "", "a.html,https://x.example/a.html,duplicate-url,"},
        {"/site/a,b.html", "u", "d", "\"a,b.html\",u,duplicate-url,d"},
        {"/site/sag \"ja\".html", "u", "", "\"sag \"\"ja\"\".html\",u,duplicate-url,"},
        {"/site/zwei\r\nzeilen.html", "u", "x\ny", "\"zwei\r\nzeilen.html\",u,duplicate-url,\"x\ny\""},
        {"/site/d/ä ö.html", "u", "d/keeper.html", "d/ä ö.html,u,duplicate-url,d/keeper.html"},
        {"/site/\xFF.html", "u", "", "\xEF\xBF\xBD.html,u,duplicate-url,"},   // not UTF-8: U+FFFD
        {"/elsewhere/a.html", "", "", "/elsewhere/a.html,,duplicate-url,"},  // not below the folder: in full
    };
    for (const TCase& c : cases)
        EXPECT_EQ(LeftOutCsv({{c.file, c.url, R::DuplicateUrl, c.detail}}, "/site/"),
                  "file,url,reason,detail\r\n" + c.line + "\r\n")
            << c.line;
    // An empty list still gives the header row.
    EXPECT_EQ(LeftOutCsv({}, "/site/"), "file,url,reason,detail\r\n");
    // The folder without its slash names the same files.
    EXPECT_EQ(LeftOutCsv({{"/site/a.html", "u", R::Missing, "404"}, {"/site/b.html", "v", R::Redirect, "w"}}, "/site"),
              "file,url,reason,detail\r\na.html,u,missing,404\r\nb.html,v,redirect,w\r\n");
}

// Counts appear in a fixed order of reasons, not in the order the files were added: Empty comes
// first and Unreachable last in both lists. Singular and plural forms follow each count, and 10019
// is written "10.019".
TEST(LeftOutSummary, CountsPerReasonInTheirOrderWithGermanWords) {
    EXPECT_EQ(LeftOutSummary({}), "");
    std::vector<TLeftOutFile> files;
    auto add = [&](R reason, int count) {
        for (int i = 0; i < count; ++i) files.push_back({"/s/f", "", reason, ""});
    };
    add(R::Unreachable, 1);
    add(R::RedirectPage, 10019);
    add(R::RobotsTxt, 159);
    add(R::Empty, 1);
    add(R::DuplicateUrl, 2);
    EXPECT_EQ(LeftOutSummary(files), "Nicht aufgenommen: 1 leere Datei, 10.019 Weiterleitungsseiten, "
                                     "159 durch robots.txt gesperrt, 2 doppelte URL, "
                                     "1 nicht geprüft (trotzdem aufgenommen)");
    // SymlinkOutside is added twice with other reasons in between, and the two are summed into one
    // count of 2.
    files.clear();
    add(R::Feed, 1);
    add(R::NoIndex, 2);
    add(R::Canonical, 1);
    add(R::SymlinkOutside, 1);
    add(R::Missing, 3);
    add(R::Redirect, 1);
    add(R::Empty, 2);
    add(R::RedirectPage, 1);
    add(R::SymlinkOutside, 1);
    EXPECT_EQ(LeftOutSummary(files), "Nicht aufgenommen: 2 leere Dateien, 1 Feed, 2 noindex-Seiten, "
                                     "1 Weiterleitungsseite, 1 mit anderer kanonischer URL, "
                                     "2 Verknüpfungen nach außen, 3 nicht vorhanden, 1 vom Server weitergeleitet");
}

// Faulty language versions are pages that are listed: a line of their own, not among the files left out.
TEST(HreflangSummary, CountsTheFaultyVersionsApartFromTheFilesLeftOut) {
    // Hreflang entries are counted per entry, not per file. File c has two HreflangOneWay entries,
    // giving the count 2, and only the Empty entry appears in LeftOutSummary.
    std::vector<TLeftOutFile> files = {{"/s/a", "", R::HreflangConflict, ""}, {"/s/b", "", R::Empty, ""},
                                       {"/s/c", "", R::HreflangOneWay, ""},   {"/s/c", "", R::HreflangOneWay, ""},
                                       {"/s/c", "", R::HreflangInvalid, ""},  {"/s/d", "", R::HreflangUnlisted, ""},
                                       {"/s/d", "", R::HreflangUnlisted, ""}, {"/s/d", "", R::HreflangInvalid, ""}};
    EXPECT_EQ(LeftOutSummary(files), "Nicht aufgenommen: 1 leere Datei");
    EXPECT_EQ(HreflangSummary(files), "Sprachversionen (hreflang): 2 Verweise ohne Rückverweis, "
                                      "2 Verweise auf nicht aufgenommene URLs, 1 Widerspruch, 2 ungültige Sprachcodes");
    EXPECT_EQ(HreflangSummary({{"/s/b", "", R::Empty, ""}}), "");
    EXPECT_EQ(LeftOutSummary({{"/s/a", "", R::HreflangConflict, ""}}), "");
    // No hreflang reason trips the strict gate.
    for (R reason : {R::HreflangOneWay, R::HreflangUnlisted, R::HreflangConflict, R::HreflangInvalid})
        EXPECT_FALSE(FailsStrictGate({{"/s/a", "", reason, ""}})) << ReasonKey(reason);
}

TEST(GermanCount, GroupsThousandsWithDots) {
    const std::pair<size_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1.000"}, {10019, "10.019"}, {123456, "123.456"}, {1234567, "1.234.567"}};
    // Dots go every three digits from the right, and numbers below 1000 have none.
    for (const auto& [count, text] : cases) EXPECT_EQ(GermanCount(count), text);
}

// One entry with Missing, Redirect, Canonical or RedirectPage is enough to trip the gate, even
// next to a harmless Empty; every other reason and an empty list pass.
TEST(FailsStrictGate, TripsOnAnswersOtherThan200AndOnPagesPointingElsewhere) {
    for (R reason : {R::Missing, R::Redirect, R::Canonical, R::RedirectPage})
        EXPECT_TRUE(FailsStrictGate({{"/s/a", "", R::Empty, ""}, {"/s/b", "", reason, ""}})) << ReasonKey(reason);
    for (R reason : {R::Empty, R::Feed, R::NoIndex, R::RobotsTxt, R::DuplicateUrl, R::SymlinkOutside, R::Unreachable})
        EXPECT_FALSE(FailsStrictGate({{"/s/a", "", reason, ""}})) << ReasonKey(reason);
    EXPECT_FALSE(FailsStrictGate({}));
}

// The program folder points at a temporary folder for each test, so the report is written there.
// Saved is read at construction, before SetUp changes the folder, and TearDown puts it back.
class OfferLeftOutReportTest : public ::testing::Test {
protected:
    void SetUp() override { SetProgramFolder(Dir.Folder()); }
    void TearDown() override { SetProgramFolder(Saved); }
    std::string Saved = ProgramFolder();
    test::TTempDir Dir;
    test::TScriptedUserInterface Ui;
    const std::vector<TLeftOutFile> Files{{"/site/a.html", "https://x.example/a.html", R::NoIndex, ""}};
};

// Answering yes: the list is written as nicht-aufgenommen.csv in the program folder with
// LeftOutCsv's text and mode 0600. One yes/no question joins the summary, the path and a prompt,
// and the file is then opened once.
TEST_F(OfferLeftOutReportTest, WritesThePrivateListAsksAndOpensItOnYes) {
    Ui.Answer(mrYes);
    const std::string path = OfferLeftOutReport(Ui, Files, "/site/");
    EXPECT_EQ(path, Dir.Folder() + "nicht-aufgenommen.csv");
    EXPECT_EQ(test::ReadAll(path), LeftOutCsv(Files, "/site/"));
#ifndef _WIN32  // a file's mode: Windows gives it the access list of its folder
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
    ASSERT_EQ(Ui.Questions.size(), 1u);
    EXPECT_EQ(Ui.Questions[0].Text, "Nicht aufgenommen: 1 noindex-Seite\r\nDie Liste der nicht aufgenommenen Dateien "
                                    "steht in \"" + path + "\".\r\nJetzt öffnen?");
    EXPECT_EQ(Ui.Questions[0].Buttons, mbYes | mbNo);
    ASSERT_EQ(Ui.Executions.size(), 1u);
    EXPECT_EQ(Ui.Executions[0].FileName, path);
}

TEST_F(OfferLeftOutReportTest, NoLeavesTheListUnopened) {
    // Answering no: the question is still asked once, but nothing is opened.
    Ui.Answer(mrNo);
    OfferLeftOutReport(Ui, Files, "/site/");
    EXPECT_EQ(Ui.Questions.size(), 1u);
    EXPECT_TRUE(Ui.Executions.empty());
}

} // namespace
} // namespace veldrin
