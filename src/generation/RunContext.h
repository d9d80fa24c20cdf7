// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one generation run shares with the steps it plugs in (the special-site mode).
#include <functional>
#include <string>
#include <vector>

namespace veldrin {

class TSitemapProject;
class TUserInterface;
class TRunUrlCheck;

struct TRunContext {
    TSitemapProject& Project;
    TUserInterface& Ui;
    TRunUrlCheck& UrlCheck;              // with the missing and unchecked URLs
    std::function<void(const std::string& AInfo, int APos, int AMax)> Progress;
    std::function<void()> CheckCancel;   // raises "Abbruch durch Benutzer" when a cancel was asked
    std::vector<std::string>& AllFiles;  // emptied after filtering; reused as the INI file list
};

} // namespace veldrin
