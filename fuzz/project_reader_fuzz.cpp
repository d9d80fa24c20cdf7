// SPDX-License-Identifier: GPL-3.0-or-later
// The project reader raises nothing but veldrin::Error on any bytes, and what it read, saved again,
// reads back the same.
#include "FuzzTempDir.h"
#include "base/Error.h"
#include "project/SitemapProject.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

using veldrin::TSitemapProject;

auto Values(const TSitemapProject& p) {
    std::vector<std::tuple<std::string, std::string, std::string, std::string, std::string>> entries;
    for (int i = 0; i < p.FileOptions().Count(); ++i) {
        const veldrin::TFileOption& o = p.FileOptions().Get(i);
        entries.emplace_back(o.FileName, o.Priority, o.Changefreq, o.Lastmod, o.PageTitle);
    }
    return std::tuple(p.Name(), p.LocalPath(), p.DomainURL(), p.CheckURL(), p.ServerDefaultFilename(),
                      p.DefaultPriority(), p.DefaultChangefreq(), p.CreateXML(), p.CreateHTML(), p.DateInHTML(),
                      p.DateInHtmlUseMeta(), p.FileInclude(), p.FileExclude(), p.ExcludeEmptyFiles(),
                      p.ExcludeNoIndexFiles(), entries, p.Notes(), p.LastUrlCount());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& dir = veldrin::fuzz::TTempDir();
    std::string file = dir.Write("fuzz.prj.xml", std::string_view(reinterpret_cast<const char*>(data), size));
    TSitemapProject project;
    try {
        project.LoadFromFile(file);
    } catch (const veldrin::Error&) {
        return 0;
    }
    std::string copy = dir.Write("copy.prj.xml", "");
    project.SaveToFile(copy);
    TSitemapProject again;
    again.LoadFromFile(copy);  // an Error here escapes: a saved project must load
    if (Values(again) != Values(project)) std::abort();
    return 0;
}
