// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the program's files lie in the user's application data folders (settings and data roaming with the
// account, what runs remember on this machine), unless the program folder is a portable copy. Who may change a
// file is governed by the access lists the folders hand down to what is made in them, so there is no owner or
// mode to judge here: the user's profile folders are the user's.
#include "base/UserFolders.h"

#include "base/Error.h"
#include "base/Files.h"
#include "base/windows/WinApi.h"

#include <shlobj.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace veldrin {
namespace {

constexpr const char* kFolderName = "veldrin/";

std::string ForwardSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

bool IsAbsolute(const char* path) { return path && fs::path(Wide(path)).is_absolute(); }

std::optional<std::string> KnownFolder(const KNOWNFOLDERID& AId) {
    PWSTR path = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(AId, KF_FLAG_DEFAULT, nullptr, &path);
    std::optional<std::string> folder;
    if (SUCCEEDED(result) && path) folder = ForwardSlashes(Utf8(path));
    ::CoTaskMemFree(path);
    return folder;
}

std::string RequiredKnownFolder(const KNOWNFOLDERID& AId) {
    if (std::optional<std::string> folder = KnownFolder(AId)) return *folder;
    throw Error("Der Ordner für die Anwendungsdaten des Benutzers kann nicht ermittelt werden.");
}

// $VARIABLE when it holds an absolute path (set by the user to move the program's files), else the known folder;
// with "veldrin/" added.
std::string ProgramFolderIn(const char* variable, const KNOWNFOLDERID& AFallback) {
    const char* value = std::getenv(variable);
    const std::string base = IsAbsolute(value) ? ForwardSlashes(value) : RequiredKnownFolder(AFallback);
    return WithTrailingSlash(base) + kFolderName;
}

// APath equals AFolder or lies below it, letters compared without regard to case.
bool LiesBelow(const std::wstring& APath, const std::wstring& AFolder) {
    if (AFolder.empty() || APath.size() < AFolder.size()) return false;
    if (::CompareStringOrdinal(APath.data(), static_cast<int>(AFolder.size()), AFolder.data(),
                               static_cast<int>(AFolder.size()), TRUE) != CSTR_EQUAL)
        return false;
    return APath.size() == AFolder.size() || APath[AFolder.size()] == L'\\' || AFolder.back() == L'\\';
}

std::wstring NormalFolder(const std::string& AFolder) {
    std::error_code ec;
    fs::path path = fs::weakly_canonical(fs::path(Wide(AFolder)), ec);
    if (ec) path = fs::absolute(fs::path(Wide(AFolder)), ec).lexically_normal();
    std::wstring text = path.make_preferred().wstring();
    while (text.size() > 3 && text.back() == L'\\') text.pop_back();
    return text;
}

} // namespace

bool FolderWritable(const std::string& folder) {
    if (folder.empty()) return false;
    // The access lists decide, and only the system can apply them: a probe file that is gone when it closes.
    const std::wstring probe = WidePath(WithTrailingSlash(folder) + ".veldrin-probe-" +
                                        std::to_string(::GetCurrentProcessId()) + "-" +
                                        std::to_string(::GetTickCount64()) + ".tmp");
    const HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                   nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
}

bool InSystemLocation(const std::string& folder) {
    static const std::array<const KNOWNFOLDERID*, 4> kSystemFolders = {
        &FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86, &FOLDERID_Windows, &FOLDERID_ProgramData};
    const std::wstring path = NormalFolder(folder);
    for (const KNOWNFOLDERID* id : kSystemFolders)
        if (std::optional<std::string> system = KnownFolder(*id); system && LiesBelow(path, NormalFolder(*system)))
            return true;
    return false;
}

bool PortableFolder(const std::string& folder) { return !InSystemLocation(folder) && FolderWritable(folder); }

std::string UserHome() { return RequiredKnownFolder(FOLDERID_Profile); }

TFileHomes FileHomesFor(const std::string& programFolder) {
    TFileHomes homes;
    if (PortableFolder(programFolder)) {
        homes.DataFolder = homes.SettingsFolder = WithTrailingSlash(programFolder);
        return homes;
    }
    homes.Installed = true;
    homes.DataFolder = ProgramFolderIn("XDG_DATA_HOME", FOLDERID_RoamingAppData);
    homes.SettingsFolder = ProgramFolderIn("XDG_CONFIG_HOME", FOLDERID_RoamingAppData);
    return homes;
}

std::string StateFolderPath() { return ProgramFolderIn("XDG_STATE_HOME", FOLDERID_LocalAppData); }

std::string MadeUserFolder(const std::string& folder) {
    std::error_code ec;
    // A failure shows up where a file is written there, with that file's own message.
    fs::create_directories(fs::path(Wide(folder)), ec);
    return folder;
}

void CheckOwnSettingsFile(const std::string&) {}

} // namespace veldrin
