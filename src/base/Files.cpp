#include "base/Files.h"

#include "base/Error.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veldrin {
namespace fs = std::filesystem;

std::string SysErrorText(int errnoValue) { return std::strerror(errnoValue); }

std::string FileOpenErrorText(const fs::path& path, int errnoValue) {
    return fmt::format("Datei \"{}\" kann nicht geöffnet werden. {}", path.string(), SysErrorText(errnoValue));
}

std::string FileReadErrorText(const fs::path& path, int errnoValue) {
    return fmt::format("Datei \"{}\" kann nicht gelesen werden. {}", path.string(), SysErrorText(errnoValue));
}

std::string WithTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

TFileHandle::~TFileHandle() {
    if (FFd >= 0) ::close(FFd);
}

std::string ReadFileBytes(const fs::path& path) {
    TFileHandle fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) throw Error(FileOpenErrorText(path, errno));
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) throw Error(FileOpenErrorText(path, errno));
    if (S_ISDIR(st.st_mode)) throw Error(FileOpenErrorText(path, EISDIR));
    std::string bytes;
    if (S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Error(FileReadErrorText(path, errno));
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

namespace {

// Owns a temporary file until it is renamed over its target.
class TempFile {
public:
    explicit TempFile(const fs::path& target) {
        fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
        std::string name = ".";
        name += target.filename().string();
        name += ".XXXXXX";
        FPath = (dir / name).string();
        FFd = ::mkstemp(FPath.data());
        if (FFd < 0) Fail(target, errno);
    }
    ~TempFile() {
        if (FFd >= 0) ::close(FFd);
        if (!FRenamed) ::unlink(FPath.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void Write(const fs::path& target, std::string_view bytes) {
        const char* p = bytes.data();
        size_t left = bytes.size();
        while (left > 0) {
            ssize_t n = ::write(FFd, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                Fail(target, errno);
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    void Commit(const fs::path& target) {
        struct stat st {};
        mode_t mode = 0666 & ~CurrentUmask();
        if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
        if (::fchmod(FFd, mode) != 0 || ::fsync(FFd) != 0) Fail(target, errno);
        if (::close(FFd) != 0) {
            FFd = -1;
            Fail(target, errno);
        }
        FFd = -1;
        if (::rename(FPath.c_str(), target.c_str()) != 0) Fail(target, errno);
        FRenamed = true;
    }
    // Moves the finished file to `target` unless something stands there; false when it does.
    bool CommitNew(const fs::path& target) {
        mode_t mode = 0666 & ~CurrentUmask();
        if (::fchmod(FFd, mode) != 0 || ::fsync(FFd) != 0) Fail(target, errno);
        int closed = ::close(FFd);
        FFd = -1;
        if (closed != 0) Fail(target, errno);
        if (::renameat2(AT_FDCWD, FPath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            FRenamed = true;
            return true;
        }
        if (errno == EEXIST) return false;
        if (errno != EINVAL && errno != ENOSYS) Fail(target, errno);
        // File systems without renameat2 flags: a hard link is just as exclusive.
        if (::link(FPath.c_str(), target.c_str()) != 0) {
            if (errno == EEXIST) return false;
            Fail(target, errno);
        }
        return true;   // the destructor removes the temporary name
    }

private:
    [[noreturn]] static void Fail(const fs::path& target, int err) {
        throw Error(fmt::format("Datei \"{}\" kann nicht erstellt werden. {}", target.string(), SysErrorText(err)));
    }
    static mode_t CurrentUmask() {
        mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }
    std::string FPath;
    int FFd = -1;
    bool FRenamed = false;
};

} // namespace

void WriteFileAtomic(const fs::path& path, std::string_view bytes) {
    // A target that exists but may not be written stays protected, as a direct write would be refused.
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
        throw Error(fmt::format("Datei \"{}\" kann nicht erstellt werden. {}", path.string(), SysErrorText(errno)));
    TempFile temp(path);
    temp.Write(path, bytes);
    temp.Commit(path);
}

bool CreateFileExclusive(const fs::path& path, std::string_view bytes) {
    TempFile temp(path);
    temp.Write(path, bytes);
    return temp.CommitNew(path);
}

} // namespace veldrin
