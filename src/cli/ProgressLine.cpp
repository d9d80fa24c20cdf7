// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProgressLine.h"

#include "base/Text.h"
#include "cli/Console.h"

#include <fmt/format.h>

namespace veldrin {
namespace {

// A line wider than the terminal wraps, and "\r" then returns only to its last row, so every update
// would leave a stale row behind: cut the line to the terminal's width (one column spare).
std::string FitToTerminal(const std::string& line, std::FILE* AOut) {
    const int columns = TerminalColumns(AOut);
    if (columns < 2) return line;
    size_t pos = 0;
    for (size_t column = 1; column < size_t(columns) && pos < line.size(); ++column) pos += CodePointLength(line, pos);
    return line.substr(0, pos);
}

} // namespace

TProgressLine::TProgressLine(std::FILE* AOut) : FOut(AOut), FEnabled(IsTerminal(AOut)) {}

void TProgressLine::Update(const std::string& AInfo, int APos, int AMax) {
    FInfo = AInfo;
    if (APos >= 0) FPos = APos;
    if (AMax >= 0) FMax = AMax;
    if (FEnabled) Draw();
}

void TProgressLine::Draw() {
    std::string line = FitToTerminal(FMax > 0 ? fmt::format("[{}/{}] {}", FPos, FMax, FInfo) : FInfo, FOut);
    // \x1b[K clears what a longer previous line left.
    std::fprintf(FOut, "\r%s\x1b[K", line.c_str());
    std::fflush(FOut);
    FDrawn = true;
}

void TProgressLine::Finish() {
    if (FEnabled && FDrawn) std::fprintf(FOut, "\r\x1b[K");
    FDrawn = false;
}

} // namespace veldrin
