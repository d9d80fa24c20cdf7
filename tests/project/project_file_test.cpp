// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Constants.h"
#include "base/Error.h"
#include "base/OsVersion.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "project/SitemapProject.h"
#include "support/Platform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <filesystem>
#include <sys/stat.h>
#include <functional>
#include <memory>
#include <regex>
#include <set>

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using TLines = std::vector<std::string>;
using test::ReadAll;
using test::TTempDir;

// Fixture files are read from the "project" subfolder of the folder named by the VELDRIN_FIXTURES
// macro.
const std::string kFixtures = std::string(VELDRIN_FIXTURES) + "/project/";

// Builds the exact bytes expected for a project after ResetToDefault. Only the version and OS
// lines are filled in at run time, from ExeVersion and OsVersionText. Everything else is fixed,
// including the two-space indentation and the self-closed empty elements.
std::string NewProjectText() {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<project>
  <applinfo>
    <name>Veldrin</name>
    <version>)" + ExeVersion() + R"(</version>
    <vendor>Veldrin-Projekt</vendor>
    <os>)" + OsVersionText() + R"(</os>
    <info>https://www.veldrin.example/sitemap/</info>
  </applinfo>
  <name>unbenannt</name>
  <localpath />
  <url />
  <options>
    <indexfile />
    <checkurl>False</checkurl>
    <createxml>True</createxml>
    <createhtml>False</createhtml>
    <dateinhtml>False</dateinhtml>
    <dateinhtmlusemeta>False</dateinhtmlusemeta>
    <priority />
    <changefreq />
  </options>
  <statistic>
    <lasturlcount>0</lasturlcount>
  </statistic>
  <filter>
    <excludeempty>True</excludeempty>
    <excludenoindex>True</excludenoindex>
    <file>
      <include>*.htm*</include>
      <include>*.sht*</include>
      <include>*.php*</include>
      <include>*.xml</include>
      <include>*.pdf</include>
      <include>rss.xml</include>
      <include>beispielverzeichnis\mit-aufnehmen.txt</include>
      <exclude>*_vti_*</exclude>
      <exclude>* - Kopie*</exclude>
      <exclude>*Kopie von*</exclude>
      <exclude>robots.txt</exclude>
      <exclude>sitemap.xml</exclude>
      <exclude>beispielverzeichnis\ignorieren.html</exclude>
    </file>
  </filter>
  <fileattr />
  <notes>
    <line>(Hier können Sie beliebige Notizen zum Projekt hinterlegen)</line>
  </notes>
</project>
)";
}

// A complete project file; the tolerance cases below change one piece of it.
const std::string kBase = R"(<?xml version="1.0" encoding="UTF-8"?>
<project>
  <applinfo><name>Veldrin</name></applinfo>
  <name>Web</name>
  <localpath>/srv/web/</localpath>
  <url>https://example.org/</url>
  <options>
    <indexfile>index.*</indexfile>
    <checkurl>False</checkurl>
    <createxml>True</createxml>
    <createhtml>False</createhtml>
    <dateinhtml>True</dateinhtml>
    <dateinhtmlusemeta>True</dateinhtmlusemeta>
    <priority>0.5</priority>
    <changefreq>weekly</changefreq>
  </options>
  <statistic>
    <lasturlcount>17</lasturlcount>
  </statistic>
  <filter>
    <excludeempty>True</excludeempty>
    <excludenoindex>False</excludenoindex>
    <file>
      <include>*.htm*</include>
      <exclude>*_vti_*</exclude>
    </file>
  </filter>
  <fileattr>
    <file>
      <path>index.html</path>
      <priority>1.0</priority>
    </file>
  </fileattr>
  <notes>
    <line>Notiz</line>
  </notes>
</project>
)";

// Returns kBase with every occurrence of from replaced by to. The EXPECT_NE flags a from text that
// does not occur; otherwise kBase would stay unchanged and the case might pass without testing
// anything.
std::string Replaced(const std::string& from, const std::string& to) {
    EXPECT_NE(kBase.find(from), std::string::npos) << from;
    return ReplaceAll(kBase, from, to);
}

// Each test gets its own TTempDir, which the helpers below write into, load from and list.
class ProjectFile : public ::testing::Test {
protected:
    // The default name means that successive writes in one test replace the same file, so no
    // earlier case's file lingers under another name.
    std::string Write(const std::string& text, const std::string& name = "test.prj.xml") {
        return dir.Write(name, text).string();
    }
    // Loads into a fresh project, as the main window does.
    std::unique_ptr<TSitemapProject> Load(const std::string& text) {
        // A new project object is made for each load, so nothing left over from an earlier load
        // can hide a value the file failed to set.
        auto p = std::make_unique<TSitemapProject>();
        p->LoadFromFile(Write(text));
        return p;
    }
    // Returns the message of the Error that the load raised, or "(no error)" when the load
    // succeeded. A missing error therefore shows up as a string mismatch. Only Error is caught;
    // any other exception reaches gtest.
    std::string LoadError(const std::string& text) {
        TSitemapProject p;
        try {
            p.LoadFromFile(Write(text));
        } catch (const Error& e) {
            return e.what();
        }
        return "(no error)";
    }
    // Lists only the top level of the temp folder, so stray backup or temporary files show up as
    // extra names.
    std::set<std::string> FolderEntries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Path())) names.insert(entry.path().filename().string());
        return names;
    }
    TTempDir dir;
};

