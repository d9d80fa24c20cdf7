// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Error.h"
#include "base/Files.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#ifdef _WIN32
#include "base/LongPath.h"

#include <windows.h>
#else
#include "support/Watchdog.h"

#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#endif

#include <filesystem>
#include <map>
#include <set>

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Collects the bare names of a folder's direct entries into a sorted set. A test can then compare
// a folder's whole content in one equality, which also catches any temporary file a writer left
// behind.
std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

TEST(ReadFileBytes, ReadsEveryByteAndReportsWhatCannotBeRead) {
    test::TTempDir dir;
    // Six bytes: a NUL, a CR LF pair and 0xFF. The explicit length keeps the string from stopping
    // at the NUL, so the round trip shows the reader neither truncates nor translates line ends.
    std::string bytes("a\0b\r\n\xFF", 6);
    EXPECT_EQ(ReadFileBytes(dir.Write("f.bin", bytes)), bytes);
    // An empty file reads as an empty string, not as an error.
    EXPECT_EQ(ReadFileBytes(dir.Write("empty", "")), "");
    try {
        // A folder is refused with the reason "Es handelt sich um ein Verzeichnis.". The message
        // quotes the path exactly as it was given.
        ReadFileBytes(dir.Path());
        FAIL() << "a folder was read as a file";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Datei \"" + dir.Path().string() + "\" kann nicht geöffnet werden. Es handelt sich um ein Verzeichnis.");
    }
    try {
        ReadFileBytes(dir.Path() / "fehlt");
        FAIL() << "a missing file was read";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Datei \"" + (dir.Path() / "fehlt").string() +
                                             "\" kann nicht geöffnet werden. Datei oder Verzeichnis nicht gefunden.");
    }
}

#ifndef _WIN32
// A FIFO without a writer makes a plain open for reading wait, and /dev/zero never ends when read.
// Both must be refused without getting stuck on either.
TEST(ReadFileBytes, RefusesFifosAndDevicesWithoutBlocking) {
    test::TWatchdog watchdog;
    test::TTempDir dir;
    const fs::path fifo = dir.Path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& path : {fifo, fs::path("/dev/zero")}) {
        int error = 0;
        // OpenRegularFile does not throw for these. It reports the refusal through its
        // out-parameter as kNotRegularFile, while ReadFileBytes throws InputRefusedError.
        EXPECT_FALSE(OpenRegularFile(path, error).IsOpen()) << path;
        EXPECT_EQ(error, kNotRegularFile) << path;
        try {
            ReadFileBytes(path);
            FAIL() << path << " was read";
        } catch (const InputRefusedError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Datei \"" + path.string() + "\" kann nicht geöffnet werden. Es ist keine reguläre Datei.");
        }
    }
}

#endif

TEST(ReadFileBytes, RefusesFilesAboveTheBoundBeforeReadingThem) {
    test::TTempDir dir;
    const fs::path huge = dir.Path() / "riesig.ini";
    test::TTempDir::WriteFile(huge, "");
    // 1 << 30 is 1 GiB, far above the 64 MiB named in the message. The refusal must come from the
    // size alone, before any byte is read.
    fs::resize_file(huge, 1ull << 30);   // sparse: takes no disk space
    try {
        ReadFileBytes(huge);
        FAIL() << "a 1 GiB file was read";
    } catch (const InputRefusedError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Datei \"" + huge.string() + "\" kann nicht gelesen werden. Sie ist größer als 64 MiB.");
    }
    // With an explicit bound, a 10-byte file passes at 10 and is refused at 9, so the bound
    // includes its own value.
    fs::resize_file(huge, 10);
    EXPECT_EQ(ReadFileBytes(huge, 10).size(), 10u);
    EXPECT_THROW(ReadFileBytes(huge, 9), InputRefusedError);
}

