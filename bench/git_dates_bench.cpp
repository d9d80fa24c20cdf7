// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the git dates of one folder, the driver of bench/git-dates-bench.sh: prints how many files got
// a date, or the note why none did (exit code 1 then).
#include "generation/memory/GitDates.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: git_dates_bench ORDNER\n");
        return 2;
    }
    std::string folder = argv[1];
    if (!folder.ends_with('/')) folder += '/';
    const veldrin::TGitDates dates = veldrin::ReadGitDates(folder);
    if (!dates.Note.empty()) {
        std::fprintf(stderr, "%s\n", dates.Note.c_str());
        return 1;
    }
    std::printf("%zu\n", dates.Dates.size());
    return 0;
}
