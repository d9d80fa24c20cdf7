// SPDX-License-Identifier: GPL-3.0-or-later
// The steps both front ends take around a run: template check, overwrite question, the user's
// choice of the HTML sitemap kept.
#include "base/Constants.h"
#include "base/Error.h"
#include "generation/RunLock.h"
#include "generation/RunPreparation.h"
#include "generation/SitemapRun.h"
#include "support/Platform.h"
#include "support/RunFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <filesystem>
#include <optional>
#include <thread>

namespace veldrin {
namespace {

using test::HtmlPage;

const std::string kTemplate = std::string("<html>\r\n") + SitemapBeginMarker + "\r\n" + SitemapEndMarker + "\r\n</html>\r\n";

struct RunPreparationTest : ::testing::Test {
    test::TRunFixture f;
    std::optional<TSitemapTargets> ran;
    bool htmlDuringRun = false;

    TPreparedRun Prepare() {
        return RunWithPreparation(f.Project, [this](const TSitemapTargets& targets) {
            ran = targets;
            htmlDuringRun = f.Project.CreateHTML();
            CreateSiteMaps(f.Project, targets.Xml, targets.Html);
        });
    }
    std::vector<std::string> QuestionTexts() const {
        std::vector<std::string> texts;
        for (const TTaskMessage& q : f.Ui.Questions) texts.push_back(q.Text);
        return texts;
    }
};

TEST_F(RunPreparationTest, NewTargetsRunWithoutAQuestion) {
    f.Page("a.html", HtmlPage("A"));
    EXPECT_EQ(Prepare(), TPreparedRun::Ran);
    ASSERT_TRUE(ran);
    EXPECT_EQ(ran->Xml, f.Site() + "sitemap.xml");
    EXPECT_EQ(ran->Html, f.Site() + "sitemap.html");
    EXPECT_EQ(ran->ManualXml, f.Site() + "sitemap-handbuch.xml");
    EXPECT_EQ(ran->MenuXml, f.Site() + "sitemap-recherche.xml");
    EXPECT_THAT(QuestionTexts(), ::testing::Not(::testing::Contains(::testing::StartsWith("Überschreiben?"))));
}

// Which existing files the question lists, in which order, and what each answer does.
TEST_F(RunPreparationTest, OverwriteQuestionListsTheExistingTargets) {
    struct TCase {
        bool xml, html, special;
        int answer;
        std::vector<std::string> listed;
        TPreparedRun result;
    };
    const std::vector<TCase> cases = {
        {true, true, false, mrYes, {"sitemap.xml", "sitemap.html"}, TPreparedRun::Ran},
        {true, true, false, mrNo, {"sitemap.xml", "sitemap.html"}, TPreparedRun::Declined},
        {true, false, true, mrNo, {"sitemap.xml", "sitemap-handbuch.xml", "sitemap-recherche.xml"}, TPreparedRun::Declined},
        {false, true, true, mrNo, {"sitemap.html"}, TPreparedRun::Declined},
        {true, false, false, mrNo, {"sitemap.xml"}, TPreparedRun::Declined},
    };
    for (const TCase& c : cases) {
        test::TRunFixture g;
        for (const char* name : {"sitemap.xml", "sitemap-handbuch.xml", "sitemap-recherche.xml"}) g.Page(name, "alt");
        g.Page("sitemap.html", kTemplate);
        g.Project.SetCreateXML(c.xml);
        g.Project.SetCreateHTML(c.html);
        g.Project.SetSpecialSite(c.special);
        g.Ui.Answer(c.answer);
        bool called = false;
        EXPECT_EQ(RunWithPreparation(g.Project, [&](const TSitemapTargets&) { called = true; }), c.result);
        std::string expected = "Überschreiben?";
        for (const std::string& name : c.listed) expected += "\r\n" + g.Site() + name;
        ASSERT_EQ(g.Ui.Questions.size(), 1u);
        EXPECT_EQ(g.Ui.Questions[0].Text, expected);
        EXPECT_EQ(g.Ui.Questions[0].Buttons, mbYes | mbNo);
        EXPECT_EQ(g.Ui.Questions[0].DlgType, TMsgDlgType::mtConfirmation);
        EXPECT_EQ(called, c.result == TPreparedRun::Ran);
        EXPECT_EQ(g.Project.CreateHTML(), c.html);
    }
}

// A missing template becomes the example and is not an existing target.
TEST_F(RunPreparationTest, MissingTemplateIsWrittenAndNotAskedAbout) {
    f.Page("a.html", HtmlPage("A"));
    f.Project.SetCreateXML(false);
    f.Project.SetCreateHTML(true);
    EXPECT_EQ(Prepare(), TPreparedRun::Ran);
    ASSERT_FALSE(f.Ui.Questions.empty());
    EXPECT_THAT(f.Ui.Questions[0].Text, ::testing::HasSubstr("nicht gefunden"));
    EXPECT_THAT(QuestionTexts(), ::testing::Not(::testing::Contains(::testing::StartsWith("Überschreiben?"))));
    EXPECT_THAT(test::ReadAll(f.HtmlFile()), ::testing::HasSubstr(">A</a>"));
}

// A template without markers leaves the HTML sitemap out of this run only: the project, and so
// the file saved after the run, keeps asking for it, also when the run fails.
TEST_F(RunPreparationTest, TemplateWithoutMarkersSkipsHtmlForThisRunOnly) {
    f.Page("a.html", HtmlPage("A"));
    f.Page("sitemap.html", "<html>ohne Marken</html>");
    f.Project.SetCreateHTML(true);
    EXPECT_EQ(Prepare(), TPreparedRun::Ran);
    EXPECT_FALSE(htmlDuringRun);
    EXPECT_TRUE(f.Project.CreateHTML());
    EXPECT_EQ(test::ReadAll(f.HtmlFile()), "<html>ohne Marken</html>");

    EXPECT_THROW(RunWithPreparation(f.Project, [](const TSitemapTargets&) { throw Error("kaputt"); }), Error);
    EXPECT_TRUE(f.Project.CreateHTML());

    f.Project.SetCreateXML(false);
    EXPECT_EQ(Prepare(), TPreparedRun::NothingToCreate);
    EXPECT_TRUE(f.Project.CreateHTML());

    f.Ui.Answer(mrCancel);
    EXPECT_THROW(Prepare(), Error);
    EXPECT_TRUE(f.Project.CreateHTML());
}

// While another run holds the site, a run stops before it asks, writes the example template or reads anything.
TEST_F(RunPreparationTest, AnotherRunHoldingTheSiteStopsThisOneAtOnce) {
    f.Page("a.html", HtmlPage("A"));
    f.Page("sitemap.xml", "alt");
    f.Project.SetCreateHTML(true);
    {
        const TRunLock other(f.Site());
        try {
            Prepare();
            ADD_FAILURE() << "no error";
        } catch (const RunLockedError& e) {
            EXPECT_EQ(std::string(e.what()), "Ein anderer Durchlauf erstellt gerade die Sitemaps in \"" + test::NativePath(f.Site()) +
                                                 "\". Bitte warten Sie, bis er beendet ist, und starten Sie dann erneut.");
        }
        EXPECT_FALSE(ran);
        EXPECT_TRUE(f.Ui.Questions.empty());
        EXPECT_FALSE(std::filesystem::exists(f.HtmlFile()));
        EXPECT_EQ(test::ReadAll(f.XmlFile()), "alt");
    }
    EXPECT_EQ(Prepare(), TPreparedRun::Ran);  // the other run is over
}

// Two runs of differing projects on one site, started together again and again: each finishes or stops at the
// lock, and the outputs are always the whole of one run's, never a mix.
TEST(RunLock, RunsStartedTogetherFinishOrStopAndLeaveOneRunsOutputs) {
    test::TRunFixture a;
    for (int i = 0; i < 150; ++i) a.Page("seite" + std::to_string(i) + ".html", HtmlPage("S" + std::to_string(i)));
    a.Page("index.html", HtmlPage("Start"));
    a.Page("sitemap.html", kTemplate);
    a.Project.SetCreateHTML(true);
    a.Project.SetOnProgress(nullptr);
    test::TScriptedUserInterface uiB;
    TSitemapProject b;
    b.SetLocalPath(a.Site());
    b.SetDomainURL("https://b.example/");
    b.SetServerDefaultFilename("keins.*");  // index.html keeps its name in both outputs
    b.SetCreateHTML(true);
    b.SetUserInterface(&uiB);
    for (int round = 0; round < 30; ++round) {
        std::atomic<int> waiting{2};
        std::string failures;
        std::mutex failuresMutex;
        auto run = [&](TSitemapProject& project, int& stopped) {
            --waiting;
            while (waiting > 0) std::this_thread::yield();  // both leave the start line together
            try {
                RunWithPreparation(project, [&](const TSitemapTargets& t) { CreateSiteMaps(project, t.Xml, t.Html); });
            } catch (const RunLockedError&) {
                ++stopped;
            } catch (const std::exception& e) {
                std::lock_guard lock(failuresMutex);
                failures += e.what();
            }
        };
        int stoppedA = 0, stoppedB = 0;
        std::thread other([&] { run(b, stoppedB); });
        run(a.Project, stoppedA);
        other.join();
        ASSERT_EQ(failures, "") << "round " << round;
        ASSERT_LT(stoppedA + stoppedB, 2) << "round " << round;
        const std::vector<std::string> locs = a.Locs();
        ASSERT_GE(locs.size(), 152u) << "round " << round;  // 150 pages, index.html, sitemap.html (and sitemap.xml)
        const bool byB = locs[0].rfind("https://b.example/", 0) == 0;
        const std::string domain = byB ? "https://b.example/" : "https://www.example.org/";
        for (const std::string& loc : locs) ASSERT_EQ(loc.rfind(domain, 0), 0u) << loc << ", round " << round;
        const bool htmlByB = test::ReadAll(a.HtmlFile()).find("href=\"index.html\"") != std::string::npos;
        ASSERT_EQ(htmlByB, byB) << "round " << round;
    }
}

} // namespace
} // namespace veldrin
