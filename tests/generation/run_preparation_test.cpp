// The steps both front ends take around a run: template check, overwrite question, the user's
// choice of the HTML sitemap kept.
#include "base/Constants.h"
#include "base/Error.h"
#include "generation/RunPreparation.h"
#include "support/RunFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace veldrin {
namespace {

using test::HtmlPage;

const std::string kTemplate = std::string("<html>\r\n") + SitemapBeginMarker + "\r\n" + SitemapEndMarker + "\r\n</html>\r\n";

struct RunPreparationTest : ::testing::Test {
    test::RunFixture f;
    std::optional<TSitemapTargets> ran;
    bool htmlDuringRun = false;

    TPreparedRun Prepare() {
        return RunWithPreparation(f.Project, [this](const TSitemapTargets& targets) {
            ran = targets;
            htmlDuringRun = f.Project.CreateHTML();
            f.Project.CreateSiteMaps(targets.Xml, targets.Html);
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
    struct Case {
        bool xml, html, special;
        int answer;
        std::vector<std::string> listed;
        TPreparedRun result;
    };
    const std::vector<Case> cases = {
        {true, true, false, mrYes, {"sitemap.xml", "sitemap.html"}, TPreparedRun::Ran},
        {true, true, false, mrNo, {"sitemap.xml", "sitemap.html"}, TPreparedRun::Declined},
        {true, false, true, mrNo, {"sitemap.xml", "sitemap-handbuch.xml", "sitemap-recherche.xml"}, TPreparedRun::Declined},
        {false, true, true, mrNo, {"sitemap.html"}, TPreparedRun::Declined},
        {true, false, false, mrNo, {"sitemap.xml"}, TPreparedRun::Declined},
    };
    for (const Case& c : cases) {
        test::RunFixture g;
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

} // namespace
} // namespace veldrin
