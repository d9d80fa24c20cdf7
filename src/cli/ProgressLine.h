// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One self-overwriting progress line on a terminal; silent when the stream is not a terminal or is null.
#include <cstdio>
#include <string>

namespace veldrin {

class TProgressLine {
public:
    explicit TProgressLine(std::FILE* AOut);
    void Update(const std::string& AInfo, int APos, int AMax);
    void Finish();   // clears the line

private:
    void Draw();
    std::FILE* FOut;
    bool FEnabled;
    std::string FInfo;
    int FPos = 0;
    int FMax = 0;
    bool FDrawn = false;
};

} // namespace veldrin