TEST(WriteFileAtomic, CreatesReplacesAndKeepsPermissions) {
    test::TTempDir dir;
    auto target = dir.Path() / "a.txt";
    WriteFileAtomic(target, "eins");
    EXPECT_EQ(test::ReadAll(target), "eins");
#ifndef _WIN32
    ::chmod(target.c_str(), 0604);
#endif
    // The replacement keeps the 0604 mode of the file it replaces, instead of taking the mode a
    // freshly created file would get.
    WriteFileAtomic(target, "zwei");
    EXPECT_EQ(test::ReadAll(target), "zwei");
#ifndef _WIN32
    struct stat st {};
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
#endif
    // After both writes, only the target remains beside nothing else; no temporary file is left.
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"a.txt"});
}

#ifndef _WIN32
TEST(WriteFileAtomic, KeepsOwnerAndGroupOfTheReplacedFile) {
    const passwd* nobody = ::getpwnam("nobody");
    const group* web = ::getgrnam("www-data");
    // Giving a file to another owner needs root. The test also needs a user and a group that
    // differ from root's own.
    if (::geteuid() != 0 || !nobody || !web) GTEST_SKIP() << "needs root, user nobody and group www-data";
    test::TTempDir dir;
    auto target = dir.Write("sitemap.xml", "alt");
    ASSERT_EQ(::chown(target.c_str(), nobody->pw_uid, web->gr_gid), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // The write replaces the file, so the new file would otherwise belong to root, the writing
    // user. Owner, group and mode 0640 must all carry over.
    WriteFileAtomic(target, "neu");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody->pw_uid);
    EXPECT_EQ(st.st_gid, web->gr_gid);
    // The 07777 mask also covers the setuid, setgid and sticky bits, so none of them may appear.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(test::ReadAll(target), "neu");
}

