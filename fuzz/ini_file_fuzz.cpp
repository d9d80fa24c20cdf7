// SPDX-License-Identifier: GPL-3.0-or-later
// The INI reader takes any bytes without a crash, and reading the same file twice gives the same
// values. The keys asked for come from the input's first line, the file from the rest.
#include "FuzzTempDir.h"
#include "generation/IniFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = input.find('\n');
    std::string_view names = lineEnd == std::string_view::npos ? std::string_view() : input.substr(0, lineEnd);
    std::string_view file = lineEnd == std::string_view::npos ? input : input.substr(lineEnd + 1);
    const size_t slash = names.find('/');
    const std::string section(names.substr(0, slash));
    const std::string key(slash == std::string_view::npos ? std::string_view("Left") : names.substr(slash + 1));

    const std::string path = veldrin::fuzz::TTempDir().Write("fuzz.ini", file);
    veldrin::TIniFile first(path), second(path);
    for (const auto& [s, k] : {std::pair(section, key), std::pair(std::string("Options"), std::string("AllowSpecial")),
                               std::pair(std::string("Form"), std::string("Left"))})
        if (first.ReadString(s, k) != second.ReadString(s, k)) std::abort();
    return 0;
}
