#include "project/ProjectName.h"

#include "base/Error.h"

#include <fmt/format.h>

#include <filesystem>

namespace veldrin {

void ValidateProjectName(const std::string& AName) {
    bool bad = AName.empty() || AName == "." || AName == "..";
    for (unsigned char c : AName)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) bad = true;
    if (bad)
        throw Error(fmt::format("\"{}\" ist kein gültiger Projektname. Der Name darf weder / noch \\ noch "
                                "Steuerzeichen enthalten und nicht \".\" oder \"..\" lauten.",
                                AName));
}

std::string ProjectFileNameOf(const std::string& AFolder, const std::string& AName) {
    return AFolder + AName + ProjectFileExtension;
}

std::string ProjectNameFromFile(const std::string& AFileName) {
    std::string name = std::filesystem::path(AFileName).filename().string();
    const size_t suffix = std::char_traits<char>::length(ProjectFileExtension);
    return name.size() >= suffix ? name.substr(0, name.size() - suffix) : std::string();
}

} // namespace veldrin
