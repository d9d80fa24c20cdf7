// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Optionen" page: the sitemap.html date, URLs without .html, dates from git, IndexNow and robots.txt.
#include <QWidget>
#include <functional>
#include <string>

class QCheckBox;

namespace veldrin {

class TSitemapProject;

class TOptionsPage : public QWidget {
public:
    // `onChange` hears every edit of a project value.
    explicit TOptionsPage(std::function<void()> onChange);

    QCheckBox* CBDateInHTML;
    QCheckBox* CBDateInHtmlUseMeta;
    QCheckBox* CBCleanUrls;
    QCheckBox* CBGitDates;
    QCheckBox* CBIndexNow;
    QCheckBox* CBRobotsTxt;

    void ProjectToPage(const TSitemapProject& project);
    void PageToProject(TSitemapProject& project) const;

private:
    std::function<void()> FOnChange;
    // The project's IndexNow key and endpoint: no field of their own, kept while the page shows the project.
    std::string FIndexNowKey, FIndexNowEndpoint;
};

} // namespace veldrin
