// SPDX-License-Identifier: GPL-3.0-or-later
// What runs remember of a site: which lastmod moves after a copy, a touch or an edit, a warm run that gives the
// cold run's outputs, the URLs that changed, a damaged memory, and the dates of a git history.
#include "base/Dates.h"
#include "generation/PageInspection.h"
#include "generation/memory/RememberedRows.h"
#include "generation/memory/UrlChanges.h"
#include "support/RunFixture.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fcntl.h>
#include <map>
#include <regex>
#include <sys/stat.h>

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using test::HtmlPage;
using test::ReadAll;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

#ifdef _WIN32
void Touch(const fs::path& path) { fs::last_write_time(path, fs::file_time_type::clock::now()); }
#else
void Touch(const fs::path& path) { ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0); }
#endif

// URL path below the project URL -> lastmod, from sitemap.xml.
std::map<std::string, std::string> Lastmods(const std::string& xml) {
    std::map<std::string, std::string> dates;
    static const std::regex entry("<loc>https://www\\.example\\.org/([^<]*)</loc>\\r\\n    <lastmod>([^<]*)</lastmod>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), entry); it != std::sregex_iterator(); ++it)
        dates[(*it)[1]] = (*it)[2];
    return dates;
}

std::vector<std::string> ChangeLines(const TUrlChanges& changes) {
    std::vector<std::string> lines;
    const char* words[] = {"added", "removed", "changed"};
    for (const TUrlChange& c : changes.List)
        lines.push_back(std::string(words[static_cast<int>(c.Kind)]) + " " + c.Url.substr(24));
    return lines;
}

class ChangeMemoryRun : public ::testing::Test {
protected:
    ChangeMemoryRun() {
        f.Project.FileInclude() = {"*.htm*", "*.pdf"};
        f.Project.SetGitDates(false);
        f.Project.SetStatePath((state.Path() / "site.prj.sqlite").string());
    }
    std::map<std::string, std::string> RunForDates() {
        f.Run();
        return Lastmods(f.ReadXml());
    }
    std::string Message() const { return f.Ui.Messages.back().Text; }

    test::TTempDir state;
    test::TRunFixture f;
};

// The memory keeps a file's date while its content is the one it remembers, whatever happened to the file date.
TEST_F(ChangeMemoryRun, OnlyAnEditMovesTheLastmod) {
    f.Page("a.html", HtmlPage("A"));
    f.Page("b.html", HtmlPage("B"));
    f.Page("c.pdf", "%PDF-1.4 c");
    const std::string today = TodayText();
    using TDates = std::map<std::string, std::string>;
    const TDates first{{"a.html", "2016-11-12"}, {"b.html", "2016-11-12"}, {"c.pdf", "2016-11-12"}};
    EXPECT_EQ(RunForDates(), first);
    EXPECT_THAT(Message(), Not(HasSubstr("Seit dem letzten Durchlauf")));   // nothing to compare with
    EXPECT_FALSE(f.Project.UrlChanges().Known);

    // A copy without its dates (cp -r): every file date is today, no content changed.
    const fs::path copy = state.Path() / "kopie";
    fs::copy(fs::path(f.Site()).parent_path(), copy, fs::copy_options::recursive);
    for (const auto& e : fs::recursive_directory_iterator(copy)) Touch(e.path());
    f.Project.SetLocalPath(copy.string());
    f.Project.SetLocalPath(f.Project.LocalPath());
    f.Run();
    EXPECT_EQ(Lastmods(ReadAll(copy / "sitemap.xml")), first);
    EXPECT_THAT(Message(), HasSubstr("\r\nSeit dem letzten Durchlauf: 0 URL neu, 0 geändert, 0 entfernt"));

    // Back in the first folder: a touch keeps the date; an edit takes the new file date; an edit that kept an
    // older file date than the remembered one (a copy of an old version) takes the run's date.
    f.Project.SetLocalPath(f.Site());
    Touch(f.Site() + "a.html");
    test::TTempDir::WriteFile(f.Site() + "b.html", HtmlPage("B, neu"));
    test::SetFileDay(f.Site() + "b.html", 2020, 5, 6);
    test::TTempDir::WriteFile(f.Site() + "c.pdf", "%PDF-1.4 c, alt");
    test::SetFileDay(f.Site() + "c.pdf", 2010, 1, 2);
    EXPECT_EQ(RunForDates(), (TDates{{"a.html", "2016-11-12"}, {"b.html", "2020-05-06"}, {"c.pdf", today}}));
    EXPECT_THAT(ChangeLines(f.Project.UrlChanges()), ElementsAre("changed b.html", "changed c.pdf"));

    // A new page, a page gone; the remembered dates of the others stay.
    fs::remove(f.Site() + "a.html");
    f.Page("d.html", HtmlPage("D"));
    EXPECT_EQ(RunForDates(), (TDates{{"b.html", "2020-05-06"}, {"c.pdf", today}, {"d.html", "2016-11-12"}}));
    EXPECT_THAT(ChangeLines(f.Project.UrlChanges()), ElementsAre("added d.html", "removed a.html"));
    EXPECT_THAT(Message(), HasSubstr("\r\nSeit dem letzten Durchlauf: 1 URL neu, 0 geändert, 1 entfernt"));
    EXPECT_EQ(UrlChangesCsv(f.Project.UrlChanges()),
              "url,change\r\nhttps://www.example.org/d.html,added\r\nhttps://www.example.org/a.html,removed\r\n");
}

// A URL that another file gives now is neither new nor removed; it changed when its content did.
TEST_F(ChangeMemoryRun, AUrlThatAnotherFileGivesNowIsNoNewUrl) {
    f.Page("a/index.html", HtmlPage("A"));
    f.Page("b/index.html", HtmlPage("B"));
    f.Page("c.html", HtmlPage("C"));
    RunForDates();
    fs::rename(f.Site() + "a/index.html", f.Site() + "a/index.htm");
    fs::remove(f.Site() + "b/index.html");
    f.Page("b/index.htm", HtmlPage("B, neu"));
    test::TTempDir::WriteFile(f.Site() + "c.html", HtmlPage("C, neu"));
    RunForDates();
    EXPECT_THAT(ChangeLines(f.Project.UrlChanges()), ElementsAre("changed c.html", "changed b/"));   // walk order: files first
}

// A page of every kind, with the page list: the run that takes every file from the memory writes what the run
// that read them all wrote, and both write what a run without a memory writes.
TEST_F(ChangeMemoryRun, AWarmRunWritesTheOutputsOfAColdRun) {
    f.Project.SetCreateHTML(true);
    f.Project.SetDateInHTML(true);
    f.Project.SetDateInHtmlUseMeta(true);
    f.Project.FileInclude() = {"*.htm*", "*.pdf", "rss.xml"};
    f.Page("index.html", HtmlPage("Start &amp; Ziel", "<meta name=\"date\" content=\"2019-02-03\">"));
    f.Page("latin1.html", "<html><head><meta charset=\"iso-8859-1\"><title>M\xfc" "ller</title></head></html>");
    f.Page("leise.html", HtmlPage("Leise", "<meta name=\"robots\" content=\"noindex\">"));
    f.Page("weiter.html", HtmlPage("Weiter", "<meta http-equiv=\"refresh\" content=\"0; url=/index.html\">"));
    f.Page("kopie.html", HtmlPage("Kopie", "<link rel=\"canonical\" href=\"https://www.example.org/\">"));
    f.Page("feed/index.html", "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel/></rss>");
    f.Page("ohne-titel.html", "<p>kein Kopf</p>");
    f.Page("leer.html", "");
    f.Page("doc.pdf", "%PDF-1.4");
    f.Page("rss.xml", "<rss/>");
    f.Page("sitemap.html", "<html><head><title>Liste</title></head>\r\n<!-- www.veldrin.example/sitemap/ begin -->"
                           "\r\n<!-- www.veldrin.example/sitemap/ end -->\r\n</html>\r\n");
    const std::string statePath = f.Project.StatePath();

    f.Project.SetStatePath("");
    f.Run();
    const std::string plainXml = f.ReadXml();
    f.Project.SetStatePath(statePath);
    f.Run();   // cold: a new memory
    const std::string coldXml = f.ReadXml(), coldHtml = ReadAll(f.HtmlFile());
    f.Run();   // warm
    EXPECT_EQ(f.ReadXml(), coldXml);
    EXPECT_EQ(ReadAll(f.HtmlFile()), coldHtml);
    EXPECT_EQ(coldXml, plainXml);
    EXPECT_THAT(Message(), HasSubstr("Seit dem letzten Durchlauf: 0 URL neu, 0 geändert, 0 entfernt"));
}

// A state file that is no memory of this program is set aside, and the run goes on as a first run.
TEST_F(ChangeMemoryRun, ADamagedMemoryIsSetAsideAndTheRunGoesOn) {
    f.Page("a.html", HtmlPage("A"));
    test::TTempDir::WriteFile(f.Project.StatePath(), std::string(4096, '\x5a'));
    EXPECT_EQ(RunForDates(), (std::map<std::string, std::string>{{"a.html", "2016-11-12"}}));
    EXPECT_FALSE(f.Project.UrlChanges().Known);
    EXPECT_THAT(Message(), HasSubstr(f.Project.StatePath()));
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(state.Path())) files += e.is_regular_file() ? 1 : 0;
    EXPECT_GE(files, 2u);   // the new memory and the one set aside
    f.Run();
    EXPECT_TRUE(f.Project.UrlChanges().Known);
}

