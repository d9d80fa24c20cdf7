// SPDX-License-Identifier: GPL-3.0-or-later
// What the change memory costs at the scale of a large site: the time of a first Save, of a run's Save that
// rewrites every row and of loading at open, with each step's peak resident memory (getrusage, in a process of its
// own so that one step's peak does not hide the next's).
//   change_memory_size [ROWS...]      default: 10000 1000000
#include "generation/memory/ChangeMemory.h"

#include <fmt/format.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace veldrin;
using TRows = std::vector<std::pair<std::string, TRememberedFile>>;

// Rows shaped like a site's: paths of about 40 bytes, titles of about 40, URLs of about 70.
TRows Rows(std::size_t ACount, int ARound) {
    TRows rows;
    rows.reserve(ACount);
    for (std::size_t i = 0; i < ACount; ++i) {
        TRememberedFile file;
        file.Stamp = {std::int64_t(20000 + i), std::int64_t(1'700'000'000'000'000'000 + i + ARound),
                      std::int64_t(1'700'000'000'000'000'000 + i), 1000000 + i};
        file.Fingerprint = 0x9E3779B97F4A7C15ull * (i + 1 + ARound);
        file.Facts.Title = fmt::format("Seite {} über Gärten und Wege", i);
        file.Facts.MetaDate = "2024-05-06";
        file.Lastmod = "2024-05-07";
        file.Url = fmt::format("https://www.example.org/bereich{}/ordner{}/seite-{}.html", i / 10000, i / 100 % 100, i);
        rows.emplace_back(fmt::format("bereich{}/ordner{}/seite-{}.html", i / 10000, i / 100 % 100, i),
                          std::move(file));
    }
    return rows;
}

long PeakKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Seconds(const std::function<void()>& AStep) {
    const auto start = std::chrono::steady_clock::now();
    AStep();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs AStep in a child process and prints its line.
void InChild(const std::function<void()>& AStep) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        AStep();
        std::fflush(stdout);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

void Measure(std::size_t ACount, const std::string& APath) {
    InChild([&] {
        const TRows rows = Rows(ACount, 0);
        const long before = PeakKiB();
        TChangeMemory memory(APath);
        const double seconds = Seconds([&] { memory.Save(rows, {}); });
        std::printf("%9zu rows  first save  %6.2f s  peak RSS %7ld KiB (%ld KiB beyond the rows in hand)\n", ACount,
                    seconds, PeakKiB(), PeakKiB() - before);
    });
    InChild([&] {
        const long before = PeakKiB();
        std::size_t count = 0;
        const double seconds = Seconds([&] { count = TChangeMemory(APath).Count(); });
        const long grown = PeakKiB() - before;
        std::printf("%9zu rows  load        %6.2f s  peak RSS %7ld KiB (%ld KiB for the memory, %.0f bytes per file)\n",
                    count, seconds, PeakKiB(), grown, double(grown) * 1024 / double(count));
    });
    InChild([&] {
        TChangeMemory memory(APath);
        const TRows rows = Rows(ACount, 1);
        const long before = PeakKiB();
        const double seconds = Seconds([&] { memory.Save(rows, {}); });
        std::printf("%9zu rows  save all    %6.2f s  peak RSS %7ld KiB (%ld KiB beyond the memory and the rows)\n",
                    ACount, seconds, PeakKiB(), PeakKiB() - before);
    });
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::stoul(argv[i]));
    if (counts.empty()) counts = {10000, 1000000};
    char folder[] = "/tmp/veldrin-memory-bench-XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    std::printf("sizeof path + record: %zu bytes\n", sizeof(std::string) + sizeof(TRememberedFile));
    for (std::size_t count : counts) {
        const std::string path = std::string(folder) + "/m" + std::to_string(count) + ".sqlite";
        Measure(count, path);
        std::printf("%9zu rows  file        %6.1f MiB\n", count,
                    double(std::filesystem::file_size(path)) / (1 << 20));
    }
    std::filesystem::remove_all(folder);
    return 0;
}
