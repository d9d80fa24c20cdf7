#pragma once
// File helpers: whole-file reads and crash-safe writes.
#include <filesystem>
#include <string>
#include <string_view>

namespace veldrin {

// Reads a whole file; raises Error "Datei \"<path>\" kann nicht geöffnet werden. <reason>" on failure.
std::string ReadFileBytes(const std::filesystem::path& path);

// Writes `bytes` to a temporary file in the target's folder and renames it over the target,
// keeping the permissions of an existing target. Leaves no temporary file behind on failure.
// Raises Error "Datei \"<path>\" kann nicht erstellt werden. <reason>" on failure.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// Like WriteFileAtomic, but never replaces anything: the complete file appears under `path` only when
// nothing stood there. Returns false (nothing written) when `path` exists, also when it appears meanwhile.
bool CreateFileExclusive(const std::filesystem::path& path, std::string_view bytes);

// "Datei \"<path>\" kann nicht geöffnet werden. <reason>" / "... gelesen werden. <reason>".
std::string FileOpenErrorText(const std::filesystem::path& path, int errnoValue);
std::string FileReadErrorText(const std::filesystem::path& path, int errnoValue);

// Owns an open file descriptor and closes it.
class TFileHandle {
public:
    explicit TFileHandle(int fd) : FFd(fd) {}
    ~TFileHandle();
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

// The system's text for an errno value.
std::string SysErrorText(int errnoValue);

// Path text with a trailing '/' (empty stays empty).
std::string WithTrailingSlash(std::string path);

} // namespace veldrin
