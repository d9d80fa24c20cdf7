// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/RunPreparation.h"

#include "base/Files.h"
#include "base/UserInterface.h"
#include "generation/HtmlSitemap.h"
#include "generation/RunLock.h"
#include "project/SitemapProject.h"

#include <filesystem>

namespace veldrin {
namespace {

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(PathOf(path), ec);
}

// Puts the user's choice back when the run is over, also when it failed.
class TCreateHtmlKeeper {
public:
    explicit TCreateHtmlKeeper(TSitemapProject& AProject) : FProject(AProject), FCreateHtml(AProject.CreateHTML()) {}
    ~TCreateHtmlKeeper() { FProject.SetCreateHTML(FCreateHtml); }
    TCreateHtmlKeeper(const TCreateHtmlKeeper&) = delete;
    TCreateHtmlKeeper& operator=(const TCreateHtmlKeeper&) = delete;

private:
    TSitemapProject& FProject;
    bool FCreateHtml;
};

} // namespace

TPreparedRun RunWithPreparation(TSitemapProject& AProject, const std::function<void(const TSitemapTargets&)>& ARun) {
    // Held until the outputs are written: another run on the site would meet half-written files and the
    // example template, and its own outputs would mix with these.
    const TRunLock lock(AProject.LocalPath());
    TCreateHtmlKeeper keeper(AProject);
    const TSitemapTargets targets = SitemapTargetsIn(AProject.LocalPath());
    std::string existing;
    auto addIfExists = [&existing](const std::string& file) {
        if (Exists(file)) existing += "\r\n" + file;
    };
    if (AProject.CreateXML()) {
        addIfExists(targets.Xml);
        if (AProject.SpecialSite()) {
            addIfExists(targets.ManualXml);
            addIfExists(targets.MenuXml);
        }
    }
    if (AProject.CreateHTML()) {
        // Asked before the check, which writes the example template when there is none.
        const bool htmlExisted = Exists(targets.Html);
        if (!ValidateHtmlTemplate(AProject, targets.Html, true)) AProject.SetCreateHTML(false);
        if (htmlExisted && AProject.CreateHTML()) existing += "\r\n" + targets.Html;
    }
    if (!AProject.CreateXML() && !AProject.CreateHTML()) return TPreparedRun::NothingToCreate;
    if (!existing.empty() && AProject.UserInterface().MessageDlg("Überschreiben?" + existing, TMsgDlgType::mtConfirmation,
                                                                 mbYes | mbNo, mbYes) != mrYes)
        return TPreparedRun::Declined;
    ARun(targets);
    return TPreparedRun::Ran;
}

} // namespace veldrin