TEST_F(ProjectFile, NewProjectIsWrittenExactly) {
    TSitemapProject p;
    // ResetToDefault fills in the new-project values that NewProjectText expects: the name
    // "unbenannt", the default include and exclude masks, and the single notes line.
    p.ResetToDefault();
    std::string file = (dir.Path() / "unbenannt.prj.xml").string();
    p.SaveToFile(file);
    EXPECT_EQ(ReadAll(file), NewProjectText());
    // The first save of a file must leave exactly one name in the folder.
    EXPECT_EQ(FolderEntries(), std::set<std::string>{"unbenannt.prj.xml"});  // no backup, no temporary file
}

TEST_F(ProjectFile, SaveThenLoadKeepsEverything) {
    TSitemapProject p;
    // The name contains &, <, >, double and single quotes, so the round trip covers the escaping
    // of element text.
    p.SetName("A & B <\"Verein\"> 'x'");
    // The path is set without a trailing slash, and the reloaded project holds
    // "/srv/Vereinsseite/". The reader keeps stored paths as they are (see the tolerance cases),
    // so the slash is added when setting or saving, not when loading.
    p.SetLocalPath("/srv/Vereinsseite");
    p.SetDomainURL("https://verein.example/?a=1&b=2");
    p.SetCheckURL(true);
    p.SetServerDefaultFilename("index.*");
    p.SetDefaultPriority("0.7");
    p.SetDefaultChangefreq("monthly");
    p.SetCreateXML(false);
    p.SetCreateHTML(true);
    p.SetDateInHTML(true);
    p.SetDateInHtmlUseMeta(true);
    p.SetExcludeEmptyFiles(false);
    p.SetExcludeNoIndexFiles(false);
    // The mask with leading and trailing spaces must come back unchanged, so neither writing nor
    // reading trims mask text.
    p.FileInclude() = {"*.htm*", "ordner\\*.php", "  leer  "};
    p.FileExclude() = {"*_vti_*", "<&>"};
    p.FileOptions().Add("index.html", "1.0", "daily", "2024-02-29", "Start & Ziel");
    p.FileOptions().Add("Über uns\\Chronik.htm", "", "", "", "");
    // This entry differs from the first only in letter case. It is written and read back as a
    // third entry, since duplicates are kept.
    p.FileOptions().Add("INDEX.html", "", "never", "", "  Titel mit Leerzeichen ");
    // The notes include an empty line, a whitespace-only line, and the text sequences "]]>" and
    // "<!--". All of them must survive as plain line text.
    p.Notes() = {"Erste Zeile", "", "   ", "  eingerückt ", "Ende ]]> <!-- kein Kommentar -->"};
    p.SetLastUrlCount(123);
    std::string file = (dir.Path() / "verein.prj.xml").string();
    p.SaveToFile(file);

    auto q = std::make_unique<TSitemapProject>();
    q->LoadFromFile(file);
    EXPECT_EQ(q->Name(), p.Name());
    EXPECT_EQ(q->LocalPath(), "/srv/Vereinsseite/");
    EXPECT_EQ(q->DomainURL(), p.DomainURL());
    EXPECT_TRUE(q->CheckURL());
    EXPECT_EQ(q->ServerDefaultFilename(), "index.*");
    EXPECT_EQ(q->DefaultPriority(), "0.7");
    EXPECT_EQ(q->DefaultChangefreq(), "monthly");
    // The loaded defaults also show up in DefaultOption, so fallback lookups in the loaded project
    // see them.
    EXPECT_EQ(q->FileOptions().DefaultOption().Priority, "0.7");
    EXPECT_EQ(q->FileOptions().DefaultOption().Changefreq, "monthly");
    EXPECT_FALSE(q->CreateXML());
    EXPECT_TRUE(q->CreateHTML());
    EXPECT_TRUE(q->DateInHTML());
    EXPECT_TRUE(q->DateInHtmlUseMeta());
    EXPECT_FALSE(q->ExcludeEmptyFiles());
    EXPECT_FALSE(q->ExcludeNoIndexFiles());
    EXPECT_EQ(q->FileInclude(), p.FileInclude());
    EXPECT_EQ(q->FileExclude(), p.FileExclude());
    EXPECT_EQ(q->Notes(), p.Notes());
    EXPECT_EQ(q->LastUrlCount(), 123);
    ASSERT_EQ(q->FileOptions().Count(), 3);
    // Entries are compared by index because a lookup by name would return entry 0 for the
    // case-variant duplicate "INDEX.html".
    for (int i = 0; i < 3; ++i) {
        const TFileOption& a = p.FileOptions().Get(i);
        const TFileOption& b = q->FileOptions().Get(i);
        EXPECT_EQ(b.FileName, a.FileName);
        EXPECT_EQ(b.Priority, a.Priority);
        EXPECT_EQ(b.Changefreq, a.Changefreq);
        EXPECT_EQ(b.Lastmod, a.Lastmod);
        EXPECT_EQ(b.PageTitle, a.PageTitle);
    }
    // Saving the loaded project again gives the same file.
    std::string copy = (dir.Path() / "kopie.prj.xml").string();
    q->SaveToFile(copy);
    // Writing the loaded project gives the same bytes as the original file, so reading keeps
    // everything the writer puts out.
    EXPECT_EQ(ReadAll(copy), ReadAll(file));
}

