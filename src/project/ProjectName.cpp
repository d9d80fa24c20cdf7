#include "project/ProjectName.h"

#include "base/Error.h"

#include <fmt/format.h>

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
    return AFolder + AName + ".prj.xml";
}

} // namespace veldrin
