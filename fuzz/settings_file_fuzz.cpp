// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: any bytes read without a crash; a rewrite gives back exactly the values written,
// keeps the hand-made AllowSpecial as it was read, drops no line, and is the same file when repeated.
#include "FuzzTempDir.h"
#include "base/Error.h"
#include "base/Text.h"
#include "generation/AppSettings.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

auto Values(const veldrin::TAppSettings& s) {
    return std::tuple(s.LastProject, s.FileSearchText, s.EnhancedOptions, s.HasLeft, s.Left, s.Top, s.Width, s.Height,
                      s.WindowState);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& dir = veldrin::fuzz::TTempDir();
    const std::string path = dir.Write("veldrin.ini", std::string_view(reinterpret_cast<const char*>(data), size));
    veldrin::TSettingsFile file(path);
    const veldrin::TAppSettings read = file.Read();

    veldrin::TAppSettings changed = read;
    changed.LastProject = "Projekt ä";
    changed.FileSearchText = "";
    changed.EnhancedOptions = size % 2 == 0;
    changed.HasLeft = true;
    changed.Left = static_cast<int>(size % 5000) - 2500;
    changed.Top = 7;
    changed.Width = 640;
    changed.Height = 480;
    changed.WindowState = static_cast<int>(size % 3);
    try {
        file.Write(changed);
    } catch (const veldrin::Error&) {
        return 0;   // e.g. bytes that are no text of any encoding
    }
    const std::string written = dir.Read("veldrin.ini");
    const veldrin::TAppSettings back = file.Read();
    if (Values(back) != Values(changed) || back.AllowSpecial != read.AllowSpecial) std::abort();
    const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    // Lines as the reader sees them: a UTF-16 file's bytes hold '\n' inside other characters.
    if (lines(written) < lines(veldrin::DecodeText(std::string_view(reinterpret_cast<const char*>(data), size))))
        std::abort();
    file.Write(changed);
    if (dir.Read("veldrin.ini") != written) std::abort();
    return 0;
}
