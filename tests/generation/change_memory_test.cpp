// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/memory/ChangeMemory.h"

#include "base/Error.h"
#include "generation/memory/StateFile.h"
#include "support/ChildProcess.h"
#include "support/StateHome.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/Platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <poll.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <regex>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace veldrin {

// Failures show the record's values, not its bytes.
void PrintTo(const TRememberedFile& AFile, std::ostream* AOut) {
    *AOut << "{" << AFile.Stamp.Size << " " << AFile.Stamp.ModifiedNs << " " << AFile.Stamp.ChangedNs << " "
          << AFile.Stamp.Inode << " #" << AFile.Fingerprint << " \"" << AFile.Facts.Title << "\" "
          << AFile.Facts.IsIndex << AFile.Facts.IsFeed << AFile.Facts.IsRedirectPage << " "
          << AFile.Facts.CanonicalHref << " " << AFile.Facts.MetaDate << " " << AFile.Lastmod << " " << AFile.Url
          << "}";
}

namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::TTempDir;
using ::testing::HasSubstr;
using TRows = std::vector<std::pair<std::string, TRememberedFile>>;

// The whole text matches the ECMAScript expression (gtest's own expressions are POSIX ones on Linux only).
MATCHER_P(WhollyMatches, APattern, std::string("matches ") + APattern) {
    // The expression is compiled anew on every call, and regex_match fails unless the pattern
    // covers the text from its first to its last character.
    return std::regex_match(arg, std::regex(APattern));
}

// Every numeric field is offset by ANumber, so pages with different numbers differ everywhere:
// Page(2) has size 1002, inode 4244 and a URL ending in "seite-2.html".
TRememberedFile Page(int ANumber, std::string ATitle = "Seite") {
    TRememberedFile file;
    // The changed time lies 500'000'000 ns, half a second, after the modified time, so a mix-up of
    // the two fields would show.
    file.Stamp = {1000 + ANumber, 1'700'000'000'000'000'000 + ANumber, 1'700'000'000'500'000'000 + ANumber,
                  std::uint64_t(4242 + ANumber)};
    // The factor is ANumber + 1 so that Page(0) does not get fingerprint zero; the unsigned
    // product wraps modulo 2^64 instead of overflowing.
    file.Fingerprint = 0x9E3779B97F4A7C15ull * std::uint64_t(ANumber + 1);
    file.Facts.Title = std::move(ATitle);
    file.Facts.MetaDate = "2024-05-06";
    file.Lastmod = "2024-05-07";
    file.Url = "https://www.example.org/seite-" + std::to_string(ANumber) + ".html";
    return file;
}

// Reads the rows in the memory's own index order, which EveryFieldComesBackAsSaved shows to be
// bytewise by path, so the result can be compared with Sorted rows.
TRows Contents(const TChangeMemory& AMemory) {
    TRows rows;
    for (std::size_t i = 0; i < AMemory.Count(); ++i) rows.emplace_back(AMemory.PathAt(i), AMemory.At(i));
    return rows;
}

