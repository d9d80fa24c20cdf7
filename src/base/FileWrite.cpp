// Crash-safe writes: a temporary file beside the target, renamed over it when complete.
#include "base/Files.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace veldrin {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempMarker = ".veldrin-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempRandomLength = 6;
// Enough of the target's name to tell its temporary files apart, short enough for any target name.
constexpr std::size_t kTempPrefixBytes = 64;
constexpr int kMaxLinkDepth = 40;

[[noreturn]] void Fail(const fs::path& target, int err) {
    throw Error(fmt::format("Datei \"{}\" kann nicht erstellt werden. {}", target.string(), SysErrorText(err)));
}

// The target's name cut to kTempPrefixBytes without splitting a UTF-8 sequence.
std::string TempPrefix(const fs::path& target) {
    std::string name = target.filename().string();
    if (name.size() <= kTempPrefixBytes) return name;
    std::size_t cut = kTempPrefixBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

std::string TempNameStart(const fs::path& target) { return "." + TempPrefix(target) + std::string(kTempMarker); }

fs::path FolderOf(const fs::path& target) { return target.has_parent_path() ? target.parent_path() : fs::path("."); }

// The file a write to `path` must replace: symbolic links are followed to their last target, which
// need not exist yet.
fs::path FinalTarget(const fs::path& path) {
    fs::path current = path;
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::error_code ec;
        fs::path link = fs::read_symlink(current, ec);
        if (ec) Fail(path, ec.value());
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    Fail(path, ELOOP);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes temporary files of `target` whose writer is gone. A writer holds an exclusive lock on its
// temporary file until the rename, so a file that can be locked is one a killed run left behind.
void RemoveStaleTempFiles(const fs::path& target) {
    const std::string start = TempNameStart(target);
    const std::size_t length = start.size() + kTempRandomLength + kTempSuffix.size();
    DIR* dir = ::opendir(FolderOf(target).c_str());
    if (!dir) return;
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

// Owns a temporary file until it is renamed over its target.
class TempFile {
public:
    // `shown` is the path the caller named, for messages; `target` the file that is replaced.
    TempFile(const fs::path& target, const fs::path& shown) : FTarget(target), FShown(shown) {
        const std::string pattern = (FolderOf(target) / TempNameStart(target)).string() + "XXXXXX" +
                                    std::string(kTempSuffix);
        for (int attempt = 0; attempt < 10; ++attempt) {
            FPath = pattern;
            FFd = ::mkstemps(FPath.data(), static_cast<int>(kTempSuffix.size()));
            if (FFd < 0) Fail(shown, errno);
            if (LockedAndStillNamed()) return;
            ::close(FFd);   // a cleaner took the name between creation and lock: another name
            FFd = -1;
        }
        Fail(shown, EBUSY);
    }
    ~TempFile() {
        if (FFd >= 0) ::close(FFd);
        if (!FRenamed) ::unlink(FPath.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void Write(std::string_view bytes) {
        const char* p = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            ssize_t n = ::write(FFd, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                Fail(FShown, errno);
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    // Replaces the target, taking over its owner, group and permissions.
    void Commit() {
        struct stat st {};
        mode_t mode = 0666 & ~CurrentUmask();
        if (::stat(FTarget.c_str(), &st) == 0) {
            KeepOwner(st);
            mode = st.st_mode & 07777;
        }
        Finish(mode);
        if (::rename(FPath.c_str(), FTarget.c_str()) != 0) Fail(FShown, errno);
        FRenamed = true;
    }
    // Moves the finished file to the target unless something stands there; false when it does.
    bool CommitNew() {
        Finish(0666 & ~CurrentUmask());
        if (::renameat2(AT_FDCWD, FPath.c_str(), AT_FDCWD, FTarget.c_str(), RENAME_NOREPLACE) == 0) {
            FRenamed = true;
            return true;
        }
        if (errno == EEXIST) return false;
        if (errno != EINVAL && errno != ENOSYS) Fail(FShown, errno);
        // File systems without renameat2 flags: a hard link is just as exclusive.
        if (::link(FPath.c_str(), FTarget.c_str()) != 0) {
            if (errno == EEXIST) return false;
            Fail(FShown, errno);
        }
        return true;   // the destructor removes the temporary name
    }

private:
    bool LockedAndStillNamed() const {
        struct stat open {}, named {};
        if (::flock(FFd, LOCK_EX) != 0 || ::fstat(FFd, &open) != 0) Fail(FShown, errno);
        return ::lstat(FPath.c_str(), &named) == 0 && SameFile(open, named);
    }
    // The owner where the process may set it, else at least the group (a member may give a file to its
    // group); neither is an error, as an unprivileged user simply becomes the owner of the new file.
    void KeepOwner(const struct stat& old) const {
        struct stat now {};
        if (::fstat(FFd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid)) return;
        if (::fchown(FFd, old.st_uid, old.st_gid) != 0) (void)::fchown(FFd, static_cast<uid_t>(-1), old.st_gid);
    }
    // The mode after the owner: a change of owner clears set-id bits.
    void Finish(mode_t mode) {
        if (::fchmod(FFd, mode) != 0 || ::fsync(FFd) != 0) Fail(FShown, errno);
        int closed = ::close(FFd);
        FFd = -1;
        if (closed != 0) Fail(FShown, errno);
    }

    fs::path FTarget;
    fs::path FShown;
    std::string FPath;
    int FFd = -1;
    bool FRenamed = false;
};

} // namespace

bool IsOwnTempFileName(std::string_view fileName) {
    const std::size_t tail = kTempMarker.size() + kTempRandomLength + kTempSuffix.size();
    if (fileName.size() < 1 + tail || fileName.front() != '.') return false;
    std::string_view end = fileName.substr(fileName.size() - tail);
    if (end.substr(0, kTempMarker.size()) != kTempMarker || end.substr(end.size() - kTempSuffix.size()) != kTempSuffix)
        return false;
    for (char c : end.substr(kTempMarker.size(), kTempRandomLength))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

void WriteFileAtomic(const fs::path& path, std::string_view bytes) {
    const fs::path target = FinalTarget(path);
    // A target that exists but may not be written stays protected, as a direct write would be refused.
    if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) Fail(path, errno);
    RemoveStaleTempFiles(target);
    TempFile temp(target, path);
    temp.Write(bytes);
    temp.Commit();
}

bool CreateFileExclusive(const fs::path& path, std::string_view bytes) {
    const fs::path target = FinalTarget(path);
    RemoveStaleTempFiles(target);
    TempFile temp(target, path);
    temp.Write(bytes);
    return temp.CommitNew();
}

} // namespace veldrin
