// SPDX-License-Identifier: GPL-3.0-or-later
// Per-file attribute lookups as a run makes them: one Get per file, against lists of many entries.
#include "project/SitemapProject.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using veldrin::TSitemapProject;

std::string EntryName(int i) { return "ordner" + std::to_string(i % 50) + "\\Seite-" + std::to_string(i) + ".html"; }

// Lookups of 100,000 files, half of which have an entry (in other letter case), among state.range(0) entries.
void BM_GetByName(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    TSitemapProject project;
    project.SetDefaultPriority("0.5");
    for (int i = 0; i < entries; ++i) project.FileOptions().Add(EntryName(i), "0.8", "", "", "");
    std::vector<std::string> lookups;
    for (int i = 0; i < 100000; ++i) {
        std::string name = (i % 2 == 0 && entries > 0) ? EntryName(i % entries)
                                                        : "andere\\datei-" + std::to_string(i) + ".htm";
        for (char& c : name)
            if (c >= 'a' && c <= 'z' && i % 3 == 0) c = static_cast<char>(c - 'a' + 'A');
        lookups.push_back(std::move(name));
    }
    for (auto _ : state) {
        for (const std::string& name : lookups) benchmark::DoNotOptimize(&project.FileOptions().Get(name));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lookups.size()));
}
BENCHMARK(BM_GetByName)->Arg(0)->Arg(100)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Lookups with umlauts, which take the full Unicode case folding.
void BM_GetByNameNonAscii(benchmark::State& state) {
    TSitemapProject project;
    for (int i = 0; i < 5000; ++i)
        project.FileOptions().Add("Über\\Äpfel-" + std::to_string(i) + ".html", "", "", "", "");
    std::vector<std::string> lookups;
    for (int i = 0; i < 100000; ++i) lookups.push_back("über\\äpfel-" + std::to_string(i % 10000) + ".html");
    for (auto _ : state) {
        for (const std::string& name : lookups) benchmark::DoNotOptimize(&project.FileOptions().Get(name));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lookups.size()));
}
BENCHMARK(BM_GetByNameNonAscii)->Unit(benchmark::kMillisecond);

// The special site's history rule on top of the lookup.
void BM_GetHistoryFiles(benchmark::State& state) {
    TSitemapProject project;
    project.SetSpecialSite(true);
    std::vector<std::string> lookups;
    for (int i = 0; i < 100000; ++i)
        lookups.push_back("historie\\" + std::to_string(1990 + i % 30) + "-" + std::to_string(i) + ".htm");
    for (auto _ : state) {
        for (const std::string& name : lookups) benchmark::DoNotOptimize(&project.FileOptions().Get(name));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lookups.size()));
}
BENCHMARK(BM_GetHistoryFiles)->Unit(benchmark::kMillisecond);

// Filling the list, as loading a project file does.
void BM_Add(benchmark::State& state) {
    for (auto _ : state) {
        TSitemapProject project;
        for (int i = 0; i < 50000; ++i) project.FileOptions().Add(EntryName(i), "0.8", "daily", "", "");
        benchmark::DoNotOptimize(project.FileOptions().Count());
    }
    state.SetItemsProcessed(state.iterations() * 50000);
}
BENCHMARK(BM_Add)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
