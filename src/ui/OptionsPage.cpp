// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OptionsPage.h"

#include "generation/notice/IndexNow.h"
#include "project/SitemapProject.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace veldrin {

// Keeps the change callback and lays out the six option boxes. Every toggle reports through
// FOnChange, including toggles set by ProjectToPage.
TOptionsPage::TOptionsPage(std::function<void()> onChange) : FOnChange(std::move(onChange)) {
    CBDateInHTML = new QCheckBox(QStringLiteral("Änderungsdatum in sitemap.html aufnehmen"), this);
    CBDateInHTML->setToolTip(QStringLiteral("Vor jedem Seitenlink wird das Änderungsdatum eingefügt."));
    CBDateInHtmlUseMeta =
        new QCheckBox(QStringLiteral("Wenn vorhanden, meta-date für sitemap.html verwenden (yyyy-mm-dd)"), this);
    CBDateInHtmlUseMeta->setToolTip(QStringLiteral("Statt Dateidatum Meta-Tag \"date\" aus der HTML-Datei lesen"));
    // Disabled at the start. It follows CBDateInHTML through the toggled connection below, which
    // also fires when ProjectToPage sets the box.
    CBDateInHtmlUseMeta->setEnabled(false);
    CBCleanUrls = new QCheckBox(QStringLiteral("URLs ohne .html"), this);
    CBCleanUrls->setToolTip(QStringLiteral("Für Server, die eine Seite a/b.html auch unter a/b ausliefern: "
                                           "Sitemaps und URL-Prüfung verwenden die Adresse ohne .html."));
    CBGitDates = new QCheckBox(QStringLiteral("Änderungsdatum aus dem Git-Verlauf nehmen"), this);
    CBGitDates->setToolTip(QStringLiteral("Liegt das lokale Verzeichnis in einem Git-Arbeitsverzeichnis, erhält jede "
                                          "unveränderte, eingecheckte Datei das Datum ihres letzten Commits."));
    CBIndexNow = new QCheckBox(QStringLiteral("Geänderte URLs nach dem Durchlauf per IndexNow melden"), this);
    CBIndexNow->setToolTip(QStringLiteral("Neue, geänderte und entfernte URLs gehen an IndexNow; die Schlüsseldatei "
                                          "wird ins lokale Verzeichnis geschrieben und mit der Seite hochgeladen."));
    CBRobotsTxt = new QCheckBox(QStringLiteral("Zeile \"Sitemap:\" in robots.txt eintragen"), this);
    CBRobotsTxt->setToolTip(QStringLiteral("robots.txt im lokalen Verzeichnis erhält genau eine Zeile mit der URL der "
                                           "sitemap.xml; alles andere darin bleibt, wie es ist."));
    auto* options = new QVBoxLayout(this);
    options->setContentsMargins(12, 12, 12, 12);
    options->addWidget(CBDateInHTML);
    options->addWidget(CBDateInHtmlUseMeta);
    options->addSpacing(8);
    options->addWidget(CBCleanUrls);
    options->addSpacing(8);
    options->addWidget(CBGitDates);
    options->addWidget(CBIndexNow);
    options->addWidget(CBRobotsTxt);
    options->addStretch();
    // The meta date applies only to dates that sitemap.html shows.
    connect(CBDateInHTML, &QCheckBox::toggled, CBDateInHtmlUseMeta, &QCheckBox::setEnabled);
    for (QCheckBox* box : {CBDateInHTML, CBDateInHtmlUseMeta, CBCleanUrls, CBGitDates, CBIndexNow, CBRobotsTxt})
        connect(box, &QCheckBox::toggled, this, [this] { FOnChange(); });
    // The key belongs to the site from the first notice on: made once, kept when the box is turned off again.
    connect(CBIndexNow, &QCheckBox::toggled, this, [this](bool on) {
        // Turning the box on creates a key only when none is held, so a key loaded from the
        // project survives.
        if (on && FIndexNowKey.empty()) FIndexNowKey = MakeIndexNowKey();
    });
}

void TOptionsPage::ProjectToPage(const TSitemapProject& p) {
    CBDateInHTML->setChecked(p.DateInHTML());
    CBDateInHtmlUseMeta->setChecked(p.DateInHtmlUseMeta());
    CBCleanUrls->setChecked(p.CleanUrls());
    CBGitDates->setChecked(p.GitDates());
    // The key is loaded before CBIndexNow is set. The toggle handler then sees the project's key
    // and does not create a new one in its place. If the project's key is empty, turning the box
    // on here creates one.
    FIndexNowKey = p.IndexNowKey();
    FIndexNowEndpoint = p.IndexNowEndpoint();
    CBIndexNow->setChecked(p.IndexNow());
    CBRobotsTxt->setChecked(p.RobotsTxtSitemapLine());
}

// The key and endpoint come from the page's stored fields, because no widget edits them. Values
// loaded by ProjectToPage or made by the IndexNow toggle are passed back.
void TOptionsPage::PageToProject(TSitemapProject& p) const {
    p.SetDateInHTML(CBDateInHTML->isChecked());
    p.SetDateInHtmlUseMeta(CBDateInHtmlUseMeta->isChecked());
    p.SetCleanUrls(CBCleanUrls->isChecked());
    p.SetGitDates(CBGitDates->isChecked());
    p.SetIndexNow(CBIndexNow->isChecked());
    p.SetIndexNowKey(FIndexNowKey);
    p.SetIndexNowEndpoint(FIndexNowEndpoint);
    p.SetRobotsTxtSitemapLine(CBRobotsTxt->isChecked());
}

} // namespace veldrin