// In a git work tree a committed, unmodified file takes the date of its last commit, above the memory; an edited
// or untracked one does not, and neither does any when the project turns git dates off.
TEST_F(ChangeMemoryRun, ACommittedFileTakesTheDateOfItsLastCommit) {
    if (std::system("git --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "git fehlt";
    f.Page("alt.html", HtmlPage("Alt"));
    f.Page("neu.html", HtmlPage("Neu"));
    const std::string git = "git -c user.name=T -c user.email=t@example.org ";
    const std::string at = "GIT_AUTHOR_DATE='2014-03-04T12:00:00' GIT_COMMITTER_DATE='2014-03-04T12:00:00' ";
    const std::string later = "GIT_AUTHOR_DATE='2015-06-07T12:00:00' GIT_COMMITTER_DATE='2015-06-07T12:00:00' ";
    ASSERT_EQ(std::system(("cd '" + f.Site() + "' && git init -q && " + at + git + "add alt.html neu.html && " + at + git +
                           "commit -qm eins && " + later + git + "commit -q --allow-empty -m leer")
                              .c_str()),
              0);
    f.Page("neu.html", HtmlPage("Neu, nicht eingecheckt"));
    f.Page("frei.html", HtmlPage("Frei"));
    f.Project.SetGitDates(true);
    EXPECT_EQ(RunForDates(), (std::map<std::string, std::string>{
                         {"alt.html", "2014-03-04"}, {"frei.html", "2016-11-12"}, {"neu.html", "2016-11-12"}}));
    f.Project.SetGitDates(false);
    EXPECT_EQ(RunForDates()["alt.html"], "2014-03-04");   // the memory keeps what git said while the content stays
    f.Project.SetStatePath("");
    EXPECT_EQ(RunForDates()["alt.html"], "2016-11-12");
}

// A state file that cannot be used at all (here a folder in its place) leaves a run without a memory, which says so.
TEST_F(ChangeMemoryRun, AMemoryThatCannotBeUsedLeavesARunWithoutOne) {
    f.Page("a.html", HtmlPage("A"));
    fs::create_directory(f.Project.StatePath());
    EXPECT_EQ(RunForDates(), (std::map<std::string, std::string>{{"a.html", "2016-11-12"}}));
    EXPECT_THAT(Message(), HasSubstr("\r\nOhne Änderungsgedächtnis: "));
    EXPECT_THAT(Message(), HasSubstr(f.Project.StatePath()));
    EXPECT_FALSE(f.Project.UrlChanges().Known);
    EXPECT_TRUE(fs::is_directory(f.Project.StatePath()));
}

// The inspection takes a file whose stamp is unchanged from the memory without reading it, and reads one whose
// stamp differs.
TEST(ChangeMemoryInspection, AnUnchangedStampIsNotReadAgain) {
    test::TTempDir site;
    const std::string page = site.Write("a.html", HtmlPage("Gelesen")).string();
    const TPageInfo read = GetPageInfo(page, false, kPageReadChunkSize);
    TRememberedRows rows;
    TRememberedRows::TTexts texts;
    texts[TRememberedRows::kPath] = "a.html";
    texts[TRememberedRows::kTitle] = "Gemerkt";
    rows.Add(texts, read.Stamp, 42, false, false, false);
    TPageInfo info = GetPageInfo(page, false, kPageReadChunkSize, {true, &rows, 0, nullptr});
    EXPECT_TRUE(info.Remembered);
    EXPECT_EQ(info.Title, "Gemerkt");
    EXPECT_FALSE(info.IsIndex);
    EXPECT_EQ(info.Fingerprint, 42u);
    // The walk's stamp alone decides, without opening the file: a file gone since the walk is not missed.
    TFileStamp walked = read.Stamp;
    EXPECT_EQ(GetPageInfo(site.Folder() + "weg.html", false, kPageReadChunkSize, {true, &rows, 0, &walked}).Title,
              "Gemerkt");
    TRememberedRows changed;
    TFileStamp other = read.Stamp;
    other.ChangedNs += 1;
    changed.Add(texts, other, 42, false, false, false);
    info = GetPageInfo(page, false, kPageReadChunkSize, {true, &changed, 0, nullptr});
    EXPECT_FALSE(info.Remembered);
    EXPECT_EQ(info.Title, "Gelesen");
    EXPECT_TRUE(info.HasFingerprint);
    EXPECT_NE(info.Fingerprint, 42u);
    // The fingerprint is of the whole file, also past the head and past the first piece read.
    const std::string longer = HtmlPage("Gelesen") + std::string(3 * kPageReadChunkSize, 'x');
    test::TTempDir::WriteFile(page, longer);
    const uint64_t whole = GetPageInfo(page, false, kPageReadChunkSize, {true}).Fingerprint;
    test::TTempDir::WriteFile(page, longer + "y");
    EXPECT_NE(GetPageInfo(page, false, kPageReadChunkSize, {true}).Fingerprint, whole);
}

// Rows keep every text whole however many there are (they fill several blocks) and give each file back.
TEST(RememberedRows, GiveBackEveryRowAsAdded) {
    TRememberedRows rows;
    for (int i = 0; i < 20000; ++i) {
        const std::string path = "teil/seite-" + std::to_string(i) + ".html", title(i % 300, 't');
        const std::string url = "https://example.org/" + path;
        const std::string alternates = AlternatesText({{"de", url}, {"x-default", ""}});
        TRememberedRows::TTexts texts{path, title, i % 2 ? "" : "https://example.org/", "2019-01-02", "2020-03-04",
                                      url, alternates};
        rows.Add(texts, {i, i * 2, -i, static_cast<uint64_t>(i) << 40}, ~static_cast<uint64_t>(i), i % 2, i % 3 == 0,
                 i % 5 == 0);
    }
    for (int i : {0, 1, 299, 4096, 19999}) {
        const std::string path = "teil/seite-" + std::to_string(i) + ".html";
        const TRememberedFile file = rows.File(static_cast<size_t>(i));
        EXPECT_EQ(rows.Path(static_cast<size_t>(i)), path);
        EXPECT_EQ(file.Facts.Title, std::string(i % 300, 't'));
        EXPECT_EQ(file.Facts.IsIndex, i % 2 == 1);
        EXPECT_EQ(file.Facts.IsFeed, i % 3 == 0);
        EXPECT_EQ(file.Facts.IsRedirectPage, i % 5 == 0);
        EXPECT_EQ(file.Facts.CanonicalHref, i % 2 ? "" : "https://example.org/");
        EXPECT_EQ(file.Facts.Alternates,
                  (std::vector<THreflangLink>{{"de", "https://example.org/" + path}, {"x-default", ""}}));
        EXPECT_EQ(file.Lastmod, "2020-03-04");
        EXPECT_EQ(file.Url, "https://example.org/" + path);
        EXPECT_EQ(file.Stamp, (TFileStamp{i, i * 2, -i, static_cast<uint64_t>(i) << 40}));
        EXPECT_EQ(file.Fingerprint, ~static_cast<uint64_t>(i));
    }
    EXPECT_TRUE(AlternatesOf("3:de").empty());   // a text cut short gives no versions
}

} // namespace
} // namespace veldrin