// The option is written only when set: a project without it is written as before, one with it reads back and
// is written again to the same bytes.
TEST_F(ProjectFile, CleanUrlsAreStoredOnlyWhenSet) {
    TSitemapProject p;
    p.ResetToDefault();
    p.SetCleanUrls(true);
    const std::string file = (dir.Path() / "sauber.prj.xml").string();
    p.SaveToFile(file);
    // The only difference from a new project is one cleanurls line placed right after changefreq
    // inside options.
    EXPECT_EQ(ReadAll(file), ReplaceAll(NewProjectText(), "    <changefreq />\n",
                                        "    <changefreq />\n    <cleanurls>True</cleanurls>\n"));
    TSitemapProject q;
    q.LoadFromFile(file);
    EXPECT_TRUE(q.CleanUrls());
    const std::string copy = (dir.Path() / "kopie.prj.xml").string();
    q.SaveToFile(copy);
    EXPECT_EQ(ReadAll(copy), ReadAll(file));

    q.SetCleanUrls(false);
    q.SaveToFile(copy);
    // Once cleanurls is switched off, the element is left out again and the file equals a new
    // project byte for byte.
    EXPECT_EQ(ReadAll(copy), NewProjectText());
    q.SetCleanUrls(true);
    // CleanUrls is set to true first so that the check shows ResetToDefault switching it back to
    // false.
    q.ResetToDefault();   // a new project's default
    EXPECT_FALSE(q.CleanUrls());
}

// The change-memory options are written only where they differ from their default; each reads back and is written
// again to the same bytes, and a project that leaves them all as they are is written as before.
TEST_F(ProjectFile, ChangeOptionsAreStoredOnlyWhereTheyDifferFromTheDefault) {
    // Each case pairs a setter that moves one option away from its default with the exact element
    // line that must appear and a check run on the reloaded project.
    struct TCase {
        const char* Name;
        std::function<void(TSitemapProject&)> Set;
        const char* Element;
        std::function<bool(const TSitemapProject&)> ReadBack;
    };
    // In the endpoint case the "&" must be written as &amp; and read back as a plain "&".
    const std::vector<TCase> cases = {
        {"git dates off", [](TSitemapProject& p) { p.SetGitDates(false); }, "<gitdates>False</gitdates>",
         [](const TSitemapProject& p) { return !p.GitDates(); }},
        {"IndexNow on", [](TSitemapProject& p) { p.SetIndexNow(true); }, "<indexnow>True</indexnow>",
         [](const TSitemapProject& p) { return p.IndexNow(); }},
        {"IndexNow key", [](TSitemapProject& p) { p.SetIndexNowKey("0123456789abcdef0123456789abcdef"); },
         "<indexnowkey>0123456789abcdef0123456789abcdef</indexnowkey>",
         [](const TSitemapProject& p) { return p.IndexNowKey() == "0123456789abcdef0123456789abcdef"; }},
        {"IndexNow endpoint", [](TSitemapProject& p) { p.SetIndexNowEndpoint("http://127.0.0.1:8/in?x=1&y=2"); },
         "<indexnowendpoint>http://127.0.0.1:8/in?x=1&amp;y=2</indexnowendpoint>",
         [](const TSitemapProject& p) { return p.IndexNowEndpoint() == "http://127.0.0.1:8/in?x=1&y=2"; }},
        {"robots.txt line", [](TSitemapProject& p) { p.SetRobotsTxtSitemapLine(true); }, "<robotstxt>True</robotstxt>",
         [](const TSitemapProject& p) { return p.RobotsTxtSitemapLine(); }},
    };
    const std::string file = (dir.Path() / "gedaechtnis.prj.xml").string();
    const std::string copy = (dir.Path() / "kopie.prj.xml").string();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSitemapProject p;
        p.ResetToDefault();
        c.Set(p);
        p.SaveToFile(file);
        // Every case changes exactly one option, and its element must appear right after
        // changefreq. The relative order of these elements is not checked here.
        EXPECT_EQ(ReadAll(file), ReplaceAll(NewProjectText(), "    <changefreq />\n",
                                            std::string("    <changefreq />\n    ") + c.Element + "\n"));
        TSitemapProject q;
        q.LoadFromFile(file);
        EXPECT_TRUE(c.ReadBack(q));
        q.SaveToFile(copy);
        EXPECT_EQ(ReadAll(copy), ReadAll(file));
    }
    // The defaults are checked directly: git dates on, IndexNow off, robots.txt line off. A
    // project that keeps them must be written exactly like a new one.
    TSitemapProject fresh;
    fresh.ResetToDefault();
    EXPECT_TRUE(fresh.GitDates());
    EXPECT_FALSE(fresh.IndexNow());
    EXPECT_FALSE(fresh.RobotsTxtSitemapLine());
    fresh.SaveToFile(file);
    EXPECT_EQ(ReadAll(file), NewProjectText());
}

