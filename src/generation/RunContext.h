#pragma once
// What one generation run shares with the steps it plugs in (the special-site mode).
#include <functional>
#include <string>
#include <vector>

namespace veldrin {

class TSitemapProject;
class TUserInterface;
class TUrlChecker;
class THtmlPageList;

struct TRunContext {
    TSitemapProject& Project;
    TUserInterface& Ui;
    TUrlChecker& Checker;
    std::function<void(const std::string& AInfo, int APos, int AMax)> Progress;
    std::function<void()> CheckCancel;   // raises "Abbruch durch Benutzer" when a cancel was asked
    std::vector<std::string>& AllFiles;  // emptied after filtering; reused as the INI file list
    std::vector<std::string>& MissingUrls;
    THtmlPageList& Html;
};

} // namespace veldrin
