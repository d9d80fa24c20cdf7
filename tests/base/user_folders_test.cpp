// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program keeps its files: beside a portable copy, in the user's own folders otherwise,
// and never in a folder that another account owns or may write into.
#include "base/Error.h"
#include "base/UserFolders.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <pwd.h>
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Sets an environment variable for one test and restores it afterwards.
class TEnv {
public:
    TEnv(const char* name, const char* value) : FName(name) {
        if (const char* old = std::getenv(name)) FOld = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~TEnv() { FOld ? ::setenv(FName, FOld->c_str(), 1) : ::unsetenv(FName); }
    TEnv(const TEnv&) = delete;
    TEnv& operator=(const TEnv&) = delete;

private:
    const char* FName;
    std::optional<std::string> FOld;
};

#ifndef _WIN32
constexpr uid_t kNobody = 65534;

fs::perms ModeOf(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

void SetMode(const fs::path& path, unsigned mode) { fs::permissions(path, fs::perms(mode)); }

std::string AccountHome() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// The message of the veldrin::Error that `action` raises, empty when it raises none.
template <class F> std::string ErrorOf(F action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

TEST(UserFolders, AProgramFolderOfTheUsersAloneKeepsEverything) {
    test::TTempDir dir;
    TEnv data("XDG_DATA_HOME", "/elsewhere/data");
    const TFileHomes homes = FileHomesFor(dir.Folder());
    EXPECT_FALSE(homes.Installed);
    EXPECT_EQ(homes.DataFolder, dir.Folder());
    EXPECT_EQ(homes.SettingsFolder, dir.Folder());
}

TEST(UserFolders, AFolderThatIsNoPortablePlaceUsesTheXdgFolders) {
    struct TCase {
        const char* Data;
        const char* Config;
        const char* State;
        std::string ExpectedData, ExpectedSettings, ExpectedState;
    };
    const TCase cases[] = {
        {"/x/daten", "/x/konf/", "/x/zustand", "/x/daten/veldrin/", "/x/konf/veldrin/", "/x/zustand/veldrin/"},
        {nullptr, nullptr, nullptr, "/home/anna/.local/share/veldrin/", "/home/anna/.config/veldrin/",
         "/home/anna/.local/state/veldrin/"},
        // Relative values are not XDG folders.
        {"daten", "", "z", "/home/anna/.local/share/veldrin/", "/home/anna/.config/veldrin/",
         "/home/anna/.local/state/veldrin/"},
    };
    TEnv home("HOME", "/home/anna");
    for (const TCase& c : cases) {
        TEnv data("XDG_DATA_HOME", c.Data);
        TEnv config("XDG_CONFIG_HOME", c.Config);
        TEnv state("XDG_STATE_HOME", c.State);
        const TFileHomes homes = FileHomesFor("/gibt/es/nicht/");
        EXPECT_TRUE(homes.Installed);
        EXPECT_EQ(homes.DataFolder, c.ExpectedData);
        EXPECT_EQ(homes.SettingsFolder, c.ExpectedSettings);
        EXPECT_EQ(StateFolderPath(), c.ExpectedState);
    }
}

// Without a usable HOME the files go below the account's home, never into a shared folder such as /tmp.
TEST(UserFolders, WithoutAUsableHomeTheAccountsHomeIsUsed) {
    const std::string accountHome = AccountHome();
    ASSERT_FALSE(accountHome.empty());
    TEnv data("XDG_DATA_HOME", nullptr);
    TEnv state("XDG_STATE_HOME", nullptr);
    for (const char* value : {static_cast<const char*>(nullptr), "", "relativ/heim"}) {
        TEnv home("HOME", value);
        EXPECT_EQ(UserHome(), fs::path(accountHome).lexically_normal().string());
        EXPECT_EQ(FileHomesFor("/gibt/es/nicht/").DataFolder, UserHome() + "/.local/share/veldrin/");
        EXPECT_EQ(StateFolderPath(), UserHome() + "/.local/state/veldrin/");
    }
}

// An account without an entry in the password database, started without HOME, gets the message.
TEST(UserFolders, WithoutAnyHomeTheProgramStopsWithAMessage) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can take the rights of an account without an entry";
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        constexpr uid_t kNoEntry = 3999999;
        if (::setgid(kNoEntry) != 0 || ::setuid(kNoEntry) != 0) ::_exit(2);
        ::unsetenv("HOME");
        const std::string message = ErrorOf([] { FileHomesFor("/gibt/es/nicht/"); });
        (void)!::write(pipeEnds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(message, "Das Benutzerverzeichnis kann nicht ermittelt werden: HOME ist nicht gesetzt oder kein "
                       "absoluter Pfad, und das Konto hat keinen Eintrag mit Benutzerverzeichnis.");
}

// What the program makes is the user's alone; the parents it needs get the usual modes.
TEST(UserFolders, MadeFoldersAreTheUsersAlone) {
    test::TTempDir home;
    TEnv homeVariable("HOME", home.Path().c_str());
    TEnv data("XDG_DATA_HOME", nullptr);
    const std::string folder = FileHomesFor("/gibt/es/nicht/").DataFolder;
    EXPECT_EQ(MadeUserFolder(folder), folder);
    EXPECT_EQ(ModeOf(folder), fs::perms(0700));
    EXPECT_EQ(ModeOf(home.Path() / ".local/share"), ModeOf(home.Path() / ".local"));
    EXPECT_EQ(MadeUserFolder(folder), folder);   // a second time: it is there and it is the user's
}

TEST(UserFolders, FoldersOthersMayWriteIntoAreRefused) {
    struct TCase {
        const char* Folder;   // below the temporary home, "" for the home itself
        unsigned Mode;
        bool Refused;
    };
    const TCase cases[] = {
        {"", 0775, true},   // another account of the group could replace .config
        {"", 0757, true},
        {"", 01777, false},   // sticky: others cannot replace what lies in it
        {".config", 0770, true},
        {".config/veldrin", 0750, false},
        {".config/veldrin", 0770, true},   // the folder of the files: no one else may add one
        {".config/veldrin", 01777, true},
    };
    for (const TCase& c : cases) {
        test::TTempDir home;
        TEnv homeVariable("HOME", home.Path().c_str());
        TEnv config("XDG_CONFIG_HOME", nullptr);
        fs::create_directories(home.Path() / ".config/veldrin");
        const fs::path judged = c.Folder[0] ? home.Path() / c.Folder : home.Path();
        SetMode(judged, c.Mode);
        const std::string message = ErrorOf([] { MadeUserFolder(FileHomesFor("/gibt/es/nicht/").SettingsFolder); });
        SCOPED_TRACE(std::string(c.Folder) + " " + std::to_string(c.Mode));
        if (c.Refused)
            EXPECT_EQ(message, "Der Ordner \"" + judged.lexically_normal().string() +
                                   "\" wird nicht verwendet, weil außer Ihnen auch andere Konten in ihn schreiben "
                                   "dürfen.");
        else
            EXPECT_EQ(message, "");
        SetMode(judged, 0700);
    }
}

// A folder owned by another account and one of the user's own when the program runs as root.
fs::path GiveAway(const fs::path& folder) {
    if (::chown(folder.c_str(), kNobody, kNobody) != 0) return {};
    return folder;
}

TEST(UserFolders, AHomeOfAnotherAccountIsRefusedAndNothingIsMadeInIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another account";
    test::TTempDir home;
    ASSERT_FALSE(GiveAway(home.Path()).empty());
    TEnv homeVariable("HOME", home.Path().c_str());
    TEnv data("XDG_DATA_HOME", nullptr);
    const std::string message = ErrorOf([] { MadeUserFolder(FileHomesFor("/gibt/es/nicht/").DataFolder); });
    EXPECT_EQ(message, "Der Ordner \"" + home.Path().string() +
                           "\" wird nicht verwendet, weil er einem anderen Konto gehört.");
    EXPECT_TRUE(fs::is_empty(home.Path()));
    // Also a folder of the program's that someone else made first.
    TEnv ownHome("HOME", nullptr);
    TEnv otherData("XDG_DATA_HOME", (home.Path() / "daten").c_str());
    ASSERT_TRUE(fs::create_directories(home.Path() / "daten/veldrin"));
    ASSERT_FALSE(GiveAway(home.Path() / "daten/veldrin").empty());
    ASSERT_EQ(::chown(home.Path().c_str(), 0, 0), 0);
    ASSERT_EQ(::chown((home.Path() / "daten").c_str(), 0, 0), 0);
    EXPECT_THAT(ErrorOf([] { MadeUserFolder(FileHomesFor("/gibt/es/nicht/").DataFolder); }),
                HasSubstr("daten/veldrin\" wird nicht verwendet, weil er einem anderen Konto gehört."));
}

TEST(UserFolders, AnInstalledProgramNeverKeepsItsFilesBesideItself) {
    EXPECT_TRUE(InSystemLocation("/usr/bin/"));
    EXPECT_TRUE(InSystemLocation("/usr/local/bin"));
    EXPECT_TRUE(InSystemLocation("/opt/veldrin/"));
    EXPECT_TRUE(InSystemLocation("/lib/x86_64-linux-gnu/"));
    EXPECT_FALSE(InSystemLocation("/home/anna/Dokumente/Veldrin/"));
    EXPECT_FALSE(InSystemLocation("/tmp/usr/bin/"));
    EXPECT_FALSE(InSystemLocation("/user/bin/"));
    TEnv home("HOME", "/home/anna");
    // Also for root, who may write there.
    EXPECT_TRUE(FileHomesFor("/usr/bin/").Installed);
    // Judged by where the folder really lies.
    test::TTempDir dir;
    fs::create_directory_symlink("/usr/bin", dir.Path() / "bin");
    EXPECT_TRUE(InSystemLocation(dir.Folder() + "bin/"));
    EXPECT_TRUE(FileHomesFor(dir.Folder() + "bin/").Installed);
}

TEST(UserFolders, OnlyAFolderOfTheUsersAloneIsAPortablePlace) {
    TEnv home("HOME", "/home/anna");
    test::TTempDir dir;
    EXPECT_TRUE(PortableFolder(dir.Folder()));
    SetMode(dir.Path(), 0777);
    EXPECT_FALSE(PortableFolder(dir.Folder()));
    EXPECT_TRUE(FileHomesFor(dir.Folder()).Installed);
    if (::geteuid() == 0) {
        ASSERT_FALSE(GiveAway(dir.Path()).empty());
        EXPECT_FALSE(PortableFolder(dir.Folder()));   // root may write, yet the folder is someone else's
        SetMode(dir.Path(), 0755);
        EXPECT_FALSE(PortableFolder(dir.Folder()));
    }
}

TEST(UserFolders, WritableMeansTheUserMayWrite) {
    test::TTempDir dir;
    EXPECT_TRUE(FolderWritable(dir.Folder()));
    EXPECT_FALSE(FolderWritable(dir.Folder() + "fehlt/"));
    EXPECT_FALSE(FolderWritable(""));
}

TEST(UserFolders, ASettingsFileIsReadOnlyWhenItIsTheUsersAlone) {
    test::TTempDir dir;
    const fs::path file = dir.Write("veldrin.ini", "[Options]\nAllowSpecial=1\n");
    const std::string path = file.string();
    EXPECT_EQ(ErrorOf([&] { CheckOwnSettingsFile(path); }), "");
    EXPECT_EQ(ErrorOf([&] { CheckOwnSettingsFile(dir.Folder() + "fehlt.ini"); }), "");
    for (unsigned mode : {0664u, 0646u}) {
        SetMode(file, mode);
        EXPECT_EQ(ErrorOf([&] { CheckOwnSettingsFile(path); }),
                  "Die Einstellungsdatei \"" + path +
                      "\" wird nicht verwendet, weil außer Ihnen auch andere Konten sie ändern dürfen.");
    }
    if (::geteuid() == 0) {
        SetMode(file, 0644);
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
        EXPECT_EQ(ErrorOf([&] { CheckOwnSettingsFile(path); }),
                  "Die Einstellungsdatei \"" + path + "\" wird nicht verwendet, weil sie einem anderen Konto gehört.");
    }
}

#else
// Windows: the access lists decide who may write; the program's files lie in the application data folders
// unless the program folder is a portable place, and the XDG variables still move them when set to a full path.
TEST(UserFolders, AWritableFolderOutsideTheProgramFilesIsAPortablePlaceOnWindows) {
    test::TTempDir dir;
    EXPECT_TRUE(FolderWritable(dir.Folder()));
    EXPECT_TRUE(PortableFolder(dir.Folder()));
    EXPECT_EQ(FileHomesFor(dir.Folder()).DataFolder, dir.Folder());
    EXPECT_FALSE(FolderWritable(dir.Folder() + "fehlt/"));
    EXPECT_FALSE(PortableFolder(dir.Folder() + "fehlt/"));
    // The probe leaves nothing behind.
    EXPECT_TRUE(fs::is_empty(dir.Path()));
    const char* programFiles = std::getenv("ProgramFiles");
    ASSERT_NE(programFiles, nullptr);
    EXPECT_TRUE(InSystemLocation(std::string(programFiles) + "/Veldrin"));
    EXPECT_FALSE(InSystemLocation(dir.Folder()));
}

TEST(UserFolders, AnInstalledProgramUsesTheApplicationDataFoldersOrTheXdgVariablesOnWindows) {
    const char* programFiles = std::getenv("ProgramFiles");
    ASSERT_NE(programFiles, nullptr);
    const std::string installed = std::string(programFiles) + "/Veldrin/";
    {
        const TEnv data("XDG_DATA_HOME", ""), config("XDG_CONFIG_HOME", "relativ"), state("XDG_STATE_HOME", "");
        const TFileHomes homes = FileHomesFor(installed);
        EXPECT_TRUE(homes.Installed);
        const std::string roaming = std::getenv("APPDATA");
        EXPECT_EQ(fs::path(homes.DataFolder), fs::path(roaming + "/veldrin/"));
        EXPECT_EQ(fs::path(homes.SettingsFolder), fs::path(roaming + "/veldrin/"));
        EXPECT_EQ(fs::path(StateFolderPath()), fs::path(std::string(std::getenv("LOCALAPPDATA")) + "/veldrin/"));
    }
    test::TTempDir dir;
    const TEnv data("XDG_DATA_HOME", (dir.Folder() + "daten").c_str()),
        state("XDG_STATE_HOME", (dir.Folder() + "stand").c_str());
    EXPECT_EQ(fs::path(FileHomesFor(installed).DataFolder), fs::path(dir.Folder() + "daten/veldrin/"));
    EXPECT_EQ(fs::path(StateFolderPath()), fs::path(dir.Folder() + "stand/veldrin/"));
    const std::string made = MadeUserFolder(StateFolderPath());
    EXPECT_TRUE(fs::is_directory(fs::path(made)));
    CheckOwnSettingsFile(dir.Folder() + "veldrin.ini");  // no owner to judge there: never raises
}
#endif

} // namespace
} // namespace veldrin
