// SPDX-License-Identifier: GPL-3.0-or-later
// Crash-safe writes on Windows: a temporary file beside the target, flushed and renamed over it through its
// own handle. The writer keeps that handle without sharing delete access until the rename, so no one removes
// or replaces the file meanwhile; a file that can be opened for deletion belongs to a run that was killed.
// Permissions come from the folder (inherited access lists), so there is no mode or owner to carry over.
#include "base/Files.h"
#include "base/TempFiles.h"
#include "base/WriteTarget.h"
#include "base/windows/WinApi.h"

#include <cerrno>
#include <vector>

namespace veldrin {
namespace fs = std::filesystem;

namespace {

constexpr DWORD kMaxWriteChunk = 1u << 30;

[[noreturn]] void Fail(const fs::path& target, int err) { throw Error(FileCreateErrorText(target, err)); }
[[noreturn]] void FailWithSystemError(const fs::path& target) { Fail(target, ErrnoOf(GetLastError())); }

std::wstring InFolder(const std::wstring& AFolder, const std::string& AName) {
    return WidePath(Utf8(AFolder) + "\\" + AName);
}

bool MarkForDeletion(HANDLE AHandle) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(AHandle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

void RemoveStaleTempFiles(const TWriteTarget& ATarget, const std::wstring& AFolder) {
    const std::string start = TempNameStart(ATarget.Name);
    const std::size_t length = TempNameLength(ATarget.Name);
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileExW(InFolder(AFolder, start + "*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = Utf8(found.cFileName);
        if (name.size() != length || name.compare(0, start.size(), start) != 0 || !IsOwnTempFileName(name)) continue;
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        const HANDLE stale = CreateFileW(InFolder(AFolder, name).c_str(), DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (stale == INVALID_HANDLE_VALUE) continue;   // its writer is still at work
        MarkForDeletion(stale);
        CloseHandle(stale);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Owns a temporary file in the target's folder until it is renamed over the target; removed otherwise.
class TTempFile {
public:
    TTempFile(const TWriteTarget& ATarget, const std::wstring& AFolder, const fs::path& AShown)
        : FTargetPath(InFolder(AFolder, ATarget.Name)), FShown(AShown) {
        for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
            FHandle = CreateFileW(InFolder(AFolder, NewTempName(ATarget.Name)).c_str(), GENERIC_WRITE | DELETE,
                                  FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (FHandle != INVALID_HANDLE_VALUE) return;
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) Fail(AShown, ErrnoOf(error));
        }
        Fail(AShown, EEXIST);
    }
    ~TTempFile() {
        if (FHandle == INVALID_HANDLE_VALUE) return;
        if (!FCommitted) MarkForDeletion(FHandle);
        CloseHandle(FHandle);
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    void Write(std::string_view bytes) {
        while (!bytes.empty()) {
            DWORD written = 0;
            const DWORD chunk = bytes.size() < kMaxWriteChunk ? static_cast<DWORD>(bytes.size()) : kMaxWriteChunk;
            if (!WriteFile(FHandle, bytes.data(), chunk, &written, nullptr)) FailWithSystemError(FShown);
            bytes.remove_prefix(written);
        }
    }
    // Renames the complete file to the target's name, over what stands there when AReplace; false when
    // something stands there and may not be replaced.
    bool Commit(bool AReplace) {
        if (!FlushFileBuffers(FHandle)) FailWithSystemError(FShown);
        TCommitGuard::CheckBeforeCommit();
        // The system's own form of the full path: "\\??\\" where the path has "\\\\?\\".
        const std::wstring name = L"\\??\\" + FTargetPath.substr(4);
        std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
        auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        rename->ReplaceIfExists = AReplace;
        rename->RootDirectory = nullptr;
        rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
        std::copy(name.begin(), name.end(), rename->FileName);
        if (SetFileInformationByHandle(FHandle, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) {
            FCommitted = true;
            return true;
        }
        const DWORD error = GetLastError();
        if (!AReplace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) return false;
        Fail(FShown, ErrnoOf(error));
    }

private:
    std::wstring FTargetPath;   // "\\\\?\\..."
    fs::path FShown;
    HANDLE FHandle = INVALID_HANDLE_VALUE;
    bool FCommitted = false;
};

bool WriteAtomic(const fs::path& path, std::string_view bytes, bool AReplace) {
    const TWriteTarget target = FindWriteTarget(path);
    if (target.Exists && !AReplace) return false;
    // A target that exists but may not be written (read-only) stays protected, as a direct write would be refused.
    if (target.Exists && (target.Status.st_mode & S_IWRITE) == 0) Fail(path, EACCES);
    const std::wstring folder = FinalPathOf(HandleOf(target.Folder.Get()));
    if (folder.empty()) FailWithSystemError(path);
    RemoveStaleTempFiles(target, folder);
    TTempFile temp(target, folder, path);
    temp.Write(bytes);
    return temp.Commit(AReplace);
}

} // namespace

void WriteFileAtomic(const fs::path& path, std::string_view bytes) { WriteAtomic(path, bytes, true); }

// Files of the user alone lie in the user's own folders, whose access lists they inherit.
void WritePrivateFileAtomic(const fs::path& path, std::string_view bytes) { WriteAtomic(path, bytes, true); }

bool CreateFileExclusive(const fs::path& path, std::string_view bytes) { return WriteAtomic(path, bytes, false); }

void CheckWriteTarget(const fs::path& path) { FindWriteTarget(path); }

} // namespace veldrin
