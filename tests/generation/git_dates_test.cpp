// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ProgramOutput.h"
#include "generation/memory/GitDates.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using TDateMap = std::map<std::string, std::int64_t>;

constexpr std::int64_t kFirst = 1500000000;
constexpr std::int64_t kSecond = 1600000000;
constexpr std::int64_t kThird = 1650000000;
constexpr std::int64_t kMerge = 1700000000;

// Counts git as present only when `git --version` exits with code 0; RunProgram reports a program
// it cannot find by throwing ProgramMissingError, which is caught here and also counts as absent.
bool GitInstalled() {
    TProgramCall call;
    call.Arguments = {"git", "--version"};
    try {
        return RunProgram(call).ExitCode == 0;
    } catch (const ProgramMissingError&) {
        return false;
    }
}

// For the tests without the fixture: ends the test as skipped before its body runs when git cannot
// be started; the macro is an unbraced if, so it must be used as its own statement.
#define SKIP_WITHOUT_GIT() \
    if (!GitInstalled()) GTEST_SKIP() << "git is not installed"

// Runs git in AFolder as a fixed committer at the time AWhen; fails the test when git fails.
std::string Git(const fs::path& AFolder, std::vector<std::string> AArgs, std::int64_t AWhen = kFirst) {
    // The -c settings fix the committer name and email, the default branch and unsigned commits
    // for this call, overriding the user's own git configuration; "-C AFolder" makes git act as if
    // started in that folder, and AArgs follow it.
    TProgramCall call;
    call.Arguments = {"git", "-c", "user.name=Test", "-c", "user.email=test@example.invalid", "-c",
                      "init.defaultBranch=main", "-c", "commit.gpgSign=false", "-C", AFolder.string()};
    call.Arguments.insert(call.Arguments.end(), AArgs.begin(), AArgs.end());
    // Git's raw date form: AWhen 1500000000 gives "@1500000000 +0000". Author and committer dates
    // are both set, and LC_ALL=C keeps git's messages independent of the user's locale.
    const std::string date = "@" + std::to_string(AWhen) + " +0000";
    call.Environment = {"GIT_AUTHOR_DATE=" + date, "GIT_COMMITTER_DATE=" + date, "LC_ALL=C"};
    call.DroppedPrefixes = {"GIT_"};
    const TProgramResult result = RunProgram(call);
    // EXPECT rather than ASSERT: a failing git call marks the test failed but still returns the
    // output, so the test goes on.
    EXPECT_EQ(result.ExitCode, 0) << result.ErrorOutput;
    return result.Output;
}

// "add -A" stages new, changed and deleted files alike, so the commit holds the whole work tree at
// time AWhen.
void Commit(const fs::path& AFolder, std::int64_t AWhen, const std::string& AMessage) {
    Git(AFolder, {"add", "-A"}, AWhen);
    Git(AFolder, {"commit", "-q", "-m", AMessage}, AWhen);
}

// Copies the dates into an ordered std::map so that whole results compare with == whatever order
// Dates keeps them in.
TDateMap Sorted(const TGitDates& ADates) {
    return TDateMap(ADates.Dates.begin(), ADates.Dates.end());
}

// Every ReadGitDates call here passes a folder ending in "/", and the tests that check a Note look
// for the path in this same form.
std::string Folder(const fs::path& APath) {
    return APath.string() + "/";
}

// A work tree in every state a file can be in: committed once or twice, renamed, odd names, a subfolder,
// and then modified, staged, deleted, untracked and ignored files.
class GitDatesTest : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running.
    void SetUp() override {
        if (!GitInstalled()) GTEST_SKIP() << "git is not installed";
        // The repository lives in the subfolder "site", so the scripts and marker files that tests
        // write into FDir stay outside the work tree.
        FRepo = FDir.Path() / "site";
        fs::create_directories(FRepo);
        Git(FRepo, {"init", "-q"});
        // Names with a space and a non-ASCII letter, with an embedded and a leading newline, and
        // one made only of digits equal to kSecond; all are committed at kFirst, and the digits
        // must not be taken for a date.
        for (const char* name : {"clean.html", "twice.html", "modified.html", "staged.html", "deleted.html",
                                 "alt.html", "sub/inner.html", "sub/changed.html", "with space ä.html",
                                 "line\nbreak.html", "\nleading.html", "1600000000"})
            FDir.Write(std::string("site/") + name, std::string("first ") + name);
        // The .gitignore is itself committed and dated; ignored.html is written only after both
        // commits.
        FDir.Write("site/.gitignore", "ignored.html\n");
        Commit(FRepo, kFirst, "first");
        // The second commit changes twice.html and renames alt.html, so neu.html gets kSecond, the
        // date of the commit that renamed it.
        FDir.Write("site/twice.html", "second");
        Git(FRepo, {"mv", "alt.html", "neu.html"});
        Commit(FRepo, kSecond, "second");
        // From here on nothing is committed: modified, staged, deleted, untracked and ignored
        // files must all be missing from the dates.
        FDir.Write("site/modified.html", "changed after the commit");
        FDir.Write("site/sub/changed.html", "changed after the commit");
        FDir.Write("site/staged.html", "staged");
        Git(FRepo, {"add", "staged.html"});
        fs::remove(FRepo / "deleted.html");
        FDir.Write("site/untracked.html", "new");
        FDir.Write("site/ignored.html", "ignored");
    }

    test::TTempDir FDir;
    fs::path FRepo;
};

