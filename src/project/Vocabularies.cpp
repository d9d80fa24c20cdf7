// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/Vocabularies.h"

#include "base/Error.h"
#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"

#include <filesystem>
#include <system_error>

namespace veldrin {
namespace {

// Each built-in list starts with an empty item for "no value"; any name other than "priority" or
// "changefreq" gets an empty list.
std::vector<std::string> BuiltInTags(const std::string& name) {
    if (name == "priority") return {"", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"};
    if (name == "changefreq") return {"", "always", "hourly", "daily", "weekly", "monthly", "yearly", "never"};
    return {};
}

} // namespace

std::vector<std::string> CreateTagList(const std::string& folder, const std::string& name) {
    // The folder is joined as plain text, so it must end with a separator: "/opt/v/" with
    // "priority" gives "/opt/v/tag-priority.txt".
    const std::filesystem::path file = PathOf(folder + "tag-" + name + ".txt");
    std::error_code ec;
    // A file whose kind cannot be checked is treated like a missing one.
    if (!std::filesystem::is_regular_file(file, ec)) return BuiltInTags(name);
    try {
        return SplitLines(DecodeText(ReadFileBytes(file)));
    } catch (const Error&) {
        // A tag file that cannot be read must not leave the selection lists without choices.
        return BuiltInTags(name);
    }
}

const std::vector<std::string>& PriorityTags() {
    // A function-local static: the file is read once, at the first call, so later edits to it are
    // not seen while the program runs.
    static const std::vector<std::string> tags = CreateTagList(DataFolder(), "priority");
    return tags;
}

const std::vector<std::string>& ChangefreqTags() {
    static const std::vector<std::string> tags = CreateTagList(DataFolder(), "changefreq");
    return tags;
}

} // namespace veldrin
