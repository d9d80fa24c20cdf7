// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/ProjectName.h"

#include "base/Error.h"
#include "base/Files.h"
#include "base/Text.h"

#include <fmt/format.h>

#include <filesystem>
#include <optional>

namespace veldrin {

namespace {

// The project file for the name: the exact one first, else one whose name differs only in letter case.
std::optional<std::string> FindProjectFile(const std::string& AFolder, const std::string& AName) {
    namespace fs = std::filesystem;
    const std::string exact = AFolder + AName + ProjectFileExtension;
    std::error_code ec;
    // The exact spelling is tried first, so a file named exactly like the project wins over any
    // other file whose name differs only in letter case.
    if (fs::is_regular_file(PathOf(exact), ec)) return exact;
    // An empty folder means the current directory. Any error, whether opening the folder or
    // stepping to the next entry, ends the search with no match.
    for (fs::directory_iterator it(PathOf(AFolder.empty() ? "." : AFolder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = PathText(it->path().filename());
        // The length test rules out a file named only by the extension. Because it is checked
        // before the case-insensitive compare, a file such as "Shop.PRJ.XML" matches the name
        // "shop".
        if (file.size() > std::char_traits<char>::length(ProjectFileExtension) &&
            SameTextIgnoreCase(file, AName + ProjectFileExtension) && it->is_regular_file(ec))
            return AFolder + file;
    }
    return std::nullopt;
}

} // namespace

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
    // When no file exists, the exact spelling is returned, so this is also the name to use for a
    // new project.
    return FindProjectFile(AFolder, AName).value_or(AFolder + AName + ProjectFileExtension);
}

bool ProjectExists(const std::string& AFolder, const std::string& AName) {
    return FindProjectFile(AFolder, AName).has_value();
}

std::string ProjectNameFromFile(const std::string& AFileName) {
    std::string name = PathText(PathOf(AFileName).filename());
    const size_t suffix = std::char_traits<char>::length(ProjectFileExtension);
    // The last 8 characters are cut without checking what they are: "C:/p/Shop.prj.xml" gives
    // "Shop", and a file name shorter than the extension gives an empty name.
    return name.size() >= suffix ? name.substr(0, name.size() - suffix) : std::string();
}

} // namespace veldrin
