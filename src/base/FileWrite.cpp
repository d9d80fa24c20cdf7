// SPDX-License-Identifier: GPL-3.0-or-later
// Crash-safe writes: a temporary file beside the target, renamed over it when complete.
#include "base/Files.h"
#include "base/TempFiles.h"
#include "base/WriteTarget.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace veldrin {
namespace fs = std::filesystem;

namespace {

constexpr mode_t kPrivateMode = 0600;

[[noreturn]] void Fail(const fs::path& target, int err) { throw Error(FileCreateErrorText(target, err)); }

// Removes temporary files of the target whose writer is gone. A writer holds an exclusive lock on its
// temporary file until the rename, so a file that can be locked is one a killed run left behind.
void RemoveStaleTempFiles(const TWriteTarget& ATarget) {
    const std::string start = TempNameStart(ATarget.Name);
    const std::size_t length = TempNameLength(ATarget.Name);
    const int listed = ::openat(ATarget.Folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        if (listed >= 0) ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name.size() != length || name.substr(0, start.size()) != start || !IsOwnTempFileName(name)) continue;
        TFileHandle fd(::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        struct stat open {}, named {};
        if (!fd.IsOpen() || ::fstat(fd.Get(), &open) != 0 || !S_ISREG(open.st_mode)) continue;
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;   // its writer is still at work
        if (::fstatat(::dirfd(dir), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(open, named))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

mode_t CurrentUmask() {
    mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// The mode a write gives its file: a shared file keeps the mode of the file it replaces (a new one gets
// what the umask allows); a private one keeps at most the owner's read and write permissions.
mode_t ModeFor(const TWriteTarget& ATarget, bool APrivate) {
    if (APrivate) return ATarget.Exists ? ATarget.Status.st_mode & kPrivateMode : kPrivateMode;
    return ATarget.Exists ? ATarget.Status.st_mode & 07777 : 0666 & ~CurrentUmask();
}

// The name of a temporary file in a folder, removed with its owner unless the file was committed.
class TTempName {
public:
    TTempName(int AFolder, std::string AName) : FFolder(AFolder), FName(std::move(AName)) {}
    ~TTempName() {
        if (!FName.empty()) ::unlinkat(FFolder, FName.c_str(), 0);
    }
    TTempName(const TTempName&) = delete;
    TTempName& operator=(const TTempName&) = delete;
    const char* Get() const { return FName.c_str(); }
    // The name is no longer this writer's to remove: renamed over the target, or taken by another.
    void Release() { FName.clear(); }

private:
    int FFolder;
    std::string FName;
};

// Owns a temporary file in the target's folder until it is renamed over the target.
class TTempFile {
public:
    // `shown` is the path the caller named, for messages.
    TTempFile(const TWriteTarget& ATarget, const fs::path& AShown) : FTarget(ATarget), FShown(AShown) {
        for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
            std::string name = NewTempName(ATarget.Name);
            const int fd = ::openat(Folder(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                    kPrivateMode);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) Fail(AShown, errno);
            FFd = TFileHandle(fd);
            FName.emplace(Folder(), std::move(name));
            if (LockedAndStillNamed()) return;
            FName->Release();   // a cleaner took the name between creation and lock: another name
            FName.reset();
        }
        Fail(AShown, EEXIST);
    }

    void Write(std::string_view bytes) {
        const char* p = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            ssize_t n = ::write(FFd.Get(), p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                Fail(FShown, errno);
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    // Replaces the target, taking over its owner and group.
    void Commit(mode_t AMode) {
        if (FTarget.Exists) KeepOwner(FTarget.Status);
        Finish(AMode);
        if (::renameat(Folder(), FName->Get(), Folder(), FTarget.Name.c_str()) != 0) Fail(FShown, errno);
        FName->Release();
    }
    // Moves the finished file to the target unless something stands there; false when it does.
    bool CommitNew(mode_t AMode) {
        Finish(AMode);
        if (::renameat2(Folder(), FName->Get(), Folder(), FTarget.Name.c_str(), RENAME_NOREPLACE) == 0) {
            FName->Release();
            return true;
        }
        if (errno == EEXIST) return false;
        if (errno != EINVAL && errno != ENOSYS) Fail(FShown, errno);
        // File systems without renameat2 flags: a hard link is just as exclusive.
        if (::linkat(Folder(), FName->Get(), Folder(), FTarget.Name.c_str(), 0) != 0) {
            if (errno == EEXIST) return false;
            Fail(FShown, errno);
        }
        return true;   // the temporary name goes with this object
    }

private:
    int Folder() const { return FTarget.Folder.Get(); }
    bool LockedAndStillNamed() const {
        struct stat open {}, named {};
        if (::flock(FFd.Get(), LOCK_EX) != 0 || ::fstat(FFd.Get(), &open) != 0) Fail(FShown, errno);
        return ::fstatat(Folder(), FName->Get(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(open, named);
    }
    // The owner where the process may set it, else at least the group (a member may give a file to its
    // group); neither is an error, as an unprivileged user simply becomes the owner of the new file.
    void KeepOwner(const struct stat& old) const {
        struct stat now {};
        if (::fstat(FFd.Get(), &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid)) return;
        if (::fchown(FFd.Get(), old.st_uid, old.st_gid) != 0)
            (void)::fchown(FFd.Get(), static_cast<uid_t>(-1), old.st_gid);
    }
    // The mode after the owner: a change of owner clears set-id bits. Last the guard's say: the complete
    // file is abandoned when it objects.
    void Finish(mode_t AMode) {
        if (::fchmod(FFd.Get(), AMode) != 0 || ::fsync(FFd.Get()) != 0) Fail(FShown, errno);
        if (::close(FFd.Release()) != 0) Fail(FShown, errno);
        TCommitGuard::CheckBeforeCommit();
    }

    const TWriteTarget& FTarget;
    fs::path FShown;
    TFileHandle FFd;
    std::optional<TTempName> FName;
};

void WriteAtomic(const fs::path& path, std::string_view bytes, bool APrivate) {
    const TWriteTarget target = FindWriteTarget(path);
    // A target that exists but may not be written stays protected, as a direct write would be refused.
    if (target.Exists && ::faccessat(target.Folder.Get(), target.Name.c_str(), W_OK, 0) != 0) Fail(path, errno);
    RemoveStaleTempFiles(target);
    TTempFile temp(target, path);
    temp.Write(bytes);
    temp.Commit(ModeFor(target, APrivate));
}

} // namespace

void WriteFileAtomic(const fs::path& path, std::string_view bytes) { WriteAtomic(path, bytes, false); }

void WritePrivateFileAtomic(const fs::path& path, std::string_view bytes) { WriteAtomic(path, bytes, true); }

bool CreateFileExclusive(const fs::path& path, std::string_view bytes) {
    const TWriteTarget target = FindWriteTarget(path);
    if (target.Exists) return false;
    RemoveStaleTempFiles(target);
    TTempFile temp(target, path);
    temp.Write(bytes);
    return temp.CommitNew(ModeFor(target, false));
}

void CheckWriteTarget(const fs::path& path) { FindWriteTarget(path); }

} // namespace veldrin