// Orders by path alone with std::string's bytewise <; std::sort is not stable, which is enough
// because the rows given to it hold distinct paths.
TRows Sorted(TRows ARows) {
    std::sort(ARows.begin(), ARows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return ARows;
}

// The temporary memory is saved with no removals and destroyed before the sorted rows come back,
// so the caller reopens a file no other object holds.
TRows Saved(const std::string& APath, const TRows& ARows) {
    TChangeMemory(APath).Save(ARows, {});
    return Sorted(ARows);
}

// Paths sort as strings, so "seite-10.html" comes before "seite-2.html"; callers sort before
// comparing with a loaded memory.
TRows NumberedPages(int ACount, const std::string& ATitle = "Seite") {
    TRows rows;
    for (int i = 0; i < ACount; ++i) rows.emplace_back("ordner/seite-" + std::to_string(i) + ".html", Page(i, ATitle));
    return rows;
}

// Runs SQL on a database file through SQLite directly, as another program would.
void RunSql(const fs::path& AFile, const std::string& ASql) {
    // A separate SQLite connection, so the memory's own code plays no part in changing the file.
    sqlite3* db = nullptr;
    // An ASSERT in a void helper returns from RunSql only; the calling test goes on.
    ASSERT_EQ(sqlite3_open(AFile.string().c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    // sqlite3_exec fills message only on failure; it is shown with the failure and must be
    // released with sqlite3_free.
    EXPECT_EQ(sqlite3_exec(db, ASql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// Set-aside copies are found by the ".beiseite-" marker anywhere in the name; the sort makes the
// result independent of directory_iterator's unspecified order.
std::vector<fs::path> AsideFiles(const fs::path& AFolder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(AFolder))
        if (entry.path().filename().string().find(".beiseite-") != std::string::npos) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

TEST(ChangeMemory, AFirstRunMakesAPrivateFileAndNoMemory) {
    TTempDir dir;
    const fs::path path = dir.Path() / "site.prj.sqlite";
    // Constructing the memory already creates its file, which the mode check below relies on.
    TChangeMemory memory(path.string());
    EXPECT_FALSE(memory.HadMemory());
    EXPECT_EQ(memory.Count(), 0u);
    EXPECT_EQ(memory.Notice(), "");
#ifndef _WIN32  // a file's mode: Windows gives it the access list of its folder
    struct stat st {};
    // lstat, not stat, so a link standing at the path would fail the S_ISREG check instead of
    // reporting its target.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // Only the owner may read and write the memory.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
    // A run that ends before it saves leaves no memory of a run; a save, even of nothing, does.
    EXPECT_FALSE(TChangeMemory(path.string()).HadMemory());
    // An empty save still writes the saved-at value.
    memory.Save({}, {});
    const TChangeMemory saved(path.string());
    EXPECT_TRUE(saved.HadMemory());
    // The stamp is UTC with a trailing Z and whole seconds only.
    EXPECT_THAT(saved.Value(kSavedAtKey), WhollyMatches("20[0-9][0-9]-[0-9]{2}-[0-9]{2}T[0-9:]{8}Z"));
}

TEST(ChangeMemory, EveryFieldComesBackAsSaved) {
    TTempDir dir;
    const std::string path = (dir.Path() / "m.sqlite").string();
    TRows rows;
    TRememberedFile empty;  // empty texts, zero times and values
    // Page leaves IsIndex at its default, which the sqlite3 test reads back as 1, so this row
    // covers the other value.
    empty.Facts.IsIndex = false;
    rows.emplace_back("leer.html", empty);
    TRememberedFile extreme = Page(1, "Grüße aus Köln – „Zitat“ ☃ 😀");
    // The extremes of both integer types, with -1 and INT64_MIN as negative times.
    extreme.Stamp = {INT64_MAX, -1, INT64_MIN, UINT64_MAX};
    extreme.Fingerprint = 0xFEDCBA9876543210ull;  // above 2^63
    extreme.Facts.IsFeed = true;
    extreme.Facts.IsRedirectPage = true;
    extreme.Facts.CanonicalHref = "https://www.example.org/ä?x=1&y='2'";
    rows.emplace_back("ümlaute/ä b.html", extreme);
    TRememberedFile high = Page(2);
    // 2^63 is the first value outside int64_t, so its way through a signed SQLite integer must
    // still come back unchanged.
    high.Fingerprint = 1ull << 63;
    high.Stamp.Inode = 1ull << 63;
    high.Stamp.ModifiedNs = -86'400'000'000'000;  // before 1970
    rows.emplace_back("z.html", high);
    // "z.html" and "Z.html" differ only in case and must stay two rows.
    rows.emplace_back("Z.html", Page(3));
    // A 5000-character title checks that long texts are not cut.
    rows.emplace_back("a/b/c.htm", Page(4, std::string(5000, 'x')));

    const TRows saved = Saved(path, rows);
    TChangeMemory memory(path);
    EXPECT_TRUE(memory.HadMemory());
    EXPECT_EQ(Contents(memory), saved);  // sorted bytewise: "ümlaute" (0xC3...) after "z.html"
    for (const auto& [sitePath, file] : rows) {
        const std::optional<std::size_t> index = memory.IndexOf(sitePath);
        ASSERT_TRUE(index) << sitePath;
        EXPECT_EQ(memory.At(*index), file) << sitePath;
    }
    // Lookups are exact: an empty path, paths that would sort between stored ones and prefixes of
    // stored paths ("ümlaute", "a/b") all find nothing.
    for (const char* missing : {"", "y.html", "zz.html", "ümlaute", "a/b"})
        EXPECT_FALSE(memory.IndexOf(missing)) << missing;
}

TEST(ChangeMemory, SaveWritesChangedFilesOverTheOldAndDeletesRemovedOnes) {
    TTempDir dir;
    const std::string path = (dir.Path() / "m.sqlite").string();
    Saved(path, {{"a.html", Page(1)}, {"b.html", Page(2)}, {"c.html", Page(3)}});
    {
        TChangeMemory memory(path);
        // b.html is given twice and the later row wins; e.html is both changed and removed;
        // fehlt.html is removed without ever having been saved and raises no error.
        memory.Save({{"d.html", Page(4)}, {"b.html", Page(20, "alt")}, {"b.html", Page(21, "neu")},
                     {"e.html", Page(5)}},
                    {"a.html", "e.html", "fehlt.html"});
        // What the object shows stays the previous run's.
        EXPECT_EQ(memory.Count(), 3u);
        // b.html still holds the loaded Page(2), not the Page(21) just saved.
        EXPECT_EQ(memory.At(*memory.IndexOf("b.html")), Page(2));
    }
    // Only a fresh load sees the saved changes.
    const TChangeMemory memory(path);
    const TRows expected = {{"b.html", Page(21, "neu")}, {"c.html", Page(3)}, {"d.html", Page(4)},
                            {"e.html", Page(5)}};  // changed and removed at once: kept as changed
    EXPECT_EQ(Contents(memory), expected);
}

TEST(ChangeMemory, ValuesAreSavedWithTheFiles) {
    TTempDir dir;
    const std::string path = (dir.Path() / "m.sqlite").string();
    {
        TChangeMemory memory(path);
        // A key never set reads as the empty text.
        EXPECT_EQ(memory.Value("facts-version"), "");
        memory.SetValue("facts-version", "3");
        // An empty value can be set like any other.
        memory.SetValue("indexnow-key", "");
        EXPECT_EQ(memory.Value("facts-version"), "3");
    }
    EXPECT_EQ(TChangeMemory(path).Value("facts-version"), "") << "set but never saved";
    {
        TChangeMemory memory(path);
        memory.SetValue("facts-version", "3");
        memory.SetValue("indexnow-key", "0123abcd");
        // Each Save writes the values as they stand at that moment, so two saves on one object are
        // both valid.
        memory.Save({}, {});
        memory.SetValue("facts-version", "4");
        memory.Save({}, {});
        // A value saved once survives a later Save that does not set it again.
        EXPECT_EQ(memory.Value("indexnow-key"), "0123abcd");
    }
    const TChangeMemory memory(path);
    EXPECT_EQ(memory.Value("facts-version"), "4");
    EXPECT_EQ(memory.Value("indexnow-key"), "0123abcd");
}

TEST(ChangeMemory, TheFileIsPlainToTheSqliteProgram) {
    VELDRIN_SKIP_ON_WINDOWS("the sqlite3 program is not installed there");
    TTempDir dir;
    const std::string path = (dir.Path() / "m.sqlite").string();
    TRememberedFile file = Page(1, "Grüße");
    // UINT64_MAX goes into SQLite's signed integer and is read below as -1.
    file.Fingerprint = UINT64_MAX;
    {
        TChangeMemory memory(path);
        memory.SetValue("facts-version", "3");
        memory.Save({{"ä.html", file}}, {});
    }
    // The query names the schema's tables and columns, so a renamed column fails this test.
    const test::TChildResult result =
        test::RunChild({"/usr/bin/sqlite3", "-separator", "|", path,
                        "SELECT typeof(path), path, fingerprint, typeof(size), modified_ns, title, is_index, url "
                        "FROM files; SELECT key, value FROM run_values;"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;  // sqlite3 is a build dependency (scripts/install-deps)
    // The path must be text, not a blob; modified_ns is 1'700'000'000'000'000'000 + 1 from
    // Page(1); saved-at is not known beforehand and is read back through the memory.
    EXPECT_EQ(result.Out, "text|ä.html|-1|integer|1700000000000000001|Grüße|1|https://www.example.org/seite-1.html\n"
                          "facts-version|3\n"
                          "saved-at|" + TChangeMemory(path).Value(kSavedAtKey) + "\n");
}

// A file at the memory's place that is of no use. Make writes it; a case without Check compares the file set
// aside with the bytes that stood there.
struct TUnusableCase {
    // Shown by SCOPED_TRACE when a case fails.
    const char* Name;
    std::function<void(const fs::path&)> Make;
    // A part of the text that Notice must contain.
    const char* Reason;
    // Left empty, the test compares the set-aside file byte for byte with what stood at the path.
    std::function<void(const fs::path&)> Check = {};
};

std::string RandomBytes(std::size_t ASize) {
    // A fixed seed makes the bytes the same on every run.
    std::mt19937 random(42);
    std::string bytes(ASize, '\0');
    // Each 32-bit draw is cut down to a char.
    for (char& c : bytes) c = char(random());
    return bytes;
}

// The journal mode is chosen per case; WAL mode is stored in the file's header, so that case is a
// differently marked database.
void OtherProgramsDatabase(const fs::path& AFile, const char* AJournal) {
    RunSql(AFile, std::string("PRAGMA journal_mode = ") + AJournal +
                      "; CREATE TABLE kunden (name TEXT); INSERT INTO kunden VALUES ('Meier');");
}

void HoldsTheOtherProgramsRow(const fs::path& AAside) {
    sqlite3* db = nullptr;
    // Read-only, so the check itself cannot change the set-aside copy.
    ASSERT_EQ(sqlite3_open_v2(AAside.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM kunden", -1, &select, nullptr), SQLITE_OK);
    // The copy is still a working database holding the other program's row.
    ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)), "Meier");
    sqlite3_finalize(select);
    sqlite3_close(db);
}

void SavedThenTruncated(const fs::path& AFile) {
    // 3000 pages with 100-character titles make the file big enough that halving it cuts through
    // stored rows.
    Saved(AFile.string(), NumberedPages(3000, std::string(100, 't')));
    // Truncation keeps the start of the file, so it still begins like an SQLite database.
    fs::resize_file(AFile, fs::file_size(AFile) / 2);
}

void SavedThenOverwrittenInside(const fs::path& AFile) {
    Saved(AFile.string(), NumberedPages(3000, std::string(100, 't')));
    std::string bytes = ReadAll(AFile);
    // The noise covers the middle half: for a file of 1'000'000 bytes, 500'000 random bytes from
    // offset 250'000, leaving size and header intact.
    const std::string noise = RandomBytes(bytes.size() / 2);
    bytes.replace(bytes.size() / 4, noise.size(), noise);
    TTempDir::WriteFile(AFile, bytes);
}

TEST(ChangeMemory, AFileOfNoUseIsSetAsideAndTheRunGoesOnAsAFirstRun) {
    const std::vector<TUnusableCase> cases = {
        {"random bytes", [](const fs::path& f) { TTempDir::WriteFile(f, RandomBytes(8192)); }, "ist beschädigt"},
        {"a short text", [](const fs::path& f) { TTempDir::WriteFile(f, "hallo\n"); }, "ist beschädigt"},
        {"a truncated memory", SavedThenTruncated, "ist beschädigt"},
        {"a memory with pages overwritten", SavedThenOverwrittenInside, "ist beschädigt"},
        {"another program's database", [](const fs::path& f) { OtherProgramsDatabase(f, "DELETE"); },
         "gehört nicht zu diesem Programm", HoldsTheOtherProgramsRow},
        {"another program's database with a write-ahead log", [](const fs::path& f) {
             // Same as the case above, but the database uses a write-ahead log.
             OtherProgramsDatabase(f, "WAL");
         }, "gehört nicht zu diesem Programm", HoldsTheOtherProgramsRow},
        {"a memory with a path stored as a blob", [](const fs::path& f) {
             Saved(f.string(), NumberedPages(3));
             // The schema keeps paths as text, so a single blob marks the file as broken.
             RunSql(f, "UPDATE files SET path = x'0041' WHERE path = 'ordner/seite-2.html'");
         }, "ist beschädigt"},
        {"a memory with a table added", [](const fs::path& f) {
             Saved(f.string(), NumberedPages(3));
             // Any table beyond the memory's own makes the file someone else's.
             RunSql(f, "CREATE TABLE extra (x INTEGER)");
         }, "gehört nicht zu diesem Programm"},
        {"a memory of a newer program", [](const fs::path& f) {
             Saved(f.string(), NumberedPages(3));
             // user_version is SQLite's header field; a value above what this program writes marks
             // a newer memory.
             RunSql(f, "PRAGMA user_version = 2");
         }, "stammt von einer neueren Version des Programms"},
    };
    for (const TUnusableCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh folder per case, so AsideFiles sees only this case's copy.
        TTempDir dir;
        const fs::path path = dir.Path() / "site.prj.sqlite";
        c.Make(path);
        // Read before the constructor moves the file away.
        const std::string before = ReadAll(path);
        {
            TChangeMemory memory(path.string());
            EXPECT_FALSE(memory.HadMemory());
            EXPECT_EQ(memory.Count(), 0u);
            const std::vector<fs::path> aside = AsideFiles(dir.Path());
            // Exactly one copy: the file is moved aside once, not copied and left.
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_THAT(aside[0].filename().string(),
                        WhollyMatches("site\\.prj\\.sqlite\\.beiseite-[0-9]{8}-[0-9]{6}"));
            if (c.Check)
                c.Check(aside[0]);
            else
                EXPECT_EQ(ReadAll(aside[0]), before);
            // The notice quotes both the memory's path and the copy's path.
            EXPECT_THAT(memory.Notice(), HasSubstr("\"" + path.string() + "\""));
            EXPECT_THAT(memory.Notice(), HasSubstr("\"" + aside[0].string() + "\""));
            EXPECT_THAT(memory.Notice(), HasSubstr(c.Reason));
            // After the setting aside, the run saves as a first run would, at the original path.
            memory.Save(NumberedPages(2), {});
        }
        const TChangeMemory again(path.string());
        EXPECT_TRUE(again.HadMemory());
        // The new file is usable, so reopening it sets nothing aside.
        EXPECT_EQ(again.Notice(), "");
        EXPECT_EQ(again.Count(), 2u);
    }
}

TEST(ChangeMemory, AFileSetAsideNeverReplacesAnother) {
    TTempDir dir;
    const fs::path path = dir.Path() / "m.sqlite";
    for (int round = 0; round < 3; ++round) {
        // Each round's contents differ, so the three copies can be told apart afterwards.
        TTempDir::WriteFile(path, "kaputt " + std::to_string(round));
        // The three rounds can fall within one second, and the stamp has whole seconds only, so
        // copies must not overwrite one another even with equal stamps.
        EXPECT_NE(TChangeMemory(path.string()).Notice(), "");
        // Removes the fresh memory the constructor left, so the next round writes a new broken
        // file at the path.
        fs::remove(path);
    }
    std::vector<std::string> kept;
    for (const fs::path& aside : AsideFiles(dir.Path())) kept.push_back(ReadAll(aside));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"kaputt 0", "kaputt 1", "kaputt 2"}));
}

#ifndef _WIN32
TEST(ChangeMemory, WhatIsNoRegularFileIsRefusedAndLeftAlone) {
    TTempDir dir;
    const fs::path target = dir.Path() / "ziel.sqlite";
    // A valid memory that the first case links to; it must come through untouched.
    const TRows rows = Saved(target.string(), NumberedPages(5));
    const std::string targetBytes = ReadAll(target);
    const struct {
        const char* Name;
        std::function<void(const fs::path&)> Make;
    } cases[] = {
        {"a link to a memory", [&](const fs::path& p) { fs::create_symlink(target, p); }},
        {"a link to nothing", [&](const fs::path& p) { fs::create_symlink(dir.Path() / "nichts.sqlite", p); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path path = dir.Path() / "m.sqlite";
        c.Make(path);
        // symlink_status looks at the link itself, not at what it leads to.
        const fs::file_status status = fs::symlink_status(path);
        try {
            TChangeMemory memory(path.string());
            // Reached only when the constructor accepts the path.
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            EXPECT_THAT(e.what(), HasSubstr("\"" + path.string() + "\""));
            EXPECT_THAT(e.what(), HasSubstr("keine reguläre Datei"));
        }
        // The thing at the path keeps its type: a link is not followed, replaced or removed.
        EXPECT_EQ(fs::symlink_status(path).type(), status.type());
        // What is no regular file is refused, never set aside.
        EXPECT_TRUE(AsideFiles(dir.Path()).empty());
        // The link to nothing must not lead to a file being created at its target.
        EXPECT_FALSE(fs::exists(dir.Path() / "nichts.sqlite"));
        // fs::remove takes the link itself or the empty folder, ready for the next case.
        fs::remove(path);
    }
    EXPECT_EQ(ReadAll(target), targetBytes);
    // Opening through a link did not change the linked memory's rows.
    EXPECT_EQ(Contents(TChangeMemory(target.string())), rows);
}
#else
TEST(ChangeMemory, WhatIsNoRegularFileIsRefusedAndLeftAlone) {
    GTEST_SKIP() << "not on Windows: symbolic links and FIFOs";
}
#endif

#ifndef _WIN32
TEST(ChangeMemory, AMemoryInALinkedFolderIsUsed) {
    TTempDir dir;
    fs::create_directory(dir.Path() / "echt");
    // A link in the folder part of the path is followed; only the memory's own name must not be a
    // link.
    fs::create_directory_symlink(dir.Path() / "echt", dir.Path() / "verknüpft");
    const std::string path = (dir.Path() / "verknüpft" / "m.sqlite").string();
    const TRows rows = Saved(path, NumberedPages(3));
    EXPECT_EQ(Contents(TChangeMemory(path)), rows);
    // The file is created inside the real folder as a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.Path() / "echt" / "m.sqlite")));
}
#else
TEST(ChangeMemory, AMemoryInALinkedFolderIsUsed) {
    GTEST_SKIP() << "not on Windows: symbolic links: wine cannot make them, and Windows only with a privilege";
}
#endif

TEST(ChangeMemory, AMemoryThatCannotBeWrittenRaisesAnErrorNamingIt) {
    // A privileged user ignores file modes, so the test needs an unprivileged one.
    VELDRIN_REQUIRE_UNPRIVILEGED();
    TTempDir dir;
    const fs::path locked = dir.Path() / "gesperrt";
    fs::create_directory(locked);
    // Read and search only: the folder can be listed but nothing can be created in it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    try {
        TChangeMemory memory((locked / "m.sqlite").string());
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        // The error names both the folder and the file that could not be made.
        EXPECT_THAT(e.what(), HasSubstr("\"" + locked.string() + "\""));
        EXPECT_THAT(e.what(), HasSubstr("\"" + (locked / "m.sqlite").string() + "\""));
    }
    // The failed open leaves nothing behind.
    EXPECT_FALSE(fs::exists(locked / "m.sqlite"));

    const fs::path readOnly = dir.Path() / "m.sqlite";
    const TRows rows = Saved(readOnly.string(), NumberedPages(3));
    // The file exists and is valid but cannot be written.
    fs::permissions(readOnly, fs::perms::owner_read);
    try {
        TChangeMemory memory(readOnly.string());
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("\"" + readOnly.string() + "\" mit dem Stand der letzten Durchläufe kann "
                                        "nicht geschrieben werden"));
    }
    // A memory that cannot be written is not broken, so nothing is set aside.
    EXPECT_TRUE(AsideFiles(dir.Path()).empty());
    // With write access back, the rows saved before are all still there.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Contents(TChangeMemory(readOnly.string())), rows);
}

#ifndef _WIN32
// The child that is killed while it saves: it stops where the case says and tells the parent over a pipe.
struct TKillPoint {
    // Shown by SCOPED_TRACE when a case fails.
    const char* Name;
    char Point;  // 'S': pages of the transaction were written into the file; 'C': the commit has begun
};
// The SQLite callbacks have no user pointer to carry this, so the child's state lies in globals.
int gSignalFd = -1;
char gPoint = 0;
// Compared with gFileSize to see the database file grow during the save.
std::string gFile;
// The file's size before the save starts.
std::uintmax_t gFileSize = 0;

// The (void)! form discards a result the compiler would otherwise warn about; the child then waits
// until the parent kills it.
[[noreturn]] void SignalAndWait(char APoint) {
    (void)!::write(gSignalFd, &APoint, 1);
    // pause returns after each signal that does not end the process, so the loop keeps waiting.
    for (;;) ::pause();
}

// Inside an open transaction (autocommit off), a file larger than before means pages of the save
// have reached the database file.
int OnProgress(void* ADb) {
    // The error_code form of file_size does not throw out of a C callback.
    std::error_code ec;
    if (!sqlite3_get_autocommit(static_cast<sqlite3*>(ADb)) && fs::file_size(gFile, ec) > gFileSize)
        SignalAndWait('S');
    return 0;
}

// The commit hook runs as the commit begins and never returns, so the commit does not finish.
int OnCommit(void*) { SignalAndWait('C'); }

// Set on every connection that the child opens: on the memory's file only, not on SQLite's in-memory ones.
int InstallKillPoint(sqlite3* ADb, const char**, const sqlite3_api_routines*) {
    // In-memory and temporary databases have an empty file name.
    if (*sqlite3_db_filename(ADb, "main") == '\0') return SQLITE_OK;
    // The handler runs every 1000 virtual machine steps, which bounds how far past the point the
    // save gets.
    if (gPoint == 'S') sqlite3_progress_handler(ADb, 1000, OnProgress, ADb);
    if (gPoint == 'C') sqlite3_commit_hook(ADb, OnCommit, nullptr);
    return SQLITE_OK;
}

[[noreturn]] void SaveUntilKilled(const std::string& APath, int AFd, char APoint) {
    gSignalFd = AFd;
    gPoint = APoint;
    gFile = APath;
    gFileSize = fs::file_size(APath);
    // Every connection the child opens from now on gets the kill point; the parent, already forked
    // off, is not affected.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(InstallKillPoint));
    try {
        TChangeMemory memory(APath);
        memory.SetValue("facts-version", "neu");
        TRows rows = NumberedPages(60000, std::string(600, 'n'));  // well beyond the page cache of a save
        std::vector<std::string> removed;
        // Removes the even-numbered paths below 1000: 500 rows of the previous memory.
        for (int i = 0; i < 1000; i += 2) removed.push_back(rows[std::size_t(i)].first);
        memory.Save(rows, removed);
    } catch (...) {
    }
    ::_exit(0);  // the parent sees the pipe closed without a signal
}

#endif

#ifndef _WIN32
TEST(ChangeMemory, AWriterKilledWhileSavingLeavesThePreviousMemoryWhole) {
    const TKillPoint cases[] = {{"pages of the transaction written into the file", 'S'},
                                {"commit begun", 'C'}};
    for (const TKillPoint& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = (dir.Path() / "m.sqlite").string();
        // 1000 pages with 200-character titles form the memory that must survive the kill.
        TRows previous = NumberedPages(1000, std::string(200, 'a'));
        {
            TChangeMemory memory(path);
            memory.SetValue("facts-version", "alt");
            memory.Save(previous, {});
        }
        // Sorted to match the order a fresh load gives.
        previous = Sorted(previous);
        int fds[2];
        // O_CLOEXEC keeps the pipe from leaking into programs the test process may start.
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            // SaveUntilKilled never returns, so the child never runs the parent's code below.
            SaveUntilKilled(path, fds[1], c.Point);
        }
        ::close(fds[1]);
        pollfd wait{fds[0], POLLIN, 0};
        // The timeout is 600'000 ms, ten minutes.
        const int ready = ::poll(&wait, 1, 600'000);  // bounds a broken test only
        char point = 0;
        // Only one byte read counts; a closed pipe reads 0 bytes and leaves signalled false.
        const bool signalled = ready == 1 && ::read(fds[0], &point, 1) == 1;
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(fds[0]);
        ASSERT_TRUE(signalled) << "the child ended without reaching the point";
        EXPECT_EQ(point, c.Point);
        if (c.Point == 'S') {
            // A journal left behind means the kill fell inside the transaction.
            EXPECT_TRUE(fs::is_regular_file(path + "-journal")) << "killed inside the transaction";
        }

        // Opening rolls the interrupted save back: the previous rows and the old value, with no
        // notice, since the file is not broken.
        const TChangeMemory memory(path);
        EXPECT_EQ(memory.Notice(), "");
        EXPECT_TRUE(memory.HadMemory());
        EXPECT_EQ(memory.Value("facts-version"), "alt");
        EXPECT_EQ(Contents(memory), previous);
    }
}
#else
TEST(ChangeMemory, AWriterKilledWhileSavingLeavesThePreviousMemoryWhole) {
    GTEST_SKIP() << "not on Windows: the writer is a forked child killed with a signal";
}
#endif

TEST(StateFile, AProjectsMemoryLiesBesideItsFile) {
    // A trailing ".prj.xml", matched without case, becomes ".prj.sqlite" and the rest keeps its
    // case; only the last name counts, and any other name gets ".sqlite" appended.
    const std::pair<const char*, const char*> cases[] = {
        {"/p/site.prj.xml", "/p/site.prj.sqlite"},
        {"/p/Site.PRJ.XML", "/p/Site.PRJ.sqlite"},
        {"/p.prj.xml/site", "/p.prj.xml/site.sqlite"},
        {"/p/notes.xml", "/p/notes.xml.sqlite"},
        {"relativ.prj.xml", "relativ.prj.sqlite"},
    };
    for (const auto& [project, state] : cases) EXPECT_EQ(ProjectStatePath(project), state) << project;
}

TEST(StateFile, AFoldersMemoryIsNamedAfterItsPathInTheStateFolder) {
    // Points the state folder at a temporary place for this test.
    test::TStateHome home;
    const std::string path = FolderStatePath("/srv/www/site");
    EXPECT_EQ(fs::path(path).parent_path(), home.Folder());
#ifndef _WIN32  // there the folder is named with its drive
    // XXH3 of "/srv/www/site/", fixed for good: another name would lose every folder's memory.
    EXPECT_EQ(fs::path(path).filename(), "ordner-b3bb669ef9c9fad4.sqlite");
#endif
    // A trailing slash, ".", ".." and doubled slashes do not change the name.
    for (const char* same : {"/srv/www/site/", "/srv/www/./site", "/srv/www/x/../site//"})
        EXPECT_EQ(FolderStatePath(same), path) << same;
    EXPECT_NE(FolderStatePath("/srv/www/site2"), path);
    // A relative folder is taken against the current folder.
    EXPECT_EQ(FolderStatePath(fs::current_path().string() + "/ort"), FolderStatePath("ort"));
    // An empty folder path is refused, not taken as the current folder.
    EXPECT_THROW(FolderStatePath(""), Error);
#ifndef _WIN32  // a folder's mode: Windows gives it the access list of its parent
    struct stat st {};
    ASSERT_EQ(::stat(home.Folder().c_str(), &st), 0);
    // Only the owner may use the state folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
#endif
}

} // namespace
} // namespace veldrin
