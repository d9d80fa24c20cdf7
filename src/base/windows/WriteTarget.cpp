// SPDX-License-Identifier: GPL-3.0-or-later
// Where a write lands on Windows: a link (symbolic link or junction) at the path is followed by the system,
// and the file it leads to is taken only when the opened file lies in the folder that holds the path.
#include "base/WriteTarget.h"

#include "base/LongPath.h"
#include "base/windows/WinApi.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cwctype>

namespace veldrin {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void Refuse(const fs::path& APath, int AReason) { throw Error(FileCreateErrorText(APath, AReason)); }

// The names Windows keeps for devices in every folder ("NUL", "COM1.txt"): a write there reaches the device.
bool IsDeviceName(std::string_view AName) {
    std::string stem(AName.substr(0, AName.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    constexpr std::array<std::string_view, 6> kFixed = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(kFixed.begin(), kFixed.end(), stem) != kFixed.end()) return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' && stem[3] <= '9';
}

// Path text split at its last separator: the folder ("." when there is none) and the name.
std::pair<std::string, std::string> SplitPath(const std::string& APath) {
    const size_t cut = APath.find_last_of("/\\");
    if (cut == std::string::npos) return {".", APath};
    // "C:\name" and "\name" keep the separator: it names the top folder.
    const bool top = cut == 0 || (cut == 2 && APath[1] == ':');
    return {APath.substr(0, top ? cut + 1 : cut), APath.substr(cut + 1)};
}

void TakeFile(TWriteTarget& ATarget, const struct stat& AStatus, const fs::path& APath) {
    if (S_ISDIR(AStatus.st_mode)) Refuse(APath, EISDIR);
    if (!S_ISREG(AStatus.st_mode)) Refuse(APath, kNotRegularFile);
    ATarget.Exists = true;
    ATarget.Status = AStatus;
}

} // namespace

TWriteTarget FindWriteTarget(const fs::path& APath) {
    const std::string text = Utf8Path(APath);
    auto [folder, name] = SplitPath(text);
    if (name.empty() || name == "." || name == "..") Refuse(APath, EISDIR);
    if (IsDeviceName(name)) Refuse(APath, kNotRegularFile);
    TWriteTarget target;
    target.Folder = TFileHandle(OpenLongPath(folder, O_PATH | O_DIRECTORY));
    if (!target.Folder.IsOpen()) Refuse(APath, errno);
    target.Name = name;
    const std::wstring wide = WidePath(text);
    TFileHandle entry(OpenWidePath(wide, O_PATH | O_NOFOLLOW));
    struct stat st {};
    if (!entry.IsOpen()) {
        if (errno == ENOENT) return target;
        Refuse(APath, errno);
    }
    if (!FileStatus(entry.Get(), st)) Refuse(APath, errno);
    if (!S_ISLNK(st.st_mode)) {
        TakeFile(target, st, APath);
        // Replaced under the name it has, whatever the case of the letters it was named with.
        const std::wstring place = FinalPathOf(HandleOf(entry.Get()));
        const size_t cut = place.find_last_of(L'\\');
        if (cut != std::wstring::npos && cut + 1 < place.size()) target.Name = Utf8(place.substr(cut + 1));
        return target;
    }
    // A link: the file the system reaches through it, judged by where it lies.
    const TFileHandle reached(OpenWidePath(wide, O_PATH));
    if (!reached.IsOpen()) Refuse(APath, errno == ENOENT || errno == ENOTDIR ? kLinkDangling : errno);
    const std::wstring root = FinalPathOf(HandleOf(target.Folder.Get()));
    const std::wstring place = FinalPathOf(HandleOf(reached.Get()));
    if (root.empty() || place.empty()) Refuse(APath, kLinkLeadsOut);
    const size_t cut = place.find_last_of(L'\\');
    if (cut == std::wstring::npos) Refuse(APath, kLinkLeadsOut);
    const std::wstring placeFolder = place.substr(0, cut == 2 && place[1] == L':' ? 3 : cut);
    if (!WidePathLiesBelow(placeFolder, root)) Refuse(APath, kLinkLeadsOut);
    if (!FileStatus(reached.Get(), st)) Refuse(APath, errno);
    TakeFile(target, st, APath);
    target.Folder = TFileHandle(OpenWidePath(WidePath(Utf8(placeFolder)), O_PATH | O_DIRECTORY));
    if (!target.Folder.IsOpen()) Refuse(APath, errno);
    target.Name = Utf8(place.substr(cut + 1));
    return target;
}

int OpenWriteTarget(const TWriteTarget& ATarget, int AFlags) {
    const std::wstring folder = FinalPathOf(HandleOf(ATarget.Folder.Get()));
    if (folder.empty()) return FailWithLastError();
    return OpenLongPath(Utf8(folder) + "\\" + ATarget.Name, AFlags | O_NOFOLLOW);
}

} // namespace veldrin
