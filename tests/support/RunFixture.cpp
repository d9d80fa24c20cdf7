// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/RunFixture.h"

#include "generation/SitemapRun.h"

#include <regex>

namespace veldrin::test {

TRunFixture::TRunFixture() {
    Project.SetLocalPath(FSite.Folder());
    Project.SetDomainURL("https://www.example.org/");
    Project.SetServerDefaultFilename("index.*");
    Project.SetUserInterface(&Ui);
    // Each progress report is appended in the order it arrives, so tests can compare the whole
    // sequence with TProgressEvent values.
    Project.SetOnProgress([this](TSitemapProject&, const std::string& info, int pos, int max) {
        Progress.push_back({info, pos, max});
    });
}

std::string TRunFixture::Page(const std::string& relative, const std::string& bytes) {
    auto path = FSite.Write(relative, bytes);
    // A fixed day gives every page the same predictable last-write time, noon local time on
    // 2016-11-12.
    SetFileDay(path, 2016, 11, 12);
    return path.string();
}

std::string TRunFixture::ReadXml() const { return ReadAll(XmlFile()); }

std::vector<std::string> TRunFixture::Locs() const {
    std::vector<std::string> locs;
    // The capture takes the text between each <loc> and </loc> pair, in document order.
    static const std::regex loc("<loc>([^<]*)</loc>");
    std::string xml = ReadXml();
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), loc); it != std::sregex_iterator(); ++it)
        locs.push_back((*it)[1]);
    return locs;
}

// Both sitemap files are written into the site folder itself, at the paths XmlFile() and
// HtmlFile() name.
void TRunFixture::Run() { CreateSiteMaps(Project, XmlFile(), HtmlFile()); }

std::string HtmlPage(const std::string& title, const std::string& head) {
    // For example, HtmlPage("A") gives "<html><head><title>A</title></head><body>x</body></html>",
    // with any `head` markup placed right after the title.
    return "<html><head><title>" + title + "</title>" + head + "</head><body>x</body></html>";
}

} // namespace veldrin::test
