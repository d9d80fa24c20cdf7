// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private folder for the fuzzers that read and write files, removed at exit.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace veldrin::fuzz {

class TFuzzTempDir {
public:
    TFuzzTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veldrin-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        FPath = pattern;
    }
    ~TFuzzTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    TFuzzTempDir(const TFuzzTempDir&) = delete;
    TFuzzTempDir& operator=(const TFuzzTempDir&) = delete;

    // Writes the bytes to the named file in the folder and returns its full path.
    std::string Write(const std::string& name, std::string_view bytes) const {
        std::string path = (FPath / name).string();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(FPath / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path FPath;
};

// One folder for the whole fuzzing process.
inline const TFuzzTempDir& TTempDir() {
    static TFuzzTempDir dir;
    return dir;
}

} // namespace veldrin::fuzz
