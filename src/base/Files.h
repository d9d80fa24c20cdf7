// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File helpers: opening inputs that are regular files, bounded whole-file reads and crash-safe writes.
#include "base/Error.h"
#include "base/PosixNames.h"
#include "base/SysErrorText.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace veldrin {

// The largest input file that is read whole (project files, INI files, settings, word lists).
inline constexpr std::size_t kMaxInputFileBytes = 64u << 20;
// The largest sitemap.html template: it also holds the page list of the previous run.
inline constexpr std::size_t kMaxTemplateFileBytes = 256u << 20;

// Reasons without an errno value, where one is expected: not a regular file; a symbolic link whose chain
// leads out of the folder that holds it; a symbolic link whose target does not exist.
inline constexpr int kNotRegularFile = -1;
inline constexpr int kLinkLeadsOut = -2;
inline constexpr int kLinkDangling = -3;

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
    // Gives up ownership: the caller closes the descriptor (and sees what close reports).
    int Release() {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }

private:
    int FFd = -1;
};

// Opens an input file for reading. Only a regular file (symbolic links followed) is opened; a FIFO,
// socket or device is refused without ever blocking. On failure the handle is closed and AError holds
// the errno value or kNotRegularFile. AStat, when given, receives the open file's status.
TFileHandle OpenRegularFile(const std::filesystem::path& path, int& AError, struct stat* AStat = nullptr);
// The same, raising Error (InputRefusedError for a file that is not regular) with FileOpenErrorText.
TFileHandle OpenRegularFile(const std::filesystem::path& path, struct stat* AStat = nullptr);
// How inputs are opened: O_NONBLOCK, so that opening a FIFO without a writer, or a device, never waits.
inline constexpr int kInputOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
// The checks of OpenRegularFile for a file opened elsewhere with kInputOpenFlags (such as inside a site
// folder); an invalid AFd gives errno as AError.
TFileHandle RegularInput(TFileHandle AFd, int& AError, struct stat* AStat = nullptr);
// The same, raising the errors of OpenRegularFile for `path`.
TFileHandle RegularInput(TFileHandle AFd, const std::filesystem::path& path, struct stat* AStat = nullptr);
// Why a file of status ASt is no input: EISDIR, kNotRegularFile, or 0 for a regular file.
int NotRegularReason(const struct stat& ASt);

// Reads a whole regular file of at most AMaxBytes; raises Error "Datei \"<path>\" kann nicht geöffnet
// werden. <reason>" on failure and InputRefusedError for a file that is not regular or too large.
// AReserveExtra: room kept behind the bytes, for a caller that adds to them in place without a second copy.
std::string ReadFileBytes(const std::filesystem::path& path, std::size_t AMaxBytes = kMaxInputFileBytes,
                          std::size_t AReserveExtra = 0);
// The same for a regular file opened already, with its status; `path` names it in messages.
std::string ReadOpenFile(const TFileHandle& AFd, const struct stat& ASt, const std::filesystem::path& path,
                         std::size_t AMaxBytes = kMaxInputFileBytes, std::size_t AReserveExtra = 0);

// Writes `bytes` to a temporary file in the target's folder and renames it over the target, keeping
// the permissions, owner and group of an existing target (as far as the process may set them).
// The folder that holds `path` as named bounds the write: a symbolic link at `path` stays, and its final
// target is replaced when that is a regular file in this folder or below it (links resolved physically).
// A link that leads out of the folder or to nothing, a folder, FIFO, socket or device is refused, and
// nothing is written. Temporary files of this target that a killed run left behind are removed.
// Leaves no temporary file behind on failure.
// Raises Error "Datei \"<path>\" kann nicht erstellt werden. <reason>" on failure.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// The same for a file of the user alone: a new file gets mode 0600, an existing one keeps at most its
// owner's read and write permissions (never more than it had).
void WritePrivateFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// Like WriteFileAtomic, but never replaces anything: the complete file appears under `path` only when
// nothing stood there. Returns false (nothing written) when a regular file is there, also through a link
// as WriteFileAtomic follows it, and when one appears meanwhile; refuses what WriteFileAtomic refuses,
// a dangling link included.
bool CreateFileExclusive(const std::filesystem::path& path, std::string_view bytes);

// Raises the Error that a write to `path` would raise for where it lands (a link that leads out of the
// folder or to nothing, a folder, FIFO, socket or device), so that a caller can refuse before it writes
// anything; the write itself decides again.
void CheckWriteTarget(const std::filesystem::path& path);

// While one lives, every write of this thread (WriteFileAtomic and the rest) calls its check just before
// it replaces its target; an exception from the check abandons that write: the target stays as it was and
// the temporary file is removed. Guards nest; the innermost one checks.
class TCommitGuard {
public:
    explicit TCommitGuard(std::function<void()> ACheck);
    ~TCommitGuard();
    TCommitGuard(const TCommitGuard&) = delete;
    TCommitGuard& operator=(const TCommitGuard&) = delete;
    // Runs the innermost guard's check of this thread, if there is one.
    static void CheckBeforeCommit();

private:
    std::function<void()> FCheck;
    TCommitGuard* FOuter;
};

// True for the name of a temporary file of WriteFileAtomic ("." + target name + ".veldrin-XXXXXX.tmp").
bool IsOwnTempFileName(std::string_view fileName);

// "Datei \"<path>\" kann nicht geöffnet werden. <reason>" / "... gelesen werden. <reason>" / "... erstellt
// werden. <reason>"; errnoValue may be kNotRegularFile, kLinkLeadsOut or kLinkDangling.
std::string FileOpenErrorText(const std::filesystem::path& path, int errnoValue);
std::string FileReadErrorText(const std::filesystem::path& path, int errnoValue);
std::string FileCreateErrorText(const std::filesystem::path& path, int errnoValue);

// The status of an open file (fstat); on Windows its identity for SameFile and its type, a link opened as
// itself included. False with errno set on failure.
bool FileStatus(int AFd, struct stat& AStat);
// Whether two status records name the same file (device and inode; on Windows volume and file index).
bool SameFile(const struct stat& a, const struct stat& b);
// Whether the open folder AFolder is the folder ARoot or lies below it, judged by climbing ".." (which the system
// resolves physically) up to the file system's root.
bool FolderLiesWithin(int AFolder, const struct stat& ARoot);

// A path as UTF-8 text, for messages.
std::string PathText(const std::filesystem::path& APath);
// The same with '/' between the parts on every system.
std::string GenericPathText(const std::filesystem::path& APath);
// The path that UTF-8 text names. On Windows std::filesystem reads a std::string byte by byte, not as UTF-8,
// so text is handed to it through here.
std::filesystem::path PathOf(std::string_view AUtf8);

// The characters that end a folder's name in path text: on Windows '\\' as well as '/'.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "/\\";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

// Path text with a trailing separator ('/' added where there is none; empty stays empty).
std::string WithTrailingSlash(std::string path);

} // namespace veldrin
