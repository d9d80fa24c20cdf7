#include "shell/HelpPages.h"

#include "base/Constants.h"
#include "base/Files.h"
#include "base/ProgramFolder.h"

#include <QString>
#include <QUrl>

#include <filesystem>
#include <string_view>

namespace fs = std::filesystem;

namespace veldrin {

std::string ManualFolder() {
    const std::string& exe = RunningExecutable();
    if (exe.empty()) return {};
    const fs::path prefix = fs::path(exe).parent_path().parent_path();
    return WithTrailingSlash((prefix / "share" / "veldrin" / "handbuch").string());
}

std::string LocalHelpAddress(const std::string& url, const std::string& manualFolder) {
    const std::string_view home = ProductHomePage;
    if (manualFolder.empty() || url.size() <= home.size() || url.compare(0, home.size(), home) != 0) return {};
    std::string page = url.substr(home.size());
    std::string anchor;
    if (size_t hash = page.find('#'); hash != std::string::npos) {
        anchor = page.substr(hash + 1);
        page.resize(hash);
    }
    // A page with a query (the update check) is a server's job; so is anything outside the folder.
    if (page.empty() || page.find_first_of("?/\\") != std::string::npos || page == "." || page == "..") return {};
    const std::string file = WithTrailingSlash(manualFolder) + page;
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(file), ec)) return {};
    QUrl local = QUrl::fromLocalFile(QString::fromStdString(file));
    if (!anchor.empty()) local.setFragment(QString::fromStdString(anchor));
    return local.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace veldrin