// The expected map holds exactly the files whose work-tree content equals their last commit;
// sub/changed.html is absent because it was changed afterwards.
TEST_F(GitDatesTest, DatesOnlyCommittedUnmodifiedFilesWithTheirLastCommit) {
    const TGitDates dates = ReadGitDates(Folder(FRepo));
    EXPECT_EQ(dates.Note, "");
    const TDateMap expected = {{"clean.html", kFirst},          {"twice.html", kSecond},
                               {"neu.html", kSecond},           {"sub/inner.html", kFirst},
                               {"with space ä.html", kFirst},   {"line\nbreak.html", kFirst},
                               {"\nleading.html", kFirst},      {"1600000000", kFirst},
                               {".gitignore", kFirst}};
    EXPECT_EQ(Sorted(dates), expected);
}

TEST_F(GitDatesTest, SubfolderPathsAreRelativeToIt) {
    // Keys are relative to the folder that is read, so sub/inner.html becomes inner.html, and the
    // modified sub/changed.html still stays out.
    const TGitDates dates = ReadGitDates(Folder(FRepo / "sub"));
    EXPECT_EQ(dates.Note, "");
    EXPECT_EQ(Sorted(dates), (TDateMap{{"inner.html", kFirst}}));
}

TEST_F(GitDatesTest, CopiedFilesKeepTheirDatesAndTheRepositoryIsNotWritten) {
    // Every file's stat data changes, as after a copy: git compares contents, and must not store what it
    // found in the index (nor run what the configuration names for that).
    const fs::path marker = FDir.Path() / "marker";
    // The hook creates the marker and copies stdin to stdout, so as a clean filter it would leave
    // contents unchanged; only the marker shows that git started it.
    FDir.Write("hook.sh", "#!/bin/sh\ntouch '" + marker.string() + "'\ncat\n");
    fs::permissions(FDir.Path() / "hook.sh", fs::perms::owner_all);
    const std::string hook = (FDir.Path() / "hook.sh").string();
    // A signed commit, so that showing signatures would start the signature program.
    FDir.Write("sign.sh", "#!/bin/sh\ncat >/dev/null\nprintf '\\n[GNUPG:] SIG_CREATED D 1 8 00 0 0\\n' >&2\n"
                          "printf -- '-----BEGIN PGP SIGNATURE-----\\n\\nx\\n-----END PGP SIGNATURE-----\\n'\n");
    fs::permissions(FDir.Path() / "sign.sh", fs::perms::owner_all);
    // The signing program is given for this one commit; kThird puts the commit after the others,
    // and --allow-empty leaves every file's last change where it was.
    Git(FRepo, {"-c", "gpg.program=" + (FDir.Path() / "sign.sh").string(), "commit", "-S", "-q", "--allow-empty", "-m",
                "signed"}, kThird);
    // Each setting below names the hook as a program git could start: fsmonitor, clean filter,
    // filter process, signature program and pager; "required" means a filter failure would make
    // git itself fail.
    Git(FRepo, {"config", "core.fsmonitor", hook});
    Git(FRepo, {"config", "filter.mark.clean", hook});
    Git(FRepo, {"config", "filter.mark.process", hook});
    Git(FRepo, {"config", "filter.mark.required", "true"});
    Git(FRepo, {"config", "log.showSignature", "true"});
    Git(FRepo, {"config", "gpg.program", hook});
    Git(FRepo, {"config", "core.pager", hook});
    // The info/attributes file applies the filter to every path without changing any tracked file.
    FDir.Write("site/.git/info/attributes", "* filter=mark\n");
    // Moves every work-tree file's modification time one hour later, skipping .git, so the stat
    // data in the index no longer match.
    for (const auto& entry : fs::recursive_directory_iterator(FRepo))
        if (entry.is_regular_file() && entry.path().string().find("/.git/") == std::string::npos)
            fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) + std::chrono::hours(1));
    // Bytes and time of the index are taken before the read, to show afterwards that ReadGitDates
    // did not refresh it.
    const std::string indexBefore = test::ReadAll(FRepo / ".git/index");
    const auto indexTimeBefore = fs::last_write_time(FRepo / ".git/index");

    const TGitDates dates = ReadGitDates(Folder(FRepo));
    EXPECT_EQ(dates.Note, "");
    // clean.html keeps its date despite the new stat data, and modified.html stays excluded.
    EXPECT_EQ(Sorted(dates).count("clean.html"), 1u);
    EXPECT_EQ(Sorted(dates).count("modified.html"), 0u);
    EXPECT_FALSE(fs::exists(marker)) << "git ran a program named in the repository's configuration";
    EXPECT_EQ(test::ReadAll(FRepo / ".git/index"), indexBefore);
    EXPECT_EQ(fs::last_write_time(FRepo / ".git/index"), indexTimeBefore);
    EXPECT_FALSE(fs::exists(FRepo / ".git/index.lock"));
}

