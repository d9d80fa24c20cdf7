// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A project over a temporary site folder, with a recording user and progress log, for run tests.
#include <string>
#include <vector>

#include "project/SitemapProject.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

namespace veldrin::test {

struct TProgressEvent {
    std::string Info;
    int Pos;
    int Max;
    bool operator==(const TProgressEvent&) const = default;
};

class TRunFixture {
public:
    TRunFixture();

    // Writes a site file (relative path with '/'); pages get an mtime of 2016-11-12 12:00 local time.
    std::string Page(const std::string& relative, const std::string& bytes);
    std::string Site() const { return FSite.Folder(); }
    std::string XmlFile() const { return Site() + "sitemap.xml"; }
    std::string HtmlFile() const { return Site() + "sitemap.html"; }
    std::string ReadXml() const;
    // The loc values of sitemap.xml in order.
    std::vector<std::string> Locs() const;
    void Run();

    TSitemapProject Project;
    TScriptedUserInterface Ui;
    std::vector<TProgressEvent> Progress;

private:
    TTempDir FSite;
};

// A plain page with a title and optional extra head markup.
std::string HtmlPage(const std::string& title, const std::string& head = "");

} // namespace veldrin::test