TEST_F(ProjectFile, EntryWithOnlyAPathHoldsOnlyThePathElement) {
    TSitemapProject p;
    // The empty priority, changefreq, date and title must produce no elements, leaving only path
    // inside file.
    p.FileOptions().Add("nur\\pfad.htm", "", "", "", "");
    std::string file = (dir.Path() / "p.prj.xml").string();
    p.SaveToFile(file);
    const std::string expected =
        "  <fileattr>\n    <file>\n      <path>nur\\pfad.htm</path>\n    </file>\n  </fileattr>\n";
    EXPECT_NE(ReadAll(file).find(expected), std::string::npos);
}

TEST_F(ProjectFile, ClearKeepsTheLastCountForTheNextSave) {
    TSitemapProject p;
    // Clear keeps the last URL count, so the following save still writes 99.
    p.SetLastUrlCount(99);
    p.Clear();
    std::string file = (dir.Path() / "p.prj.xml").string();
    p.SaveToFile(file);
    EXPECT_NE(ReadAll(file).find("<lasturlcount>99</lasturlcount>"), std::string::npos);
}

// The backup keeps only one generation. The first save makes no backup, and each later save moves
// the file it is about to replace into ".bak".
TEST_F(ProjectFile, BackupHoldsThePreviousVersion) {
    std::string file = (dir.Path() / "web.prj.xml").string();
    std::string backup = (dir.Path() / "web.prj.bak").string();
    TSitemapProject p;
    p.SetName("eins");
    p.SaveToFile(file);
    EXPECT_FALSE(fs::exists(backup));
    std::string first = ReadAll(file);

    p.SetName("zwei");
    p.SaveToFile(file);
    EXPECT_EQ(ReadAll(backup), first);
    std::string second = ReadAll(file);
    EXPECT_NE(second, first);

    p.SetName("drei");
    p.SaveToFile(file);
    EXPECT_EQ(ReadAll(backup), second);
    EXPECT_EQ(FolderEntries(), (std::set<std::string>{"web.prj.xml", "web.prj.bak"}));
}

TEST_F(ProjectFile, BackupNameReplacesTheLastExtension) {
    // A name without an extension gets ".bak" appended. For "web.prj.xml", only ".xml" is
    // replaced, which gives "web.prj.bak".
    std::string file = (dir.Path() / "ohne").string();
    TSitemapProject p;
    p.SaveToFile(file);
    p.SaveToFile(file);
    EXPECT_EQ(FolderEntries(), (std::set<std::string>{"ohne", "ohne.bak"}));
}

TEST_F(ProjectFile, FailedBackupDoesNotStopTheSave) {
    std::string file = (dir.Path() / "web.prj.xml").string();
    // A directory occupies the backup name, so the backup step cannot succeed. The save must still
    // go on and write the new name.
    fs::create_directory(dir.Path() / "web.prj.bak");
    TSitemapProject p;
    p.SaveToFile(file);
    p.SetName("neu");
    EXPECT_NO_THROW(p.SaveToFile(file));
    EXPECT_NE(ReadAll(file).find("<name>neu</name>"), std::string::npos);
}

TEST_F(ProjectFile, WriteFailurePropagates) {
    TSitemapProject p;
    // The parent folder does not exist, so the file cannot be created. The test expects an Error,
    // and the folder must not be created as a side effect.
    std::string file = (dir.Path() / "fehlt" / "web.prj.xml").string();
    try {
        p.SaveToFile(file);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("kann nicht erstellt werden"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(dir.Path() / "fehlt"));
}

TEST_F(ProjectFile, SaveIsForTheUserAloneAndLeavesNoTemporaryFile) {
    VELDRIN_SKIP_ON_WINDOWS("files take their access rights from the folder there, not file modes");
    const fs::perms own = fs::perms::owner_read | fs::perms::owner_write;
    std::string file = (dir.Path() / "web.prj.xml").string();
    std::string backup = (dir.Path() / "web.prj.bak").string();
    // Under umask 022 a plain create would give 0644. The file must still end up as 0600, owner
    // read and write only. The old umask is put back after the last save.
    const mode_t saved = ::umask(022);
    TSitemapProject p;
    p.SaveToFile(file);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, own);
    // A file others could read is narrowed, and so is its backup.
    fs::permissions(file, own | fs::perms::others_read);
    p.SetName("zwei");
    p.SaveToFile(file);
    ::umask(saved);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, own);
    EXPECT_EQ(fs::status(backup).permissions() & fs::perms::all, own);
    EXPECT_EQ(FolderEntries(), (std::set<std::string>{"web.prj.xml", "web.prj.bak"}));
}