TEST_F(GitDatesTest, AFilterThatCannotBeSwitchedOffGivesANote) {
    const fs::path marker = FDir.Path() / "marker";
    // A filter whose name contains "="; the test expects a Note quoting that name, no dates at
    // all, and the command never run.
    Git(FRepo, {"config", "filter.a=b.clean", "touch '" + marker.string() + "'; cat"});
    FDir.Write("site/.git/info/attributes", "* filter=a=b\n");
    // Changes clean.html's stat data so that its content would have to be compared again.
    fs::last_write_time(FRepo / "clean.html", fs::last_write_time(FRepo / "clean.html") + std::chrono::hours(1));
    const TGitDates dates = ReadGitDates(Folder(FRepo));
    EXPECT_THAT(dates.Note, HasSubstr("„a=b“"));
    EXPECT_TRUE(dates.Dates.empty());
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(GitDatesTest, MergesGiveTheDatesOfTheCommitsThatChangedFiles) {
    // Stashes the uncommitted and untracked changes, so the branch switches and the merge run on a
    // clean tree.
    Git(FRepo, {"stash", "-q", "--include-untracked"});
    Git(FRepo, {"checkout", "-q", "-b", "side"});
    FDir.Write("site/clean.html", "changed on the side");
    Commit(FRepo, kThird, "side");
    Git(FRepo, {"checkout", "-q", "main"});
    FDir.Write("site/sub/inner.html", "changed on main");
    // main changes sub/inner.html at kSecond + 1 and side changes clean.html at kThird; each file
    // must get its own changing commit's date rather than kMerge, and twice.html, unchanged on
    // both branches, keeps kSecond.
    Commit(FRepo, kSecond + 1, "main");
    Git(FRepo, {"merge", "-q", "--no-edit", "side"}, kMerge);
    const TDateMap dates = Sorted(ReadGitDates(Folder(FRepo)));
    EXPECT_EQ(dates.at("clean.html"), kThird);
    EXPECT_EQ(dates.at("sub/inner.html"), kSecond + 1);
    EXPECT_EQ(dates.at("twice.html"), kSecond);
}

// A plain folder, a repository without commits, the .git folder and a folder inside it: none of
// them gives dates or a Note.
TEST(GitDates, NoDatesAndNoNoteOutsideAWorkTree) {
    SKIP_WITHOUT_GIT();
    test::TTempDir dir;
    fs::create_directories(dir.Path() / "plain");
    fs::create_directories(dir.Path() / "empty");
    Git(dir.Path() / "empty", {"init", "-q"});
    fs::create_directories(dir.Path() / "repo");
    Git(dir.Path() / "repo", {"init", "-q"});
    dir.Write("repo/a.html", "a");
    Commit(dir.Path() / "repo", kFirst, "a");
    for (const fs::path& folder : {dir.Path() / "plain", dir.Path() / "empty", dir.Path() / "repo/.git",
                                   dir.Path() / "repo/.git/refs"}) {
        SCOPED_TRACE(folder);
        const TGitDates dates = ReadGitDates(Folder(folder));
        EXPECT_EQ(dates.Note, "");
        EXPECT_TRUE(dates.Dates.empty());
    }
}

TEST(GitDates, ShallowCloneGivesANoteAndNoDates) {
    SKIP_WITHOUT_GIT();
    test::TTempDir dir;
    fs::create_directories(dir.Path() / "origin");
    Git(dir.Path() / "origin", {"init", "-q"});
    dir.Write("origin/a.html", "a");
    Commit(dir.Path() / "origin", kFirst, "a");
    dir.Write("origin/a.html", "b");
    Commit(dir.Path() / "origin", kSecond, "b");
    // A clone of depth 1 holds only the latest commit, so the earlier history of a.html is
    // missing; the expected Note names the clone's folder.
    Git(dir.Path(), {"clone", "-q", "--depth", "1", "file://" + (dir.Path() / "origin").string(), "clone"});
    const TGitDates dates = ReadGitDates(Folder(dir.Path() / "clone"));
    EXPECT_TRUE(dates.Dates.empty());
    EXPECT_THAT(dates.Note, HasSubstr("flacher Klon"));
    EXPECT_THAT(dates.Note, HasSubstr(Folder(dir.Path() / "clone")));
}

TEST(GitDates, GitFailuresBecomeANoteWithGitsFirstLine) {
    SKIP_WITHOUT_GIT();
    test::TTempDir dir;
    const fs::path repo = dir.Path() / "repo";
    fs::create_directories(repo);
    Git(repo, {"init", "-q"});
    dir.Write("repo/a.html", "a");
    Commit(repo, kFirst, "a");
    // Damaged: the objects are gone, the branch still names its commit.
    fs::remove_all(repo / ".git/objects");
    fs::create_directories(repo / ".git/objects");
    const TGitDates dates = ReadGitDates(Folder(repo));
    EXPECT_TRUE(dates.Dates.empty());
    EXPECT_THAT(dates.Note, HasSubstr(Folder(repo)));
    EXPECT_THAT(dates.Note, HasSubstr("fatal: "));
    EXPECT_EQ(dates.Note.find('\n'), std::string::npos);
}

TEST(GitDates, ARepositoryOfAnotherUserGivesGitsRefusalAsNote) {
    SKIP_WITHOUT_GIT();
    // Changing the owner of the folder needs root.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the repository to another user";
    test::TTempDir dir;
    const fs::path repo = dir.Path() / "repo";
    fs::create_directories(repo);
    Git(repo, {"init", "-q"});
    // Hands the work tree to another user and group id, so git refuses the repository and that
    // refusal is expected as the Note.
    ASSERT_EQ(::chown(repo.string().c_str(), 65534, 65534), 0);
    const TGitDates dates = ReadGitDates(Folder(repo));
    EXPECT_TRUE(dates.Dates.empty());
    EXPECT_THAT(dates.Note, HasSubstr("dubious ownership"));
}

TEST(GitDates, MissingGitGivesANoteOnlyForAWorkTree) {
    SKIP_WITHOUT_GIT();
    test::TTempDir dir;
    fs::create_directories(dir.Path() / "repo/sub");
    Git(dir.Path() / "repo", {"init", "-q"});
    fs::create_directories(dir.Path() / "plain");
    fs::create_directories(dir.Path() / "nothing-on-path");
    // PATH points to an empty folder only for the two reads and is restored before the checks; the
    // subfolder of a repository must still give a Note naming it, while the plain folder gives
    // none.
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", (dir.Path() / "nothing-on-path").string().c_str(), 1);
    const TGitDates inRepo = ReadGitDates(Folder(dir.Path() / "repo/sub"));
    const TGitDates plain = ReadGitDates(Folder(dir.Path() / "plain"));
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_THAT(inRepo.Note, HasSubstr("nicht installiert"));
    EXPECT_THAT(inRepo.Note, HasSubstr(Folder(dir.Path() / "repo/sub")));
    EXPECT_EQ(plain.Note, "");
}

TEST_F(GitDatesTest, CancellationPassesThroughUnchanged) {
    struct TStop {};
    // Whatever the callback throws, here a local struct, must leave ReadGitDates as it was thrown.
    EXPECT_THROW(ReadGitDates(Folder(FRepo), [] { throw TStop{}; }), TStop);
    // The run's own cancellation is an Error too: it must not turn into a note.
    EXPECT_THROW(ReadGitDates(Folder(FRepo), [] { throw Error(kUserAbortText); }), Error);
}

} // namespace
} // namespace veldrin
