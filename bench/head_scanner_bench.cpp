// SPDX-License-Identifier: GPL-3.0-or-later
// The head scanner alone over pages held in memory: CPU time per byte scanned, for the reference scanner
// of the tests and the block scanner at each level this processor has, side by side in one run. Every
// page is fed in 64 KiB pieces, as a run reads it, up to the point where the scan is over; times are given per
// byte of the pages and per page. The results
// of all scanners are compared page by page; a difference ends the program with an error.
//
//   head_scanner_bench FOLDER [RUNS]     every *.html and *.htm below FOLDER; RUNS timed rounds (default 5)
#include "generation/page/HeadScanner.h"
#include "support/ReferenceHeadScanner.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace veldrin;
namespace fs = std::filesystem;

constexpr size_t kPieceBytes = 64 * 1024;

std::vector<std::string> LoadPages(const fs::path& AFolder) {
    std::vector<std::string> pages;
    for (const auto& entry : fs::recursive_directory_iterator(AFolder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".html" && ext != ".htm")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        pages.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return pages;
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename TScanner>
THeadInfo Scan(TScanner& AScanner, const std::string& APage, size_t& AFed) {
    for (size_t at = 0; at < APage.size() && !AScanner.Done(); at += kPieceBytes) {
        const std::string_view piece = std::string_view(APage).substr(at, kPieceBytes);
        AScanner.Feed(piece);
        AFed += piece.size();
    }
    AScanner.Finish();
    return AScanner.Result();
}

struct TVariant {
    const char* Name;
    std::function<THeadInfo(const std::string&, size_t&)> Run;
    bool Checked = true;  // the result is compared with the reference's
};

// The floor: every byte looked at once (memchr for a byte that does not occur), nothing scanned.
THeadInfo LookAtEachByte(const std::string& APage, size_t& AFed) {
    for (size_t at = 0; at < APage.size(); at += kPieceBytes) {
        const size_t n = std::min(kPieceBytes, APage.size() - at);
        AFed += std::memchr(APage.data() + at, 1, n) != nullptr;
        AFed += n;
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "Aufruf: head_scanner_bench ORDNER [LÄUFE]\n");
        return 2;
    }
    const std::vector<std::string> pages = LoadPages(argv[1]);
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<TVariant> variants = {{"Untergrenze: jedes Byte einmal ansehen (memchr)", LookAtEachByte, false},
                                      {"Referenz (16-Byte-Suche)", [](const std::string& page, size_t& fed) {
                                           test::TReferenceHeadScanner scanner;
                                           return Scan(scanner, page, fed);
                                       }}};
    for (auto [level, name] : {std::pair{ESimdLevel::Portable, "Blöcke, ohne SIMD"}, std::pair{ESimdLevel::Sse2, "Blöcke, SSE2"},
                               std::pair{ESimdLevel::Avx2, "Blöcke, AVX2"}, std::pair{ESimdLevel::Avx512, "Blöcke, AVX-512BW"}})
        if (SimdLevelAvailable(level))
            variants.push_back({name, [level](const std::string& page, size_t& fed) {
                                    THeadScanner scanner(level);
                                    return Scan(scanner, page, fed);
                                }});

    // The first step alone: sorting every block into masks, at the best level.
    variants.push_back({"Nur Einordnen in Masken (beste Stufe)", [](const std::string& page, size_t& fed) {
                            static const TClassifyBlocks classify = BlockClassifier(BestSimdLevel());
                            std::array<TDelimiterMasks, 8> masks;
                            const size_t blocks = page.size() / kScanBlockBytes;
                            for (size_t at = 0; at < blocks; at += masks.size()) {
                                const auto count = static_cast<unsigned>(std::min(masks.size(), blocks - at));
                                classify(page.data() + at * kScanBlockBytes, count, masks.data());
                                fed += masks[0].Open & 1;
                            }
                            fed += blocks * kScanBlockBytes;
                            return THeadInfo{};
                        }, false});
    std::vector<THeadInfo> expected;
    size_t fed = 0, total = 0;
    for (const std::string& page : pages) {
        expected.push_back(variants[1].Run(page, fed));
        total += page.size();
    }
    // Per byte of the pages: where a head ends early, the bytes after it cost nothing, as in a run.
    std::printf("%zu Seiten, %zu Byte, %zu davon in Stücken bis zum Ende des Scans gelesen\n", pages.size(), total, fed);
    std::printf("| Scanner | CPU je Lauf (Median) | ns je Byte der Seiten | µs je Seite |\n|---|---|---|---|\n");
    for (const TVariant& variant : variants) {
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            size_t bytes = 0;
            const double start = CpuSeconds();
            for (size_t i = 0; i < pages.size(); ++i)
                if (const THeadInfo got = variant.Run(pages[i], bytes); variant.Checked && got != expected[i]) {
                    std::fprintf(stderr, "%s weicht ab bei Seite %zu\n", variant.Name, i);
                    return 1;
                }
            times.push_back(CpuSeconds() - start);
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("| %s | %.3f s | %.3f | %.2f |\n", variant.Name, median, median * 1e9 / static_cast<double>(std::max<size_t>(total, 1)),
                    median * 1e6 / static_cast<double>(std::max<size_t>(pages.size(), 1)));
    }
    return 0;
}
