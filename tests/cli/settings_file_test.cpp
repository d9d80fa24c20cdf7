// SPDX-License-Identifier: GPL-3.0-or-later
// veldrin.ini as veldrin-cli reads it: the same values the window takes from the same file.
#include "cli/RunCommand.h"
#include "generation/AppSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace veldrin;

TEST(SettingsFile, BothProgramsReadTheSameValuesFromOddFiles) {
    struct Case {
        const char* name;
        std::string text;
        bool allowSpecial;
        std::string robotsAgent;
        int connections, threads;
    };
    const Case cases[] = {
        // Two byte-order marks, CR LF, a comment, blanks around names and values, a line without '=',
        // a second block of the section in other letter case with a key given twice, a plus sign.
        {"gemischt",
         "\xEF\xBB\xBF\xEF\xBB\xBF[Options]\r\nAllowSpecial=+1\r\n; RobotsAgent=Kommentar\r\n"
         "  robotsagent = Suchbot/2  \r\nkein Eintrag\r\n[Form]\r\nLeft=5\r\n [ OPTIONS ] \r\n"
         "UrlCheckConnections=3\r\nurlcheckconnections = 4\r\nInspectionThreads=2 x\r\n",
         true, "Suchbot/2", 4, 0},
        // Line ends of old editors: a CR alone.
        {"nur CR", "[Options]\rAllowSpecial=1\rUrlCheckConnections=3\rInspectionThreads=2\r", true, "*", 3, 2},
        // Two signs are no number.
        {"zwei Vorzeichen", "[Options]\nAllowSpecial=+-1\nUrlCheckConnections=+-3\nInspectionThreads=+2\n", false,
         "*", 8, 2},
    };
    for (const Case& c : cases) {
        test::TTempDir dir;
        const std::string ini = dir.Write("veldrin.ini", c.text).string();
        TDesktopOptions cli(ini);
        EXPECT_EQ(SpecialSiteAllowed("Sonderseite.Example", cli), c.allowSpecial) << c.name;
        EXPECT_EQ(RobotsAgentFor("", cli), c.robotsAgent) << c.name;
        EXPECT_EQ(UrlCheckConnectionsFor(0, cli), c.connections) << c.name;
        EXPECT_EQ(InspectionThreadsSetting(-1, cli), c.threads) << c.name;
        const TAppSettings window = TSettingsFile(ini).Read();
        EXPECT_EQ(window.AllowSpecial, c.allowSpecial) << c.name;
        EXPECT_EQ(window.RobotsAgent, c.robotsAgent) << c.name;
        EXPECT_EQ(window.UrlCheckConnections, c.connections) << c.name;
        EXPECT_EQ(window.InspectionThreads, c.threads) << c.name;
    }
}
