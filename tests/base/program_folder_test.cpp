#include "base/ProgramFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace veldrin {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFolder, IsTheRunningExecutablesFolder) {
    const std::string exe = RunningExecutable();
    ASSERT_TRUE(fs::equivalent(exe, "/proc/self/exe"));
    EXPECT_EQ(ProgramFolder(), fs::path(exe).parent_path().string() + "/");
    EXPECT_EQ(DataFolder(), ProgramFolder());
}

// The desktop program and veldrin-cli beside it must find one and the same settings file.
TEST(ProgramFolder, SettingsFileIsTheProgramFileWithIni) {
    const std::string previous = ProgramFolder();
    test::TempDir folder;   // writable: a program folder that keeps its own files
    SetProgramFolder(folder.Folder());
    const std::string own = SettingsFilePath();
    const std::string desktop = SettingsFilePath("veldrin");
    SetProgramFolder(previous);
    EXPECT_EQ(own, folder.Folder() + fs::path(RunningExecutable()).filename().string() + ".ini");
    EXPECT_EQ(desktop, folder.Folder() + "veldrin.ini");
    EXPECT_EQ(SettingsFileOf("/opt/x/veldrin"), "/opt/x/veldrin.ini");
    EXPECT_EQ(SettingsFileOf("/opt/x/sitemaps"), "/opt/x/sitemaps.ini");
}

} // namespace
} // namespace veldrin
