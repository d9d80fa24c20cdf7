#include "base/ProgramFolder.h"

#include "Version.h"
#include "base/Files.h"

#include <filesystem>
#include <system_error>

namespace veldrin {
namespace {

std::string& Folder() {
    static std::string folder = [] {
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::string("./") : WithTrailingSlash(exe.parent_path().string());
    }();
    return folder;
}

} // namespace

const std::string& ProgramFolder() { return Folder(); }
void SetProgramFolder(std::string folder) { Folder() = WithTrailingSlash(std::move(folder)); }

const std::string& ExeVersion() {
    static const std::string version = VELDRIN_VERSION_TEXT;
    return version;
}

} // namespace veldrin
