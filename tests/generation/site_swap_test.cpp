// SPDX-License-Identifier: GPL-3.0-or-later
// Runs while pages and folders of the site are replaced by links leading out of it, and back again.
#include "base/Constants.h"
#include "base/Error.h"
#include "support/RunFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace veldrin {
namespace {

namespace fs = std::filesystem;
using test::HtmlPage;
using test::TTempDir;

const std::string kTemplate = std::string("<html>\r\n") + SitemapBeginMarker + "\r\n" + SitemapEndMarker + "\r\n</html>\r\n";

// Swaps, on its own thread, the site's folder "ordner" with a link to an outside folder (each turn exchanges
// the two atomically) and its page "seite.htm" with a link to an outside page, until it is destroyed. The
// names always exist, so a run never finds them missing; only where they lead changes.
#ifndef _WIN32
class TSwapper {
public:
    TSwapper(const std::string& site, const std::string& stage, const std::string& outside)
        : FSite(site), FStage(stage), FOutside(outside) {
        EXPECT_EQ(::link((FSite + "seite.htm").c_str(), (FStage + "seite.htm").c_str()), 0);
        fs::create_symlink(FOutside + "ordner", FStage + "ordner");
        FThread = std::thread([this] { Loop(); });
    }
    ~TSwapper() {
        FStop = true;
        FThread.join();
    }
    long Swaps() const { return FSwaps; }

private:
    void Loop() {
        for (bool out = true; !FStop; out = !out) {
            ::renameat2(AT_FDCWD, (FSite + "ordner").c_str(), AT_FDCWD, (FStage + "ordner").c_str(), RENAME_EXCHANGE);
            const std::string next = FStage + "neu";
            if (out)
                ::symlink((FOutside + "seite.htm").c_str(), next.c_str());
            else
                ::link((FStage + "seite.htm").c_str(), next.c_str());
            ::rename(next.c_str(), (FSite + "seite.htm").c_str());
            ++FSwaps;
        }
    }

    std::string FSite, FStage, FOutside;
    std::atomic<bool> FStop{false};
    std::atomic<long> FSwaps{0};
    std::thread FThread;
};

// Replaced after the walk, before it is read: the page is skipped and counted as a link leading out.
#endif

#ifndef _WIN32
TEST(SiteSwap, APageThatLeadsOutWhenItIsReadIsSkippedAndCounted) {
    for (int threads : {1, 3}) {
        test::TRunFixture f;
        TTempDir outside;
        outside.Write("b.htm", HtmlPage("GEHEIM"));
        f.Page("a.htm", HtmlPage("A"));
        f.Page("b.htm", HtmlPage("B"));
        f.Page("c.htm", HtmlPage("C"));
        f.Page("sitemap.html", kTemplate);
        f.Project.SetCreateHTML(true);
        f.Project.SetInspectionThreads(threads);
        f.Project.SetOnProgress([&](TSitemapProject&, const std::string& info, int, int) {
            if (info.find("werden gefiltert") == std::string::npos) return;
            fs::remove(f.Site() + "b.htm");
            fs::create_symlink(outside.Folder() + "b.htm", f.Site() + "b.htm");
        });
        f.Run();
        EXPECT_EQ(f.Locs(), (std::vector<std::string>{"https://www.example.org/a.htm", "https://www.example.org/c.htm",
                                                      "https://www.example.org/sitemap.html"}));
        EXPECT_EQ(test::ReadAll(f.HtmlFile()).find("GEHEIM"), std::string::npos);
        EXPECT_EQ(f.Project.SkippedLinkCount(), 1) << threads;
        ASSERT_EQ(f.Project.LeftOutFiles().size(), 1u) << threads;
        EXPECT_EQ(f.Project.LeftOutFiles()[0].File, f.Site() + "b.htm");
        EXPECT_EQ(f.Project.LeftOutFiles()[0].Url, "https://www.example.org/b.htm");
        EXPECT_EQ(f.Project.LeftOutFiles()[0].Reason, TLeftOutReason::SymlinkOutside);
    }
}
#else
TEST(SiteSwap, APageThatLeadsOutWhenItIsReadIsSkippedAndCounted) {
    GTEST_SKIP() << "not on Windows: the site is swapped for a symbolic link while the run reads it";
}
#endif

#ifndef _WIN32
TEST(SiteSwap, NoOutsideNameOrTitleEverEntersTheOutputs) {
    test::TRunFixture f;
    TTempDir outside, stage;
    outside.Write("seite.htm", HtmlPage("GEHEIM-Titel"));
    outside.Write("ordner/innen.htm", HtmlPage("GEHEIM-Innen"));
    outside.Write("ordner/GEHEIM-Name.htm", HtmlPage("GEHEIM-Name"));
    f.Page("seite.htm", HtmlPage("Echt"));
    f.Page("ordner/innen.htm", HtmlPage("Innen"));
    f.Page("sitemap.html", kTemplate);
    f.Project.SetCreateHTML(true);
    TSwapper swapper(f.Site(), stage.Folder(), outside.Folder());
    // Bounded by the clock only: how many runs meet a swap varies with the load, never the outcome.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    int runs = 0;
    while (runs < 10 || std::chrono::steady_clock::now() < end) {
        f.Project.SetInspectionThreads(runs % 2 == 0 ? 1 : 3);
        ASSERT_NO_THROW(f.Run()) << "run " << runs;
        for (const std::string& output : {f.XmlFile(), f.HtmlFile()}) {
            const std::string text = test::ReadAll(output);
            ASSERT_EQ(text.find("GEHEIM"), std::string::npos) << "run " << runs << ", " << output << ":\n" << text;
        }
        ++runs;
    }
    EXPECT_GT(swapper.Swaps(), 0);
}
#else
TEST(SiteSwap, NoOutsideNameOrTitleEverEntersTheOutputs) {
    GTEST_SKIP() << "not on Windows: the site is swapped for a symbolic link while the run reads it";
}
#endif

} // namespace
} // namespace veldrin