TEST_F(ProjectFile, ReadsAFileWithByteOrderMarkAndCrLf) {
    TSitemapProject p;
    // The fixture has a byte order mark and CRLF line ends. The values come through without a
    // stray "\r", and the name comes back as written.
    p.LoadFromFile(kFixtures + "windows-bom-crlf.prj.xml");
    EXPECT_EQ(p.Name(), "Vereinsseite");
    EXPECT_EQ(p.LocalPath(), "D:\\Web\\Verein\\");
    EXPECT_TRUE(p.CheckURL());
    EXPECT_TRUE(p.CreateHTML());
    EXPECT_EQ(p.DefaultPriority(), "0.5");
    EXPECT_EQ(p.DefaultChangefreq(), "");
    EXPECT_EQ(p.LastUrlCount(), 212);
    EXPECT_EQ(p.FileInclude(), (TLines{"*.htm*", "*.pdf"}));
    EXPECT_EQ(p.FileExclude(), (TLines{"*_vti_*"}));
    ASSERT_EQ(p.FileOptions().Count(), 2);
    const TFileOption& second = p.FileOptions().Get(1);
    EXPECT_EQ(second.FileName, "Über uns\\Geschichte.html");
    EXPECT_EQ(second.Priority, "");
    EXPECT_EQ(second.Changefreq, "");
    EXPECT_EQ(second.Lastmod, "2009-03-01");
    EXPECT_EQ(second.PageTitle, "Geschichte & Chronik");
    // An empty note line in the middle is kept as an empty string between the other two.
    EXPECT_EQ(p.Notes(), (TLines{"Zeile eins", "", "Zeile drei"}));
}

TEST_F(ProjectFile, ReadsTheOlderFilterFormats) {
    TSitemapProject p;
    p.LoadFromFile(kFixtures + "old-format.prj.xml");
    EXPECT_EQ(p.Name(), "Altprojekt");
    EXPECT_EQ(p.LocalPath(), "/srv/alt");  // read as stored, nothing appended
    EXPECT_FALSE(p.CheckURL());
    EXPECT_TRUE(p.CreateXML());
    EXPECT_FALSE(p.DateInHTML());
    EXPECT_FALSE(p.DateInHtmlUseMeta());
    EXPECT_EQ(p.LastUrlCount(), 0);
    // Without excludeempty: fixed flags (excludenoindex is not read) and the two old masks first.
    EXPECT_FALSE(p.ExcludeEmptyFiles());
    EXPECT_TRUE(p.ExcludeNoIndexFiles());
    EXPECT_EQ(p.FileInclude(), (TLines{"*.htm", "*.php", "*.pdf"}));
    // The two old masks come first, then the file's own masks. "*_vti_*" appears twice because
    // duplicates are not removed.
    EXPECT_EQ(p.FileExclude(), (TLines{"*_vti_*", "* - Kopie*", "*_vti_*", "intern\\*"}));
    EXPECT_EQ(p.FileOptions().Count(), 0);
    EXPECT_TRUE(p.Notes().empty());
}

// One tolerance case: a text replacement applied to kBase, and a check that must hold after
// loading the result without any Error.
struct TToleranceCase {
    const char* title;
    std::string from, to;
    std::function<void(const TSitemapProject&)> check;
};

