#pragma once
// File helpers: opening inputs that are regular files, bounded whole-file reads and crash-safe writes.
#include "base/Error.h"
#include "base/SysErrorText.h"

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace veldrin {

// The largest input file that is read whole (project files, INI files, settings, word lists).
inline constexpr std::size_t kMaxInputFileBytes = 64u << 20;
// The largest sitemap.html template: it also holds the page list of the previous run.
inline constexpr std::size_t kMaxTemplateFileBytes = 256u << 20;

// Stands for "not a regular file" where an errno value is expected.
inline constexpr int kNotRegularFile = -1;

// An input that is refused whatever the caller otherwise tolerates: no regular file, or too large.
class InputRefusedError : public Error {
public:
    using Error::Error;
};

// Owns an open file descriptor and closes it.
class TFileHandle {
public:
    TFileHandle() = default;
    explicit TFileHandle(int fd) : FFd(fd) {}
    ~TFileHandle();
    TFileHandle(TFileHandle&& other) noexcept : FFd(other.FFd) { other.FFd = -1; }
    TFileHandle& operator=(TFileHandle&& other) noexcept;
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Get() const { return FFd; }
    bool IsOpen() const { return FFd >= 0; }

private:
    int FFd = -1;
};

// Opens an input file for reading. Only a regular file (symbolic links followed) is opened; a FIFO,
// socket or device is refused without ever blocking. On failure the handle is closed and AError holds
// the errno value or kNotRegularFile. AStat, when given, receives the open file's status.
TFileHandle OpenRegularFile(const std::filesystem::path& path, int& AError, struct stat* AStat = nullptr);
// The same, raising Error (InputRefusedError for a file that is not regular) with FileOpenErrorText.
TFileHandle OpenRegularFile(const std::filesystem::path& path, struct stat* AStat = nullptr);

// Reads a whole regular file of at most AMaxBytes; raises Error "Datei \"<path>\" kann nicht geöffnet
// werden. <reason>" on failure and InputRefusedError for a file that is not regular or too large.
// AReserveExtra: room kept behind the bytes, for a caller that adds to them in place without a second copy.
std::string ReadFileBytes(const std::filesystem::path& path, std::size_t AMaxBytes = kMaxInputFileBytes,
                          std::size_t AReserveExtra = 0);

// Writes `bytes` to a temporary file in the target's folder and renames it over the target, keeping
// the permissions, owner and group of an existing target (as far as the process may set them).
// A symbolic link at `path` stays: its final target is replaced. Temporary files of this target
// that a killed run left behind are removed. Leaves no temporary file behind on failure.
// Raises Error "Datei \"<path>\" kann nicht erstellt werden. <reason>" on failure.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// Like WriteFileAtomic, but never replaces anything: the complete file appears under `path` (or the
// target of a dangling symbolic link there) only when nothing stood there. Returns false (nothing
// written) when it exists, also when it appears meanwhile.
bool CreateFileExclusive(const std::filesystem::path& path, std::string_view bytes);

// True for the name of a temporary file of WriteFileAtomic ("." + target name + ".veldrin-XXXXXX.tmp").
bool IsOwnTempFileName(std::string_view fileName);

// "Datei \"<path>\" kann nicht geöffnet werden. <reason>" / "... gelesen werden. <reason>";
// errnoValue may be kNotRegularFile.
std::string FileOpenErrorText(const std::filesystem::path& path, int errnoValue);
std::string FileReadErrorText(const std::filesystem::path& path, int errnoValue);

// Path text with a trailing '/' (empty stays empty).
std::string WithTrailingSlash(std::string path);

} // namespace veldrin
