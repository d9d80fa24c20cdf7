// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/memory/StateFile.h"

#include "base/Error.h"
#include "base/Files.h"
#include "base/Fingerprint.h"
#include "base/Text.h"
#include "base/UserFolders.h"
#include "project/ProjectName.h"

#include <fmt/format.h>

#include <filesystem>
#include <string_view>

namespace veldrin {

std::string ProjectStatePath(const std::string& AProjectFile) {
    const std::string_view extension = ProjectFileExtension;  // ".prj.xml"
    const std::string_view xml = extension.substr(extension.rfind('.'));
    // Project files are found whatever the letter case of their name.
    if (AProjectFile.size() > extension.size() &&
        LowerAscii(std::string_view(AProjectFile).substr(AProjectFile.size() - extension.size())) == extension)
        return AProjectFile.substr(0, AProjectFile.size() - xml.size()) + ".sqlite";
    return AProjectFile + ".sqlite";
}

std::string FolderStatePath(const std::string& AFolder) {
    // An empty name would otherwise stand for the current folder.
    if (AFolder.empty()) throw Error("Für einen Durchlauf ohne Ordner wird kein Stand gespeichert.");
    // The generic form: '/' between the parts on every system, so that one folder has one name however it is written.
    const std::string folder =
        WithTrailingSlash(GenericPathText(std::filesystem::absolute(PathOf(AFolder)).lexically_normal()));
    return MadeUserFolder(StateFolderPath()) + fmt::format("ordner-{:016x}.sqlite", FingerprintOf(folder));
}

} // namespace veldrin
