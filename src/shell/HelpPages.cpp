// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/HelpPages.h"

#include "base/Constants.h"
#include "base/Files.h"
#include "base/ProgramFolder.h"

#include <QString>
#include <QUrl>

#include <cctype>
#include <filesystem>
#include <string_view>

namespace fs = std::filesystem;

namespace veldrin {
namespace {

constexpr const char* kManualFolderName = "handbuch";
// The limit applies to the name before ".html" is appended.
constexpr size_t kMaxJumpNameLength = 100;

// "seite-anker.html" for "…/seite.html#anker": one forwarding page per target, so that two help
// links opened one right after the other never share a file.
std::string JumpPageName(const QUrl& target) {
    // For ".../seite.html#a.b" this gives "seite-a.b", which the loop turns into "seite-a_b":
    // everything except letters, digits, '-' and '_' becomes '_'.
    std::string name = PathText(PathOf(target.fileName().toStdString()).stem()) + "-" +
                       target.fragment(QUrl::FullyEncoded).toStdString();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    // Two anchors that share their first characters up to the limit map to the same file.
    if (name.size() > kMaxJumpNameLength) name.resize(kMaxJumpNameLength);
    return name + ".html";
}

std::string HtmlAttribute(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string JumpPage(const std::string& address) {
    // The address is escaped once and used both in the zero-delay refresh and in the link.
    const std::string href = HtmlAttribute(address);
    return "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"refresh\" content=\"0; url=" + href + "\">\n<title>Handbuch</title>\n</head>\n"
           "<body>\n<p><a href=\"" + href + "\">Weiter zum Handbuch</a></p>\n</body>\n</html>\n";
}

// Makes `path` a folder of its own: a link standing there is removed, so nothing is written through it.
void MakeOwnFolder(const fs::path& path) {
    std::error_code ec;
    // is_symlink does not follow the link. remove and create_directories have no error code, so
    // their failures throw to the caller.
    if (fs::is_symlink(path, ec)) fs::remove(path);
    fs::create_directories(path);
}

} // namespace

std::string ManualFolderOf(const std::string& programFolder) {
    // An empty folder gives an empty result, which LocalHelpAddress reads as "no manual".
    if (programFolder.empty()) return {};
    const fs::path folder = PathOf(programFolder);
    std::error_code ec;
    // A "handbuch" folder beside the program wins. Otherwise the installed layout is returned
    // without checking that it exists: "/usr/bin" gives "/usr/share/veldrin/handbuch/".
    if (fs::is_directory(folder / kManualFolderName, ec)) return WithTrailingSlash(PathText(folder / kManualFolderName));
    return WithTrailingSlash(PathText((folder / ".." / "share" / "veldrin" / kManualFolderName).lexically_normal()));
}

std::string ManualFolder() {
    const std::string& exe = RunningExecutable();
    // An unknown executable path gives an empty folder, so help pages go to the web.
    return exe.empty() ? std::string() : ManualFolderOf(PathText(PathOf(exe).parent_path()));
}

std::string LocalHelpAddress(const std::string& url, const std::string& manualFolder) {
    const std::string_view home = ProductHomePage;
    // The address must start with ProductHomePage and be longer than it, so the home page itself
    // gives empty.
    if (manualFolder.empty() || url.size() <= home.size() || url.compare(0, home.size(), home) != 0) return {};
    std::string page = url.substr(home.size());
    std::string anchor;
    // For the home page followed by "seite.html#anker", page becomes "seite.html" and anchor
    // becomes "anker".
    if (size_t hash = page.find('#'); hash != std::string::npos) {
        anchor = page.substr(hash + 1);
        page.resize(hash);
    }
    // A page with a query (the update check) is a server's job; so is anything outside the folder.
    if (page.empty() || page.find_first_of("?/\\") != std::string::npos || page == "." || page == "..") return {};
    const std::string file = WithTrailingSlash(manualFolder) + page;
    std::error_code ec;
    // Only an existing regular file counts; otherwise the result is empty and the caller keeps the
    // web address.
    if (!fs::is_regular_file(PathOf(file), ec)) return {};
    QUrl local = QUrl::fromLocalFile(QString::fromStdString(file));
    if (!anchor.empty()) local.setFragment(QString::fromStdString(anchor));
    return local.toString(QUrl::FullyEncoded).toStdString();
}

std::string HelpJumpFolder() {
    try {
        // An exception from StateFolder gives empty, and HelpAddressToOpen then returns addresses
        // unchanged.
        return StateFolder() + "hilfe/";
    } catch (const std::exception&) {
        return {};
    }
}

std::string HelpAddressToOpen(const std::string& localAddress, const std::string& jumpFolder) {
    const QUrl target(QString::fromStdString(localAddress));
    // Jump pages are made only for local files with an anchor; every other address is opened as
    // given.
    if (!target.isLocalFile() || !target.hasFragment() || jumpFolder.empty()) return localAddress;
    try {
        const fs::path page = PathOf(jumpFolder) / JumpPageName(target);
        MakeOwnFolder(PathOf(jumpFolder));
        WriteFileAtomic(page, JumpPage(localAddress));
        return PathText(page);
    } catch (const std::exception&) {
        return localAddress;   // the page without its anchor is still the right page
    }
}

bool CopyManualBeside(const std::string& fromProgramFolder, const std::string& toProgramFolder) {
    const fs::path from = PathOf(ManualFolderOf(fromProgramFolder));
    const fs::path to = PathOf(toProgramFolder) / kManualFolderName;
    std::error_code ec;
    // equivalent fails when the target does not exist yet, so it only stops a manual from being
    // copied onto itself.
    if (from.empty() || !fs::is_directory(from, ec) || fs::equivalent(from, to, ec)) return false;
    try {
        MakeOwnFolder(to);
        // The iterator has no error code, so a folder it cannot read throws and the result is
        // false, possibly after part of the copy.
        for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
            const fs::directory_entry& entry = *it;
            // Hidden files are the build's bookkeeping (the copy's time stamp), not pages.
            if (PathText(entry.path().filename()).starts_with('.')) {
                // Skipping recursion also leaves out everything inside a hidden folder.
                it.disable_recursion_pending();
                continue;
            }
            const fs::path target = to / fs::relative(entry.path(), from);
            if (entry.is_directory()) {
                MakeOwnFolder(target);
            } else {
                // A link at the target is removed so that copy_file writes a new file rather than
                // through the link.
                if (fs::is_symlink(target, ec)) fs::remove(target);
                fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
            }
        }
        // True even when the source held nothing to copy.
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace veldrin
