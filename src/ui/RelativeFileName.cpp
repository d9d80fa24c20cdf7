// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/RelativeFileName.h"

#include "base/Text.h"

#include <vector>

namespace veldrin {

namespace {
// Splits a path at each '/' and drops empty parts, so "/site//sub/" gives {"site", "sub"}; a
// backslash stays inside its part.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/') {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}
} // namespace

std::string RelativeFileName(const std::string& baseFolder, const std::string& fullPath) {
    if (baseFolder.empty()) return fullPath;
    std::vector<std::string> base = Components(baseFolder);
    std::vector<std::string> file = Components(fullPath);
    size_t common = 0;
    // `common + 1 < file.size()` keeps the file's last part out of the shared prefix. Example:
    // base "/site/" gives {"site"} and "/site/sub/datei.html" gives {"site", "sub", "datei.html"};
    // common stops at 1, so the result is "sub\datei.html".
    while (common < base.size() && common + 1 < file.size() && SameTextIgnoreCase(base[common], file[common]))
        ++common;
    std::string relative;
    for (size_t i = common; i < base.size(); ++i) relative += "..\\";
    for (size_t i = common; i < file.size(); ++i) {
        if (i > common) relative += '\\';
        relative += file[i];
    }
    return relative;
}

// Plain concatenation, so `baseFolder` must end in '/': "/site/" and "sub\datei.html" give
// "/site/sub/datei.html".
std::string NativeFileName(const std::string& baseFolder, const std::string& relativeName) {
    return baseFolder + ReplaceAll(relativeName, "\\", "/");
}

} // namespace veldrin
