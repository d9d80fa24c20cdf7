// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Error.h"
#include "base/SiteFolder.h"
#include "generation/PageInspectionPool.h"
#include "support/RunFixture.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace veldrin {
namespace {

using test::HtmlPage;

// A site of a few hundred files (more than the workers may run ahead), pages of every kind.
void MakeSite(test::TRunFixture& f) {
    f.Page("sitemap.html", "<html>\r\n<!-- www.veldrin.example/sitemap/ begin -->\r\n"
                           "<!-- www.veldrin.example/sitemap/ end -->\r\n</html>\r\n");
    for (int folder = 0; folder < 12; ++folder) {
        for (int i = 0; i < 50; ++i) {
            std::string name = fmt::format("bereich-{}/seite-{:02}", folder, i);
            switch (i % 6) {
            case 0: f.Page(name + ".html", HtmlPage(fmt::format("Seite {} {}", folder, i))); break;
            case 1: f.Page(name + ".htm", HtmlPage("X", "<meta name=robots content=noindex>")); break;
            case 2: f.Page(name + ".php", HtmlPage("Gr\xFC\xDF" "e", "<meta name='date' content='2014-03-0" + std::to_string(i % 9 + 1) + "'>")); break;
            case 3: f.Page(name + ".pdf", "%PDF-1.4"); break;
            case 4: f.Page(name + ".html", "<html><body>ohne Titel</body></html>"); break;
            default: f.Page(fmt::format("bereich-{}/index.html", folder), HtmlPage("Index")); break;
            }
        }
    }
    f.Project.SetCreateHTML(true);
    f.Project.SetDateInHTML(true);
    f.Project.SetDateInHtmlUseMeta(true);
    f.Project.FileInclude() = {"*.htm*", "*.php", "*.pdf"};
}

// Pages read on worker threads give the very output of a run that reads them one by one.
TEST(PageInspectionPool, ParallelRunWritesExactlyWhatASequentialRunWrites) {
    test::TRunFixture sequential, parallel;
    MakeSite(sequential);
    MakeSite(parallel);
    sequential.Project.SetInspectionThreads(1);
    parallel.Project.SetInspectionThreads(4);
    sequential.Run();
    parallel.Run();
    EXPECT_EQ(test::ReadAll(parallel.XmlFile()), test::ReadAll(sequential.XmlFile()));
    EXPECT_EQ(test::ReadAll(parallel.HtmlFile()), test::ReadAll(sequential.HtmlFile()));
    EXPECT_EQ(parallel.Progress, sequential.Progress);
    ASSERT_EQ(parallel.Ui.Messages.size(), 1u);
    EXPECT_EQ(parallel.Ui.Messages[0].Text, sequential.Ui.Messages[0].Text);
    EXPECT_GT(sequential.Project.UrlCount(), 400);
}

TEST(PageInspectionPool, CancelStopsAtTheSameFileAsASequentialRun) {
    for (int threads : {1, 3}) {
        test::TRunFixture f;
        MakeSite(f);
        f.Project.SetInspectionThreads(threads);
        f.Project.SetOnProgress([&](TSitemapProject& p, const std::string& info, int pos, int max) {
            f.Progress.push_back({info, pos, max});
            if (pos == 300) p.SetCancelProgress(true);
        });
        EXPECT_THROW(f.Run(), Error);
        ASSERT_GE(f.Progress.size(), 2u);
        EXPECT_EQ(f.Progress[f.Progress.size() - 2], (test::TProgressEvent{"", 300, -1})) << threads;
        EXPECT_FALSE(std::filesystem::exists(f.XmlFile())) << threads;
    }
}

// Results come in list order; a page that cannot be read raises its error when its turn comes,
// not earlier, and the pool can be left with work undone.
TEST(PageInspectionPool, HandsOutInOrderAndRaisesAtTheFailingFile) {
    test::TRunFixture f;
    std::vector<std::string> files;
    for (int i = 0; i < 700; ++i)
        files.push_back(i == 500 ? f.Site() + "fehlt.html" : f.Page(fmt::format("s{}.html", i), HtmlPage(std::to_string(i))));
    const TSiteFolder site(f.Site());
    TPageInspectionPool pool(site, files, false, 2);
    for (size_t i = 0; i < 500; ++i) ASSERT_EQ(pool.Take(i).Title, std::to_string(i));
    EXPECT_THROW(pool.Take(500), Error);
    EXPECT_EQ(pool.Take(501).Title, "501");
}

} // namespace
} // namespace veldrin
