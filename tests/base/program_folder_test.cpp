// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ProgramFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace veldrin {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFolder, IsTheRunningExecutablesFolder) {
    const std::string exe = RunningExecutable();
#ifdef _WIN32
    ASSERT_EQ(fs::path(exe).filename(), "test_base_program_folder_test.exe");
    ASSERT_TRUE(fs::is_regular_file(fs::path(exe)));
    EXPECT_EQ(exe.find('\\'), std::string::npos);  // named with '/' as the program's other paths
#else
    ASSERT_TRUE(fs::equivalent(exe, "/proc/self/exe"));
#endif
    EXPECT_EQ(ProgramFolder(), fs::path(exe).parent_path().string() + "/");
    EXPECT_EQ(DataFolder(), ProgramFolder());
}

// The desktop program and veldrin-cli beside it must find one and the same settings file.
TEST(ProgramFolder, SettingsFileIsTheProgramFileWithIni) {
    const std::string previous = ProgramFolder();
    test::TTempDir folder;   // writable: a program folder that keeps its own files
    SetProgramFolder(folder.Folder());
    const std::string own = SettingsFilePath();
    const std::string desktop = SettingsFilePath("veldrin");
    SetProgramFolder(previous);
    EXPECT_EQ(own, folder.Folder() + fs::path(RunningExecutable()).stem().string() + ".ini");
    EXPECT_EQ(desktop, folder.Folder() + "veldrin.ini");
    EXPECT_EQ(SettingsFileOf("/opt/x/veldrin"), "/opt/x/veldrin.ini");
    EXPECT_EQ(SettingsFileOf("/opt/x/sitemaps"), "/opt/x/sitemaps.ini");
    // A Windows program's extension gives way to the settings file's.
    EXPECT_EQ(SettingsFileOf("C:/Programme/Veldrin/veldrin.exe"), "C:/Programme/Veldrin/veldrin.ini");
    EXPECT_EQ(SettingsFileOf("/opt/x/VELDRIN.EXE"), "/opt/x/VELDRIN.ini");
    EXPECT_EQ(SettingsFileOf("/opt/x/.exe"), "/opt/x/.ini");
}

// An installed program's first start makes its folders in the user's home, for the user alone.
#ifndef _WIN32
TEST(ProgramFolder, TheUsersFoldersAreMadeForTheUserAlone) {
    const std::string previous = ProgramFolder();
    test::TTempDir home;
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.Path().string().c_str(), 1);
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) ::unsetenv(variable);
    SetProgramFolder("/usr/bin/");
    const std::string data = DataFolder(), settings = SettingsFilePath("veldrin"), state = StateFolder();
    SetProgramFolder(previous);
    ::setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(data, home.Folder() + ".local/share/veldrin/");
    EXPECT_EQ(settings, home.Folder() + ".config/veldrin/veldrin.ini");
    EXPECT_EQ(state, home.Folder() + ".local/state/veldrin/");
    for (const std::string& folder : {data, fs::path(settings).parent_path().string(), state})
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
}
#else
TEST(ProgramFolder, TheUsersFoldersAreMadeForTheUserAlone) {
    GTEST_SKIP() << "not on Windows: the folders follow HOME and the XDG rule on Linux; Windows has its own test in user_folders_test";
}
#endif

} // namespace
} // namespace veldrin
