// SPDX-License-Identifier: GPL-3.0-or-later
// The manual page of veldrin-cli names exactly the commands and options its --help lists, and
// --version and --quiet behave as documented.
#include "base/ProgramFolder.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>

namespace veldrin {
namespace {

// Path of the built program, joined at compile time from the VELDRIN_BIN_DIR macro and a literal;
// every check runs this binary through the shell.
const std::string kCli = VELDRIN_BIN_DIR "/veldrin-cli";

#ifndef _WIN32
// Runs the command through the shell with popen and appends what it writes to stdout, up to 4096
// bytes at a time, until fread gives 0. It then takes the exit code from pclose's status with
// WEXITSTATUS. If popen fails, it returns an empty text and leaves *exitCode unchanged, which is
// why callers preset it to -1.
std::string Output(const std::string& command, int* exitCode = nullptr) {
    std::string text;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    const int status = ::pclose(pipe);
    if (exitCode) *exitCode = WEXITSTATUS(status);
    return text;
}

// Collects each token of one or two dashes and a lowercase letter, followed by lowercase letters
// or dashes, that starts the text or follows whitespace, '[', '|', ',' or '('. For "[-q|--quiet]
// veldrin-cli" that gives {"-q", "--quiet"}; the dash inside veldrin-cli follows a letter and is
// skipped. The set drops duplicates.
std::set<std::string> Options(const std::string& text) {
    static const std::regex option(R"((^|[\s\[|,(])(--?[a-z][a-z-]*))");
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) found.insert((*it)[2]);
    return found;
}

#endif

#ifndef _WIN32
TEST(ManPage, ListsTheOptionsOfHelp) {
    std::string help;
    // The help of the program and of both commands, joined into one text; 2>&1 takes help written
    // to stderr as well, and each call must exit 0.
    for (const char* command : {"", " run", " folder"}) {
        int code = -1;
        help += Output(kCli + command + " --help 2>&1", &code);
        EXPECT_EQ(code, 0) << command;
    }
    // roff writes a minus as "\-"; requests such as ".TH" are no options.
    std::string man = std::regex_replace(test::ReadAll(VELDRIN_SOURCE_DIR "/docs/man/veldrin-cli.1"), std::regex(R"(\\-)"), "-");
    // The sets must be equal, so an option found only in the manual page, or only in some --help
    // output, fails the test.
    EXPECT_EQ(Options(man), Options(help));
    EXPECT_THAT(Options(help), ::testing::IsSupersetOf({"--help", "--version", "--quiet", "--yes", "--index"}));
    for (const char* command : {"run", "folder"}) {
        EXPECT_THAT(help, ::testing::HasSubstr(std::string("  ") + command));
        EXPECT_THAT(man, ::testing::HasSubstr(std::string(".BI ") + command));
    }
    EXPECT_THAT(help, ::testing::HasSubstr("Aufruf:"));
    EXPECT_THAT(help, ::testing::Not(::testing::HasSubstr("Usage")));
    EXPECT_THAT(help, ::testing::Not(::testing::HasSubstr("REQUIRED")));
}
#else
TEST(ManPage, ListsTheOptionsOfHelp) {
    GTEST_SKIP() << "not on Windows: no manual page there";
}
#endif

#ifndef _WIN32
TEST(CliConventions, VersionAndQuiet) {
    int code = -1;
    EXPECT_EQ(Output(kCli + " --version", &code), "veldrin-cli " + ExeVersion() + "\n");
    EXPECT_EQ(code, 0);

    test::TTempDir dir;
    dir.Write("site/index.html", "<html><head><title>Start</title></head></html>");
    const std::string folder = "'" + dir.Folder() + "site'";
    // Without --quiet the closing count is on stdout; with it nothing is, and the sitemap is still written.
    EXPECT_THAT(Output(kCli + " folder " + folder + " https://www.example.org/ --yes 2>/dev/null"),
                ::testing::Not(::testing::IsEmpty()));
    // Removed so that the check after the quiet run shows that this run wrote the sitemap again.
    std::filesystem::remove(dir.Folder() + "site/sitemap.xml");
    // With both streams joined, the quiet run must print nothing at all and still exit 0.
    EXPECT_EQ(Output(kCli + " folder " + folder + " https://www.example.org/ --yes --quiet 2>&1", &code), "");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Folder() + "site/sitemap.xml"));
    // Errors still reach the user.
    EXPECT_THAT(Output(kCli + " run " + folder + "/fehlt.prj.xml --quiet 2>&1", &code),
                ::testing::HasSubstr("wurde nicht gefunden"));
    EXPECT_EQ(code, 1);
}
#else
TEST(CliConventions, VersionAndQuiet) {
    GTEST_SKIP() << "not on Windows: the checks run the program through the shell";
}
#endif

} // namespace
} // namespace veldrin
