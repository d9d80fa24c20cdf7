// SPDX-License-Identifier: GPL-3.0-or-later
// URL checks per second against the local test web server (nginx on 127.0.0.1), and connections opened.
#include "generation/UrlCheck.h"
#include "support/WebServer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using veldrin::TUrlChecker;
using veldrin::TUrlCheckSettings;
using veldrin::test::TWebServer;

TWebServer& Server() {
    static std::unique_ptr<TWebServer> server = [] {
        ::setenv("no_proxy", "*", 1);
        return std::make_unique<TWebServer>();
    }();
    return *server;
}

TUrlCheckSettings Settings() {
    TUrlCheckSettings s;
    s.ExtraCaFile = Server().CaFile().string();
    return s;
}

// One checker for the whole benchmark, as in a run: found, missing and redirected pages in turn.
enum class TScheme { Http, Https, Https1 };

std::string Url(TScheme scheme, const char* path) {
    switch (scheme) {
    case TScheme::Http: return Server().HttpUrl(path);
    case TScheme::Https: return Server().HttpsUrl(path);
    case TScheme::Https1: return Server().Https1Url(path);
    }
    return "";
}

void Check(benchmark::State& state, TScheme scheme) {
    const char* paths[] = {"/seite.html", "/fehlt.html", "/weiter.html", "/unterordner/"};
    TUrlChecker checker(Settings());
    size_t i = 0;
    for (auto _ : state) {
        const char* p = paths[i++ % 4];
        benchmark::DoNotOptimize(checker.UrlExists(Url(scheme, p)));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["connections"] = static_cast<double>(checker.ConnectionsOpened());
}

void BM_HttpHead(benchmark::State& state) { Check(state, TScheme::Http); }
void BM_HttpsGet(benchmark::State& state) { Check(state, TScheme::Https); }
// https without HTTP/2: every stopped GET ends its connection, so each test opens a new one.
void BM_HttpsGetHttp1(benchmark::State& state) { Check(state, TScheme::Https1); }

// A fresh checker per URL: what every test would cost without connection reuse.
void BM_HttpsGetNewChecker(benchmark::State& state) {
    TUrlCheckSettings settings = Settings();
    std::string url = Server().HttpsUrl("/seite.html");
    long connections = 0;
    for (auto _ : state) {
        TUrlChecker checker(settings);
        benchmark::DoNotOptimize(checker.UrlExists(url));
        connections += checker.ConnectionsOpened();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["connections"] = static_cast<double>(connections);
}

// An http HEAD refused with 405: the GET that follows ends its connection, as the body is not read.
void BM_HttpHeadRefused(benchmark::State& state) {
    TUrlChecker checker(Settings());
    std::string url = Server().HttpUrl("/ohne-head.html");
    for (auto _ : state) benchmark::DoNotOptimize(checker.UrlExists(url));
    state.SetItemsProcessed(state.iterations());
    state.counters["connections"] = static_cast<double>(checker.ConnectionsOpened());
}

BENCHMARK(BM_HttpHead)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HttpsGet)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HttpsGetHttp1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HttpsGetNewChecker)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HttpHeadRefused)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