TEST_F(ProjectFile, ReaderTolerances) {
    // Among the cases: "-1" reads as true; 4294967296, which does not fit in 32 bits, reads as 0
    // rather than wrapping; a mis-spelled "Name" element is simply not found; and the root
    // element's name is never checked.
    const TToleranceCase cases[] = {
        {"no dateinhtml reads false", "<dateinhtml>True</dateinhtml>", "",
         [](const TSitemapProject& p) { EXPECT_FALSE(p.DateInHTML()); }},
        {"cleanurls as a number", "</options>", "<cleanurls>-1</cleanurls></options>",
         [](const TSitemapProject& p) { EXPECT_TRUE(p.CleanUrls()); }},
        {"empty cleanurls reads false", "</options>", "<cleanurls /></options>",
         [](const TSitemapProject& p) { EXPECT_FALSE(p.CleanUrls()); }},
        {"empty dateinhtmlusemeta reads false", "<dateinhtmlusemeta>True</dateinhtmlusemeta>",
         "<dateinhtmlusemeta></dateinhtmlusemeta>",
         [](const TSitemapProject& p) { EXPECT_FALSE(p.DateInHtmlUseMeta()); }},
        {"lasturlcount abc reads 0", "<lasturlcount>17</lasturlcount>", "<lasturlcount>abc</lasturlcount>",
         [](const TSitemapProject& p) { EXPECT_EQ(p.LastUrlCount(), 0); }},
        {"negative lasturlcount", "<lasturlcount>17</lasturlcount>", "<lasturlcount>-3</lasturlcount>",
         [](const TSitemapProject& p) { EXPECT_EQ(p.LastUrlCount(), -3); }},
        {"lasturlcount beyond 32 bits reads 0", "<lasturlcount>17</lasturlcount>",
         "<lasturlcount>4294967296</lasturlcount>", [](const TSitemapProject& p) { EXPECT_EQ(p.LastUrlCount(), 0); }},
        {"no statistic reads 0", "statistic>", "statistik>",
         [](const TSitemapProject& p) { EXPECT_EQ(p.LastUrlCount(), 0); }},
        {"element names are compared exactly", "<name>Web</name>", "<Name>Web</Name>",
         [](const TSitemapProject& p) { EXPECT_EQ(p.Name(), ""); }},
        {"any root element name", "project>", "projekt>",
         [](const TSitemapProject& p) { EXPECT_EQ(p.Name(), "Web"); }},
        {"text is not trimmed", "<name>Web</name>", "<name>  Web &amp; mehr </name>",
         [](const TSitemapProject& p) { EXPECT_EQ(p.Name(), "  Web & mehr "); }},
        {"whitespace-only text is a value", "<line>Notiz</line>", "<line>   </line>",
         [](const TSitemapProject& p) { EXPECT_EQ(p.Notes(), (TLines{"   "})); }},
        {"CDATA text", "<name>Web</name>", "<name><![CDATA[<Web>]]></name>",
         [](const TSitemapProject& p) { EXPECT_EQ(p.Name(), "<Web>"); }},
        {"no local path trailing delimiter is added", "<localpath>/srv/web/</localpath>",
         "<localpath>/srv/web</localpath>", [](const TSitemapProject& p) { EXPECT_EQ(p.LocalPath(), "/srv/web"); }},
        {"priority and changefreq go through their setters", "<priority>0.5</priority>", "<priority>0.9</priority>",
         [](const TSitemapProject& p) {
             // The priority of 0.9 read from the file reaches the fallback for an unknown file,
             // and the "weekly" from kBase comes along with it.
             EXPECT_EQ(p.FileOptions().Get("x.htm").Priority, "0.9");
             EXPECT_EQ(p.FileOptions().Get("x.htm").Changefreq, "weekly");
         }},
        {"a comment among the masks is skipped", "<exclude>*_vti_*</exclude>",
         "<!-- alt --><exclude>*_vti_*</exclude><anderes>x</anderes>",
         [](const TSitemapProject& p) { EXPECT_EQ(p.FileExclude(), (TLines{"*_vti_*"})); }},
        {"no excludeempty: old masks ahead of the file's own", "<excludeempty>True</excludeempty>", "",
         [](const TSitemapProject& p) {
             // Without excludeempty, the file is treated as the older format. The flags take fixed
             // values and the excludenoindex in the file is ignored.
             EXPECT_FALSE(p.ExcludeEmptyFiles());
             EXPECT_TRUE(p.ExcludeNoIndexFiles());
             // The old masks "*_vti_*" and "* - Kopie*" are put ahead of the file's own "*_vti_*",
             // and the repeated mask is kept.
             EXPECT_EQ(p.FileExclude(), (TLines{"*_vti_*", "* - Kopie*", "*_vti_*"}));
         }},
        {"numbers as Booleans", "<excludeempty>True</excludeempty>\n    <excludenoindex>False</excludenoindex>",
         "<excludeempty>0</excludeempty><excludenoindex>-1</excludenoindex>",
         [](const TSitemapProject& p) {
             // "0" reads as false and "-1" as true, the same rule the BooleanTexts test shows for
             // checkurl.
             EXPECT_FALSE(p.ExcludeEmptyFiles());
             EXPECT_TRUE(p.ExcludeNoIndexFiles());
         }},
        {"extension includes come first", "<file>\n      <include>",
         "<extension><include>.htm</include><include>.php</include></extension><file>\n      <include>",
         [](const TSitemapProject& p) { EXPECT_EQ(p.FileInclude(), (TLines{"*.htm", "*.php", "*.htm*"})); }},
        {"empty list containers with whitespace", "<fileattr>\n    <file>\n      <path>index.html</path>\n      "
                                                  "<priority>1.0</priority>\n    </file>\n  </fileattr>",
         "<fileattr>\n  \r\n  </fileattr>",
         [](const TSitemapProject& p) { EXPECT_EQ(p.FileOptions().Count(), 0); }},
        {"entry children: unknown skipped, missing empty", "<path>index.html</path>",
         "<groesse>12</groesse><!-- x --><pagetitle>T</pagetitle>",
         [](const TSitemapProject& p) {
             // An entry without path is still added, with an empty file name. The unknown element
             // and the comment inside it are skipped, while priority and pagetitle are read.
             ASSERT_EQ(p.FileOptions().Count(), 1);
             EXPECT_EQ(p.FileOptions().Get(0).FileName, "");
             EXPECT_EQ(p.FileOptions().Get(0).Priority, "1.0");
             EXPECT_EQ(p.FileOptions().Get(0).PageTitle, "T");
         }},
        {"no notes, no fileattr", "<notes>\n    <line>Notiz</line>\n  </notes>", "",
         [](const TSitemapProject& p) { EXPECT_TRUE(p.Notes().empty()); }},
    };
    // An Error thrown by one case is turned into a failure carrying its message, and the loop goes
    // on with the remaining cases.
    for (const TToleranceCase& c : cases) {
        SCOPED_TRACE(c.title);
        try {
            auto p = Load(Replaced(c.from, c.to));
            c.check(*p);
        } catch (const Error& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Boolean text is either true or false in any letter case, or a number that reads as true unless
// it is zero. The rows cover signs, exponents, a leading dot, "-0", and a comma as decimal
// separator ("0,0E+2" is false).
TEST_F(ProjectFile, BooleanTexts) {
    struct TCase {
        const char* text;
        bool value;
    };
    for (const TCase& c : {TCase{"TRUE", true}, TCase{"true", true}, TCase{"tRuE", true}, TCase{"1", true},
                          TCase{"-1", true}, TCase{"2", true}, TCase{"0", false}, TCase{"false", false},
                          TCase{"FALSE", false}, TCase{"-0", false}, TCase{"1e0", true}, TCase{"-2E3", true},
                          TCase{"1E-400", true}, TCase{"0e7", false}, TCase{"0,0E+2", false}, TCase{"2.5e1", true},
                          TCase{".5", true}}) {
        // Each value replaces checkurl in kBase and is loaded into a fresh project, so the rows do
        // not affect each other.
        auto p = Load(Replaced("<checkurl>False</checkurl>", std::string("<checkurl>") + c.text + "</checkurl>"));
        EXPECT_EQ(p->CheckURL(), c.value) << c.text;
    }
}

// One error case: a text replacement applied to kBase and the exact message the load must raise.
struct TErrorCase {
    const char* title;
    std::string from, to;
    std::string message;
};

// A missing or empty required Boolean reads as '' and is refused, unlike the optional dateinhtml
// and cleanurls elements. In a list, any node other than the expected element is refused by name,
// with "#comment" or "#text" as the name of a comment or a text node.
TEST_F(ProjectFile, ReaderErrors) {
    const TErrorCase cases[] = {
        {"no checkurl", "<checkurl>False</checkurl>", "", "'' ist kein gültiger boolescher Wert"},
        {"no options at all", "options>", "optionen>", "'' ist kein gültiger boolescher Wert"},
        {"checkurl yes", "<checkurl>False</checkurl>", "<checkurl>yes</checkurl>",
         "'yes' ist kein gültiger boolescher Wert"},
        {"Boolean text is not trimmed", "<checkurl>False</checkurl>", "<checkurl> True</checkurl>",
         "' True' ist kein gültiger boolescher Wert"},
        {"exponent without digits", "<checkurl>False</checkurl>", "<checkurl>1e</checkurl>",
         "'1e' ist kein gültiger boolescher Wert"},
        {"exponent without a number before it", "<checkurl>False</checkurl>", "<checkurl>e5</checkurl>",
         "'e5' ist kein gültiger boolescher Wert"},
        {"empty createxml", "<createxml>True</createxml>", "<createxml />", "'' ist kein gültiger boolescher Wert"},
        {"no createhtml", "<createhtml>False</createhtml>", "", "'' ist kein gültiger boolescher Wert"},
        {"dateinhtml ja", "<dateinhtml>True</dateinhtml>", "<dateinhtml>ja</dateinhtml>",
         "'ja' ist kein gültiger boolescher Wert"},
        {"cleanurls ja", "</options>", "<cleanurls>ja</cleanurls></options>", "'ja' ist kein gültiger boolescher Wert"},
        {"excludenoindex missing while excludeempty is set", "<excludenoindex>False</excludenoindex>", "",
         "'' ist kein gültiger boolescher Wert"},
        {"comment among the entries", "<fileattr>", "<fileattr><!-- alt -->",
         "XML-Datei: \"file\" erwartet, aber \"#comment\" gefunden."},
        {"other element among the entries", "<fileattr>", "<fileattr><datei />",
         "XML-Datei: \"file\" erwartet, aber \"datei\" gefunden."},
        {"text among the entries", "<fileattr>", "<fileattr>Text",
         "XML-Datei: \"file\" erwartet, aber \"#text\" gefunden."},
        {"comment among the notes", "<line>Notiz</line>", "<line>Notiz</line><!-- x -->",
         "XML-Datei: \"line\" erwartet, aber \"#comment\" gefunden."},
        {"processing instruction among the notes", "<notes>", "<notes><?zeile x?>",
         "XML-Datei: \"line\" erwartet, aber \"zeile\" gefunden."},
        {"value element holding an element", "<name>Web</name>", "<name><b>Web</b></name>",
         "Element \"name\" enthält keinen einzelnen Textknoten"},
        {"value element holding text and a comment", "<url>https://example.org/</url>",
         "<url>https://example.org/<!-- alt --></url>", "Element \"url\" enthält keinen einzelnen Textknoten"},
        {"entry path holding an element", "<path>index.html</path>", "<path><x/></path>",
         "Element \"path\" enthält keinen einzelnen Textknoten"},
        {"mask holding a comment", "<include>*.htm*</include>", "<include>*.htm*<!-- c --></include>",
         "Element \"include\" enthält keinen einzelnen Textknoten"},
    };
    // Each case is loaded from the same file name in the temp folder, so only the replaced text
    // differs between them.
    for (const TErrorCase& c : cases) EXPECT_EQ(LoadError(Replaced(c.from, c.to)), c.message) << c.title;
}

// Loading stops at the first bad element and does not roll back. Values read before createxml stay
// loaded, while those after it keep the empty state of a freshly constructed project.
TEST_F(ProjectFile, LoadStopsAtTheFirstError) {
    TSitemapProject p;
    EXPECT_THROW(p.LoadFromFile(Write(Replaced("<createxml>True</createxml>", "<createxml>nein</createxml>"))),
                 Error);
    EXPECT_EQ(p.Name(), "Web");
    EXPECT_EQ(p.ServerDefaultFilename(), "index.*");
    EXPECT_EQ(p.DefaultPriority(), "");  // read after the failing element
    EXPECT_TRUE(p.FileInclude().empty());
}

TEST_F(ProjectFile, MalformedFileIsReportedInGerman) {
    struct TCase {
        std::string text;
        const char* description;
    };
    // Each malformed text gives a German description. An empty file is reported as having no root
    // element.
    for (const TCase& c : {TCase{"<project><name>x</project>", "ist fehlerhaft: End-Tag passt nicht zum Start-Tag"},
                          TCase{"", "ist fehlerhaft: kein Wurzelelement gefunden"},
                          TCase{"<project><name>x</name>", "ist fehlerhaft: End-Tag passt nicht zum Start-Tag"},
                          TCase{"<project><name x=>", "ist fehlerhaft: fehlerhaftes Attribut"}}) {
        std::string message = LoadError(c.text);
        // The message must begin with the fixed prefix, contain the description, and end with the
        // byte position in the form "(Byte n)".
        EXPECT_EQ(message.rfind("Die XML-Datei \"", 0), 0u) << message;
        EXPECT_NE(message.find("ist fehlerhaft: "), std::string::npos) << message;
        EXPECT_NE(message.find(c.description), std::string::npos) << message;
        EXPECT_TRUE(std::regex_search(message, std::regex(R"(\(Byte \d+\)$)"))) << message;
    }
}

TEST_F(ProjectFile, MissingFileRaises) {
    TSitemapProject p;
    // Loading a path that does not exist must raise Error.
    EXPECT_THROW(p.LoadFromFile((dir.Path() / "fehlt.prj.xml").string()), Error);
}

// Loading first clears the earlier state. The added entry and CleanUrls are gone, and the masks
// and notes from ResetToDefault are replaced by kBase's own.
TEST_F(ProjectFile, LoadClearsThePreviousState) {
    TSitemapProject p;
    p.ResetToDefault();
    p.FileOptions().Add("alt.htm", "", "", "", "");
    p.SetCleanUrls(true);
    p.LoadFromFile(Write(kBase));
    EXPECT_FALSE(p.CleanUrls());
    EXPECT_EQ(p.FileInclude(), (TLines{"*.htm*"}));
    EXPECT_EQ(p.FileExclude(), (TLines{"*_vti_*"}));
    EXPECT_EQ(p.Notes(), (TLines{"Notiz"}));
    EXPECT_EQ(p.FileOptions().Count(), 1);
}

// Malformed and truncated variants of a valid file never crash the reader: they load or raise Error.
TEST_F(ProjectFile, TruncatedFilesLoadOrRaise) {
    std::string text = NewProjectText();
    // Every prefix whose length is a multiple of 7, from the empty text up to the full length, is
    // loaded. Each must load or throw Error; any other exception or a crash fails the test.
    for (size_t cut = 0; cut < text.size(); cut += 7) {
        TSitemapProject p;
        try {
            p.LoadFromFile(Write(text.substr(0, cut)));
        } catch (const Error&) {
        }
    }
}

TEST(OsVersion, KernelReleaseToThreeNumbers) {
    struct TCase {
        const char* release;
        const char* version;
    };
    // Up to three leading dotted numbers are taken, and each part stops at its first non-digit.
    // Missing parts become 0 ("6.8" → "6.8.0"), a fourth number is dropped, and a release without
    // a leading number gives "0.0.0".
    for (const TCase& c : {TCase{"6.1.0-18-amd64", "6.1.0"}, TCase{"5.15.153.1-microsoft-standard", "5.15.153"},
                          TCase{"6.8", "6.8.0"}, TCase{"4.19.0+", "4.19.0"}, TCase{"6.10-rc1", "6.10.0"},
                          TCase{"", "0.0.0"}, TCase{"abc", "0.0.0"}})
        EXPECT_EQ(KernelVersionFromRelease(c.release), c.version) << c.release;
    // On the machine running the test, OsVersionText must always yield exactly three dotted
    // numbers.
    EXPECT_TRUE(std::regex_match(OsVersionText(), std::regex(R"(\d+\.\d+\.\d+)"))) << OsVersionText();
}

} // namespace
} // namespace veldrin
