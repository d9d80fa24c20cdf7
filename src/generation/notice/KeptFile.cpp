// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/notice/KeptFile.h"

#include "base/Files.h"
#include "base/WriteTarget.h"
#include "generation/notice/FolderEntry.h"

#include <fcntl.h>

#include <cerrno>

namespace veldrin {
namespace {

// The text of the file that a write to APath replaces; the same file is read that the write would replace, so no
// link leads the read out of the folder either.
std::optional<std::string> CurrentText(const std::filesystem::path& APath, std::size_t AMaxBytes) {
    const TWriteTarget target = FindWriteTarget(APath);
    if (!target.Exists) return std::nullopt;
    TFileHandle fd(OpenFolderEntry(target.Folder.Get(), target.Name, kInputOpenFlags | O_NOFOLLOW));
    struct stat st {};
    fd = RegularInput(std::move(fd), APath, &st);
    return ReadOpenFile(fd, st, APath, AMaxBytes);
}

} // namespace

bool KeepFile(const std::filesystem::path& APath, std::size_t AMaxBytes, const TKeptText& ANewText) {
    const std::optional<std::string> current = CurrentText(APath, AMaxBytes);
    const std::string text = ANewText(current);
    if (current && *current == text) return false;
    WriteFileAtomic(APath, text);
    return true;
}

} // namespace veldrin
