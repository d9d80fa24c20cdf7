#include "cli/ProgressLine.h"

#include <unistd.h>

#include <fmt/format.h>

namespace veldrin {

TProgressLine::TProgressLine(std::FILE* AOut) : FOut(AOut), FEnabled(::isatty(::fileno(AOut)) != 0) {}

void TProgressLine::Update(const std::string& AInfo, int APos, int AMax) {
    FInfo = AInfo;
    if (APos >= 0) FPos = APos;
    if (AMax >= 0) FMax = AMax;
    if (FEnabled) Draw();
}

void TProgressLine::Draw() {
    std::string line = FMax > 0 ? fmt::format("[{}/{}] {}", FPos, FMax, FInfo) : FInfo;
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
