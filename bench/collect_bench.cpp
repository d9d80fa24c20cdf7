// SPDX-License-Identifier: GPL-3.0-or-later
// File collection, filter and head scan at the scale of a large site.
#include "base/Mask.h"
#include "base/SiteFolder.h"
#include "generation/FileCollection.h"
#include "generation/FileFilter.h"
#include "generation/PageInspection.h"
#include "project/SitemapProject.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace veldrin;

std::string PageText(int i) {
    return "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width\">\n<title>Seite " +
           std::to_string(i) + "</title>\n<link rel=\"stylesheet\" href=\"/css/site.css\">\n</head>\n<body>" +
           std::string(2000, 'x') + "</body></html>\n";
}

// A site of `files` pages, 100 per folder, folders ten to a parent; built once per size.
const test::TTempDir& Site(int files) {
    static std::map<int, std::unique_ptr<test::TTempDir>> sites;
    auto& site = sites[files];
    if (!site) {
        site = std::make_unique<test::TTempDir>();
        for (int i = 0; i < files; ++i) {
            int folder = i / 100;
            std::string relative = "bereich" + std::to_string(folder / 10) + "/ordner" + std::to_string(folder % 10) +
                                   "/Seite-" + std::to_string(i) + (i % 10 == 0 ? ".pdf" : ".html");
            site->Write(relative, PageText(i));
        }
    }
    return *site;
}

void BM_CollectFiles(benchmark::State& state) {
    const std::string root = Site(static_cast<int>(state.range(0))).Folder();
    std::vector<std::string> list;
    for (auto _ : state) {
        list.clear();
        CollectFiles(root, list, true);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_CollectFiles)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The default masks of a new project; range(1) switches the empty-file rule (one stat per file).
void BM_FilterDefaultMasks(benchmark::State& state) {
    const std::string root = Site(static_cast<int>(state.range(0))).Folder();
    std::vector<std::string> list;
    CollectFiles(root, list, true);
    TSitemapProject project;
    project.ResetToDefault();
    project.SetLocalPath(root);
    project.SetExcludeEmptyFiles(state.range(1) != 0);
    for (auto _ : state) {
        TFileFilter filter(project);
        int kept = 0;
        for (const std::string& file : list) kept += filter.Includes(file) ? 1 : 0;
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_FilterDefaultMasks)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

void BM_MaskMatch(benchmark::State& state) {
    TMask mask("*_vti_*");
    const std::string path = "bereich3\\ordner7\\Seite-3712.html";
    for (auto _ : state) benchmark::DoNotOptimize(mask.Matches(path));
}
BENCHMARK(BM_MaskMatch);

void BM_ParseHtmlHead(benchmark::State& state) {
    const std::string page = PageText(1);
    for (auto _ : state) benchmark::DoNotOptimize(ParseHtmlHead(page));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_ParseHtmlHead);

// A documentation page without "</head>": the scan reads every byte, mostly small tags and text.
void BM_ParseHtmlHeadWholePage(benchmark::State& state) {
    std::string page = "<html><head><title>Klasse</title><meta name=\"dc.created\" content=\"2024-05-01\">";
    while (page.size() < 40000)
        page += "<section class=\"detail\" id=\"value(java.lang.String)\"><h3>value</h3><div class=\"block\">"
                "Returns the <a href=\"../util/Index.html\" title=\"class in x\">index</a> of this element, or "
                "<code>null</code> when it has none.</div></section>\n";
    for (auto _ : state) benchmark::DoNotOptimize(ParseHtmlHead(page));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_ParseHtmlHeadWholePage);

// Title, robots flag and dates of every file of a site, as the run asks for them.
void BM_GetPageInfo(benchmark::State& state) {
    std::vector<std::string> list;
    const TSiteFolder site(Site(static_cast<int>(state.range(0))).Folder());
    CollectFiles(site, site.Path(), list, true);
    for (auto _ : state)
        for (const std::string& file : list) benchmark::DoNotOptimize(GetPageInfo(site, file, true));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_GetPageInfo)->Arg(10000)->Unit(benchmark::kMillisecond);

// A 64 MiB page whose head ends early: the scan reads one chunk, not the whole file.
void BM_GetPageInfoHugePage(benchmark::State& state) {
    static test::TTempDir dir;
    static const std::string page =
        dir.Write("riesig.html", PageText(0) + std::string(64 << 20, 'x')).string();
    for (auto _ : state) benchmark::DoNotOptimize(GetPageInfo(page, false));
}
BENCHMARK(BM_GetPageInfoHugePage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
