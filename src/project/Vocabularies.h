// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

namespace veldrin {

// The priority and changefreq choices, each with an empty first item meaning "no value".
// A file tag-<name>.txt in the program folder replaces the built-in items entirely.
const std::vector<std::string>& PriorityTags();
const std::vector<std::string>& ChangefreqTags();
// Builds a vocabulary from `folder` + "tag-" + name + ".txt", or from the built-ins.
std::vector<std::string> CreateTagList(const std::string& folder, const std::string& name);

} // namespace veldrin
