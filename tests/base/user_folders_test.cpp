// Where the program keeps its files: beside a writable program, in the user's folders otherwise.
#include "base/UserFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace veldrin {
namespace {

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

TEST(UserFolders, AWritableProgramFolderKeepsEverything) {
    test::TempDir dir;
    TEnv data("XDG_DATA_HOME", "/elsewhere/data");
    const TFileHomes homes = FileHomesFor(dir.Folder());
    EXPECT_FALSE(homes.Installed);
    EXPECT_EQ(homes.DataFolder, dir.Folder());
    EXPECT_EQ(homes.SettingsFolder, dir.Folder());
}

TEST(UserFolders, AFolderTheUserCannotWriteUsesTheXdgFolders) {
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
        EXPECT_EQ(homes.StateFolder, c.ExpectedState);
    }
}

TEST(UserFolders, WritableMeansTheUserMayWrite) {
    test::TempDir dir;
    EXPECT_TRUE(FolderWritable(dir.Folder()));
    EXPECT_FALSE(FolderWritable(dir.Folder() + "fehlt/"));
    EXPECT_FALSE(FolderWritable(""));
}

} // namespace
} // namespace veldrin
