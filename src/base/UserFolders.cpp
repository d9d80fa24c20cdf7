// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/UserFolders.h"

#include "base/Error.h"
#include "base/Files.h"

#include <fmt/format.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace veldrin {
namespace {

constexpr const char* kFolderName = "veldrin/";

// An absolute path without a trailing '/' (but "/" itself), so that paths compare by their parts.
std::string Plain(const std::string& path) {
    std::string plain = fs::path(path).lexically_normal().string();
    while (plain.size() > 1 && plain.back() == '/') plain.pop_back();
    return plain;
}

std::optional<std::string> HomeFromPasswordDatabase() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int error = 0;
    while ((error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found || !found->pw_dir || found->pw_dir[0] != '/') return std::nullopt;
    return std::string(found->pw_dir);
}

// The home folder without raising, for judging where a chain of folders begins.
std::optional<std::string> KnownHome() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return Plain(home);
    if (std::optional<std::string> entry = HomeFromPasswordDatabase()) return Plain(*entry);
    return std::nullopt;
}

// $VARIABLE when it holds an absolute path (the XDG rule: relative values are ignored), else
// home/`fallback`; with "veldrin/" added.
std::string ProgramXdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    const std::string base = value && value[0] == '/' ? std::string(value) : UserHome() + "/" + fallback;
    return WithTrailingSlash(base) + kFolderName;
}

enum class TTrust { Own, OtherOwner, OthersMayWrite };

// Whose the file or folder is. A sticky folder that others may write into keeps what lies in it
// for its owners, which is enough for the folders above the one that holds the program's files.
TTrust TrustOf(const struct stat& st, bool stickyIsEnough) {
    if (st.st_uid != ::geteuid()) return TTrust::OtherOwner;
    const bool sticky = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(stickyIsEnough && sticky)) return TTrust::OthersMayWrite;
    return TTrust::Own;
}

// Raises the text for the case, filled with the path, unless the path is the user's alone. What does not
// exist (yet) is judged once it was made; what cannot be looked at fails where it is used.
void CheckTrust(const std::string& path, bool stickyIsEnough, fmt::format_string<const std::string&> otherOwner,
                fmt::format_string<const std::string&> othersMayWrite) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return;
    switch (TrustOf(st, stickyIsEnough)) {
    case TTrust::OtherOwner: throw Error(fmt::format(otherOwner, path));
    case TTrust::OthersMayWrite: throw Error(fmt::format(othersMayWrite, path));
    case TTrust::Own: break;
    }
}

void CheckFolder(const std::string& folder, bool holdsFiles) {
    CheckTrust(folder, !holdsFiles, "Der Ordner \"{}\" wird nicht verwendet, weil er einem anderen Konto gehört.",
               "Der Ordner \"{}\" wird nicht verwendet, weil außer Ihnen auch andere Konten in ihn schreiben dürfen.");
}

// The folders from the home folder (or, outside it, from the folder's parent) down to the folder.
// The folders above the home are not the user's to judge.
void CheckFolderChain(const std::string& folder) {
    const fs::path target = Plain(folder);
    const std::optional<std::string> home = KnownHome();
    fs::path top = target.has_relative_path() ? target.parent_path() : target;
    if (home && (target == *home || target.string().starts_with(*home == "/" ? *home : *home + "/"))) top = *home;
    CheckFolder(top.string(), top == target);
    fs::path path = top;
    for (const fs::path& part : target.lexically_relative(top)) {
        if (part == ".") continue;
        path /= part;
        CheckFolder(path.string(), path == target);
    }
}

void MakeFolder(const std::string& folder) {
    const fs::path own = fs::path(Plain(folder));
    std::error_code ec;
    fs::create_directories(own.parent_path(), ec);
    // A failure shows up where a file is written there, with that file's own message.
    ::mkdir(own.c_str(), S_IRWXU);
}

} // namespace

bool FolderWritable(const std::string& folder) { return !folder.empty() && ::access(folder.c_str(), W_OK) == 0; }

bool InSystemLocation(const std::string& folder) {
    static constexpr std::array<std::string_view, 8> kPrefixes = {"usr", "bin", "sbin", "opt",
                                                                  "etc", "boot", "snap", "nix"};
    std::error_code ec;
    fs::path real = fs::weakly_canonical(fs::path(folder), ec);
    if (ec) real = fs::path(folder).lexically_normal();
    auto part = real.begin();
    if (part == real.end() || *part != "/" || ++part == real.end()) return false;
    const std::string first = part->string();
    if (first.starts_with("lib")) return true;
    for (std::string_view prefix : kPrefixes)
        if (first == prefix) return true;
    return false;
}

bool PortableFolder(const std::string& folder) {
    struct stat st {};
    return FolderWritable(folder) && !InSystemLocation(folder) && ::stat(folder.c_str(), &st) == 0 &&
           TrustOf(st, false) == TTrust::Own;
}

std::string UserHome() {
    if (std::optional<std::string> home = KnownHome()) return *home;
    throw Error("Das Benutzerverzeichnis kann nicht ermittelt werden: HOME ist nicht gesetzt oder kein absoluter "
                "Pfad, und das Konto hat keinen Eintrag mit Benutzerverzeichnis.");
}

TFileHomes FileHomesFor(const std::string& programFolder) {
    TFileHomes homes;
    if (PortableFolder(programFolder)) {
        homes.DataFolder = homes.SettingsFolder = WithTrailingSlash(programFolder);
        return homes;
    }
    homes.Installed = true;
    homes.DataFolder = ProgramXdgFolder("XDG_DATA_HOME", ".local/share");
    homes.SettingsFolder = ProgramXdgFolder("XDG_CONFIG_HOME", ".config");
    return homes;
}

std::string StateFolderPath() { return ProgramXdgFolder("XDG_STATE_HOME", ".local/state"); }

std::string MadeUserFolder(const std::string& folder) {
    CheckFolderChain(folder);   // nothing is made inside a folder of someone else's
    MakeFolder(folder);
    CheckFolderChain(folder);   // another account may have been quicker
    return folder;
}

void CheckOwnSettingsFile(const std::string& path) {
    CheckTrust(path, false, "Die Einstellungsdatei \"{}\" wird nicht verwendet, weil sie einem anderen Konto gehört.",
               "Die Einstellungsdatei \"{}\" wird nicht verwendet, weil außer Ihnen auch andere Konten sie ändern "
               "dürfen.");
}

} // namespace veldrin