// A site folder with a regular file inside (also below a subfolder) and outside it, and things that are
// not regular files, for links at an output path to point at.
class OutputPathTest : public ::testing::Test {
protected:
    // Builds site/unten/ziel.html inside the site and draussen/ziel.html outside it. Adds a FIFO
    // on each side, a folder link site/raus pointing outside, and a bound Unix socket at
    // site/sock.
    void SetUp() override {
        dir.Write("site/unten/ziel.html", "innen");
        dir.Write("draussen/ziel.html", "aussen");
        ASSERT_EQ(::mkfifo((Site() / "pipe").c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo((dir.Path() / "draussen" / "pipe").c_str(), 0600), 0);
        fs::create_directory_symlink("../draussen", Site() / "raus");
        socketFd = TFileHandle(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socketPath = (Site() / "sock").string();
        // sun_path is a fixed array. A longer path would not fit, so the test stops here instead.
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        // copy() writes no terminating NUL. The zero-initialised address supplies it, and the
        // check above leaves room for that byte.
        socketPath.copy(address.sun_path, socketPath.size());
        ASSERT_EQ(::bind(socketFd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    fs::path Site() const { return dir.Path() / "site"; }
    fs::path Output() const { return Site() / "sitemap.xml"; }
    // Every entry below the test folder with its content (or its kind), to show what a refused write left.
    std::map<std::string, std::string> State() const {
        std::map<std::string, std::string> state;
        AddState(dir.Path(), state);
        return state;
    }
    // Walks depth first, keying each entry by its path relative to the test root. A link is
    // recorded by its text, a regular file by its content, a folder as "/", and anything else,
    // such as a FIFO or socket, as "?".
    void AddState(const fs::path& folder, std::map<std::string, std::string>& state) const {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string rel = entry.path().lexically_relative(dir.Path()).string();
            // symlink_status is used so a link is described as itself. Otherwise site/raus would
            // be entered and draussen listed a second time.
            const fs::file_status status = fs::symlink_status(entry.path());
            if (fs::is_symlink(status)) {
                state[rel] = "-> " + fs::read_symlink(entry.path()).string();
            } else if (fs::is_regular_file(status)) {
                state[rel] = test::ReadAll(entry.path());
            } else if (fs::is_directory(status)) {
                state[rel] = "/";
                AddState(entry.path(), state);
            } else {
                state[rel] = "?";
            }
        }
    }

    test::TTempDir dir;
    // Holds the socket open for the fixture's lifetime.
    TFileHandle socketFd;
};

// One row per thing at the output path. An empty Written means the write must throw, and the
// message must end in Reason.
struct TLinkCase {
    const char* Link;      // the link's text at the output path; empty: what stands there is given by Name
    const char* Name;      // what stands at sitemap.xml when Link is empty (created in the test: pipe, sock, ordner)
    const char* Written;   // the file that receives the text; empty: refused
    const char* Reason;    // the reason of the refusal
};

// Link texts resolve from site/. "../site/unten/ziel.html" leaves the site and comes back in, so
// it is accepted. "sitemap.xml" points at itself and so meets the loop error. A trailing slash, as
// in "unten/", still names the folder.
const TLinkCase kLinkCases[] = {
    {"unten/ziel.html", "", "site/unten/ziel.html", ""},
    // ".." after a folder link is taken physically: draussen/../unten does not exist.
    {"raus/../unten/ziel.html", "", "", "Sie ist eine symbolische Verknüpfung, deren Ziel nicht existiert."},
    {"../site/unten/ziel.html", "", "site/unten/ziel.html", ""},
    {"../draussen/ziel.html", "", "", "Sie ist eine symbolische Verknüpfung, die aus ihrem Verzeichnis hinausführt."},
    {"raus/ziel.html", "", "", "Sie ist eine symbolische Verknüpfung, die aus ihrem Verzeichnis hinausführt."},
    {"fehlt.html", "", "", "Sie ist eine symbolische Verknüpfung, deren Ziel nicht existiert."},
    {"fehlt/neu.html", "", "", "Sie ist eine symbolische Verknüpfung, deren Ziel nicht existiert."},
    {"../draussen/neu.html", "", "", "Sie ist eine symbolische Verknüpfung, die aus ihrem Verzeichnis hinausführt."},
    {"../draussen/pipe", "", "", "Sie ist eine symbolische Verknüpfung, die aus ihrem Verzeichnis hinausführt."},
    {"pipe", "", "", "Es ist keine reguläre Datei."},
    {"unten", "", "", "Es handelt sich um ein Verzeichnis."},
    {"unten/", "", "", "Es handelt sich um ein Verzeichnis."},
    {"sitemap.xml", "", "", "Zu viele Ebenen symbolischer Verknüpfungen."},
    {"", "pipe", "", "Es ist keine reguläre Datei."},
    {"", "sock", "", "Es ist keine reguläre Datei."},
    {"", "unten", "", "Es handelt sich um ein Verzeichnis."},
};

TEST_F(OutputPathTest, WritesOnlyToARegularFileInsideTheFolder) {
    for (const TLinkCase& c : kLinkCases) {
        SCOPED_TRACE(std::string(c.Link) + c.Name);
        // An accepted earlier row wrote "neu" into ziel.html, so its content is reset before each
        // row.
        test::TTempDir::WriteFile(Site() / "unten" / "ziel.html", "innen");
        // With Name set, the output path is that entry itself.
        const fs::path output = *c.Name ? Site() / c.Name : Output();
        // fs::remove returns false for a missing entry without throwing, so the first row, and
        // rows that leave no link, still work.
        fs::remove(Output());
        if (*c.Link) fs::create_symlink(c.Link, Output());
        // The snapshot is taken after the link is made, so the link itself must survive unchanged.
        auto expected = State();
        try {
            WriteFileAtomic(output, "neu");
            EXPECT_STRNE(c.Written, "") << "written";
            // On success, only the file named by Written may change, and only to "neu".
            expected[c.Written] = "neu";
        } catch (const Error& e) {
            // The message quotes the output path as given (the link, not its target), followed by
            // the row's reason.
            EXPECT_EQ(std::string(e.what()), "Datei \"" + output.string() + "\" kann nicht erstellt werden. " + c.Reason);
        }
        EXPECT_EQ(State(), expected);   // the link kept, nothing else touched, no temporary file left
    }
}

TEST_F(OutputPathTest, ADeviceIsNeverReplaced) {
    // Only root may create device nodes.
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes devices";
    // A device as /dev/null is, made in the test's folder.
    ASSERT_EQ(::mknod((dir.Path() / "draussen" / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    ASSERT_EQ(::mknod((Site() / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    fs::create_symlink("../draussen/null", Output());
    // Both a link to a device outside the site and a device inside it are refused by both writers.
    for (const fs::path& path : {Output(), Site() / "null"}) {
        EXPECT_THROW(WriteFileAtomic(path, "neu"), Error) << path;
        EXPECT_THROW(CreateFileExclusive(path, "neu"), Error) << path;
    }
    // Both nodes must still be devices afterwards. A rename over either one would have swapped it
    // for a regular file.
    EXPECT_TRUE(fs::is_character_file(dir.Path() / "draussen" / "null"));
    EXPECT_TRUE(fs::is_character_file(Site() / "null"));
}

// The same rows apply, but nothing may change in any case. For accepted rows a regular file is
// already there, so CreateFileExclusive returns false and writes nothing.
TEST_F(OutputPathTest, CreatingExclusivelyKeepsToTheSameRules) {
    for (const TLinkCase& c : kLinkCases) {
        SCOPED_TRACE(std::string(c.Link) + c.Name);
        const fs::path output = *c.Name ? Site() / c.Name : Output();
        fs::remove(Output());
        if (*c.Link) fs::create_symlink(c.Link, Output());
        const auto before = State();
        try {
            EXPECT_FALSE(CreateFileExclusive(output, "neu"));   // a regular file is there
            EXPECT_STRNE(c.Written, "");
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Datei \"" + output.string() + "\" kann nicht erstellt werden. " + c.Reason);
        }
        EXPECT_EQ(State(), before);
    }
    // Once the link is gone the name is free, so creation succeeds and returns true.
    fs::remove(Output());
    EXPECT_TRUE(CreateFileExclusive(Output(), "neu"));
    EXPECT_EQ(test::ReadAll(Output()), "neu");
}

// The folder in the path is a link (verknuepft to echt), and the final entry is a link inside it
// to ziel.html. The write reaches ziel.html and leaves sitemap.html a link. So a linked parent
// folder does not count as a link leading out of its folder.
TEST(WriteFileAtomic, AFolderNamedThroughALinkIsTheFolderOfItsFiles) {
    test::TTempDir dir;
    dir.Write("echt/ziel.html", "alt");
    fs::create_directory_symlink("echt", dir.Path() / "verknuepft");
    fs::create_symlink("ziel.html", dir.Path() / "echt" / "sitemap.html");
    WriteFileAtomic(dir.Path() / "verknuepft" / "sitemap.html", "neu");
    EXPECT_EQ(test::ReadAll(dir.Path() / "echt" / "ziel.html"), "neu");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "echt" / "sitemap.html"));
}

#endif

TEST(WriteFileAtomic, MissingFolderRaisesAndLeavesNothing) {
    test::TTempDir dir;
    // Nothing can be created in a missing folder, so the test root must stay empty; no temporary
    // file may appear elsewhere either.
    EXPECT_THROW(WriteFileAtomic(dir.Path() / "fehlt" / "a.txt", "x"), Error);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 0);
}

TEST(WriteFileAtomic, SavesUnderAName255BytesLong) {
    test::TTempDir dir;
    // 63 bytes + 2 for the UTF-8 ä + 182 + 8 for ".prj.xml" makes 255. A temporary name shaped
    // like those in IsOwnTempFileName (a dot, the name, then .veldrin-XXXXXX.tmp) would be longer
    // for this name. Yet creating and replacing must both succeed and leave one entry.
    const fs::path target = dir.Path() / (std::string(63, 'p') + "ä" + std::string(182, 'q') + ".prj.xml");
    ASSERT_EQ(PathText(target.filename()).size(), 255u);
    WriteFileAtomic(target, "x");
    WriteFileAtomic(target, "y");
    EXPECT_EQ(ReadFileBytes(target), "y");
    EXPECT_EQ(Names(dir.Path()).size(), 1u);
}

TEST(WriteFileAtomic, RemovesOnlyStaleTemporaryFilesOfItsTarget) {
    test::TTempDir dir;
    // Of the four entries, only this one is removed. It fits the pattern for sitemap.xml and
    // nobody holds it. busy fits too but is held, other belongs to another target, and foreign has
    // three characters instead of six.
    auto stale = dir.Write(".sitemap.xml.veldrin-aB3xY9.tmp", "abgebrochen");
    auto busy = dir.Write(".sitemap.xml.veldrin-Busy01.tmp", "in Arbeit");
    auto other = dir.Write(".sitemap.html.veldrin-aB3xY9.tmp", "anderes Ziel");
    auto foreign = dir.Write(".sitemap.xml.veldrin-aB3.tmp", "nicht von uns");
#ifdef _WIN32
    // As a writer at work holds it: open, sharing no delete access.
    const HANDLE lock = CreateFileW(busy.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
#else
    // A read-only descriptor is enough to take an exclusive flock.
    TFileHandle lock(::open(busy.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(lock.Get(), LOCK_EX), 0);   // as a writer at work holds it
#endif
    WriteFileAtomic(dir.Path() / "sitemap.xml", "neu");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(busy));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(foreign));
#ifdef _WIN32
    CloseHandle(lock);
#endif
}

#ifndef _WIN32
// Returns the permission bits, including setuid, setgid and sticky. If stat fails, the failure is
// recorded and the zeroed struct yields 0.
mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(WritePrivateFileAtomic, MakesFilesForTheUserAloneAndNeverWidens) {
    test::TTempDir dir;
    // With umask 022 an ordinary new file gets 0644. The private writer must ignore that and give
    // 0600. The old umask is restored at the end.
    const mode_t saved = ::umask(022);
    const fs::path shared = dir.Path() / "sitemap.xml", own = dir.Path() / "veldrin.ini";
    WriteFileAtomic(shared, "neu");
    WritePrivateFileAtomic(own, "neu");
    EXPECT_EQ(ModeOf(shared), 0644u);
    EXPECT_EQ(ModeOf(own), 0600u);
    // An existing file loses what others could do with it and keeps what its owner could not.
    for (const auto& [before, after] : {std::pair<mode_t, mode_t>{0664, 0600}, {0640, 0600}, {0600, 0600}, {0400, 0400},
                                       {04755, 0600}}) {
        ASSERT_EQ(::chmod(own.c_str(), before), 0);
        if (::geteuid() != 0 && (before & 0200) == 0) continue;   // only root writes a read-only file
        WritePrivateFileAtomic(own, "wieder");
        EXPECT_EQ(ModeOf(own), after) << std::oct << before;
        EXPECT_EQ(test::ReadAll(own), "wieder");
    }
    ::umask(saved);
}

#endif

// The guard's callable runs just before each commit of the three writers. If it throws, that
// commit is abandoned with its temporary file removed, and the target stays as it was.
TEST(TCommitGuard, ItsCheckComesJustBeforeEachCommitAndCanAbandonIt) {
    test::TTempDir dir;
    const fs::path target = dir.Write("sitemap.xml", "alt");
    std::vector<std::set<std::string>> seen;   // the folder's names at each check
    bool refuse = false;
    {
        TCommitGuard guard([&] {
            seen.push_back(Names(dir.Path()));
            if (refuse) throw Error("Abbruch durch Benutzer");
        });
        WriteFileAtomic(target, "neu");
        EXPECT_TRUE(CreateFileExclusive(dir.Path() / "b.html", "neu"));
        // Two checks so far: one for the atomic write and one for the exclusive creation.
        ASSERT_EQ(seen.size(), 2u);
        // The complete temporary file stands beside the old target when the check comes.
        EXPECT_EQ(seen[0].size(), 2u);
        EXPECT_EQ(test::ReadAll(target), "neu");
        // From now on the check throws, so the next three writes must fail.
        refuse = true;
        EXPECT_THROW(WriteFileAtomic(target, "verworfen"), Error);
        EXPECT_THROW(CreateFileExclusive(dir.Path() / "c.html", "verworfen"), Error);
        {
            // The inner guard's empty check replaces the outer one for this scope. The outer check
            // is not called, so d.ini is written.
            TCommitGuard inner([] {});   // the innermost guard has the say
            WritePrivateFileAtomic(dir.Path() / "d.ini", "neu");
        }
        EXPECT_THROW(WritePrivateFileAtomic(dir.Path() / "d.ini", "verworfen"), Error);
    }
    // 2 accepted + 3 refused = 5. The write under the inner guard added none.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(test::ReadAll(target), "neu");
    EXPECT_EQ(test::ReadAll(dir.Path() / "d.ini"), "neu");
    // Every refused write removed its temporary file, and c.html was never created.
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"b.html", "d.ini", "sitemap.xml"}));
    WriteFileAtomic(target, "ohne Wache");   // the guard is gone with its scope
    EXPECT_EQ(test::ReadAll(target), "ohne Wache");
}

// An accepted name is a dot, a non-empty target name, ".veldrin-", six letters or digits, then
// ".tmp". Each rejected name breaks one part of this: no leading dot, five characters, text after
// .tmp, a hyphen among the six, another suffix, an empty target name, or nothing at all.
TEST(IsOwnTempFileName, KnowsTheWritersNames) {
    for (const char* name : {".sitemap.xml.veldrin-aB3xY9.tmp", ".x.veldrin-000000.tmp"})
        EXPECT_TRUE(IsOwnTempFileName(name)) << name;
    for (const char* name : {"sitemap.xml.veldrin-aB3xY9.tmp", ".sitemap.xml.veldrin-aB3xY.tmp",
                             ".sitemap.xml.veldrin-aB3xY9.tmpx", ".sitemap.xml.veldrin-aB-xY9.tmp", ".sitemap.xml.XXXXXX",
                             ".veldrin-aB3xY9.tmp", ""})
        EXPECT_FALSE(IsOwnTempFileName(name)) << name;
}

TEST(CreateFileExclusive, NeverReplacesAnExistingFile) {
    test::TTempDir dir;
    auto target = dir.Write("a.txt", "alt");
    // An existing name yields false and the old content stays; a free name yields true with the
    // new content.
    EXPECT_FALSE(CreateFileExclusive(target, "neu"));
    EXPECT_EQ(test::ReadAll(target), "alt");
    EXPECT_TRUE(CreateFileExclusive(dir.Path() / "b.txt", "neu"));
    EXPECT_EQ(test::ReadAll(dir.Path() / "b.txt"), "neu");
}

#ifdef _WIN32
// Windows: paths come as UTF-8 text with either separator, and every name with umlauts is stored as such.
TEST(WindowsFiles, UmlautsAndEitherSeparatorNameOneFile) {
    test::TTempDir dir;
    const std::string folder = dir.Path().string();
    WriteFileAtomic(fs::path(folder + "\\grüße.xml"), "eins");
    // The second write, with a forward slash, replaces the first file rather than making another.
    WriteFileAtomic(fs::path(folder + "/grüße.xml"), "zwei");
    EXPECT_EQ(ReadFileBytes(dir.Path() / L"GR\u00fc\u00dfE.XML"), "zwei");   // names compare without case
    ASSERT_EQ(Names(dir.Path()).size(), 1u);
    // The UTF-8 text is stored as the real characters ü and ß, not as bytes of a code page.
    EXPECT_EQ(fs::directory_iterator(dir.Path())->path().filename().wstring(), L"gr\u00fc\u00dfe.xml");
    try {
        ReadFileBytes(fs::path(folder + "\\fehlt-ä.xml"));
        FAIL() << "a missing file was read";
    } catch (const Error& e) {
        // The message repeats the path in UTF-8 exactly as given, with its backslash.
        EXPECT_EQ(std::string(e.what()), "Datei \"" + folder +
                                             "\\fehlt-ä.xml\" kann nicht geöffnet werden. Datei oder Verzeichnis nicht gefunden.");
    }
}

TEST(WindowsFiles, AFileIsReplacedUnderTheNameItHas) {
    test::TTempDir dir;
    dir.Write("Sitemap.XML", "alt");
    // The replacement keeps the existing spelling "Sitemap.XML". Creating a name that differs only
    // in case counts as existing, so it returns false.
    WriteFileAtomic(dir.Path() / "sitemap.xml", "neu");
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"Sitemap.XML"});
    EXPECT_EQ(ReadFileBytes(dir.Path() / "Sitemap.XML"), "neu");
    EXPECT_FALSE(CreateFileExclusive(dir.Path() / "SITEMAP.xml", "nie"));
}

TEST(WindowsFiles, PathsBeyondTheOldLimitOf260Characters) {
    test::TTempDir dir;
    std::string path = dir.Path().string();
    while (path.size() < 400) path += "\\ordner-mit-langem-namen";
    // Folders are made through the "\\?\" prefix. WriteFileAtomic, ReadFileBytes and StatLongPath
    // are given the plain path of more than 400 characters, so they must reach it themselves.
    ASSERT_TRUE(fs::create_directories(fs::path(L"\\\\?\\" + fs::path(path).wstring())));
    const std::string file = path + "\\sitemap.xml";
    WriteFileAtomic(file, "tief");
    WriteFileAtomic(file, "tiefer");
    EXPECT_EQ(ReadFileBytes(file), "tiefer");
    struct stat st {};
    ASSERT_TRUE(StatLongPath(file, st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // "tiefer" is 6 bytes, so the second write fully replaced the first.
    EXPECT_EQ(st.st_size, 6);
    EXPECT_FALSE(CreateFileExclusive(file, "nie"));
    std::error_code ignored;   // beyond what the plain path reaches
    // Removal uses the prefixed path, as the comment above notes.
    fs::remove_all(fs::path(L"\\\\?\\" + dir.Path().wstring()), ignored);
}

TEST(WindowsFiles, DeviceNamesAreNeverWrittenNorRead) {
    test::TTempDir dir;
    // Device names are refused even with an extension or in any case, and nothing is created in
    // the folder.
    for (const char* name : {"NUL", "nul.xml", "COM1", "con", "LPT9.txt"}) {
        const fs::path path = dir.Path() / name;
        try {
            WriteFileAtomic(path, "neu");
            FAIL() << name << " was written";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Datei \"" + path.string() + "\" kann nicht erstellt werden. Es ist keine reguläre Datei.");
        }
        EXPECT_THROW(CreateFileExclusive(path, "neu"), Error) << name;
    }
    EXPECT_TRUE(Names(dir.Path()).empty());
    int error = 0;
    // The bare name NUL is refused as not a regular file, like a device on other systems.
    EXPECT_FALSE(OpenRegularFile("NUL", error).IsOpen());
    EXPECT_EQ(error, kNotRegularFile);
    EXPECT_THROW(ReadFileBytes(dir.Path() / "nul"), InputRefusedError);
}

TEST(WindowsFiles, AReadOnlyTargetIsKept) {
    test::TTempDir dir;
    const fs::path target = dir.Write("sitemap.xml", "alt");
    fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    try {
        WriteFileAtomic(target, "neu");
        FAIL() << "a read-only file was replaced";
    } catch (const Error& e) {
        // The write must fail with access denied, and no temporary file may remain beside the kept
        // target.
        EXPECT_THAT(std::string(e.what()), HasSubstr("Zugriff verweigert."));
    }
    EXPECT_EQ(ReadFileBytes(target), "alt");
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"sitemap.xml"});
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
}

TEST(WindowsFiles, SameFileKnowsAFileByAnyOfItsNames) {
    test::TTempDir dir;
    const std::string a = dir.Write("seite.html", "a").string(), b = dir.Write("andere.html", "b").string();
    std::string upper = a;
    // The whole path, folder included, is uppercased. It still opens the same file only because
    // Windows names compare without case.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct stat first {}, second {}, other {};
    ASSERT_TRUE(OpenRegularFile(a, &first).IsOpen());
    ASSERT_TRUE(OpenRegularFile(upper, &second).IsOpen());
    ASSERT_TRUE(OpenRegularFile(b, &other).IsOpen());
    // SameFile compares the stat results from the two opens. Two spellings of one name match,
    // while a different file does not.
    EXPECT_TRUE(SameFile(first, second));
    EXPECT_FALSE(SameFile(first, other));
}
#endif

} // namespace
} // namespace veldrin
