// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Files.h"

#include <fmt/format.h>

#include <cerrno>
#include <unistd.h>

namespace veldrin {
namespace fs = std::filesystem;

namespace {

// The three negative reasons have texts of their own; every other value is taken as an errno
// value.
std::string ReasonText(int errnoValue) {
    switch (errnoValue) {
    case kNotRegularFile: return "Es ist keine reguläre Datei.";
    case kLinkLeadsOut: return "Sie ist eine symbolische Verknüpfung, die aus ihrem Verzeichnis hinausführt.";
    case kLinkDangling: return "Sie ist eine symbolische Verknüpfung, deren Ziel nicht existiert.";
    default: return SysErrorText(errnoValue);
    }
}

std::string FileTooLargeText(const fs::path& path, std::size_t maxBytes) {
    // The limit is shown in whole MiB, rounded down: kMaxInputFileBytes (64 << 20) gives 64.
    return fmt::format("Datei \"{}\" kann nicht gelesen werden. Sie ist größer als {} MiB.", PathText(path),
                       maxBytes >> 20);
}

} // namespace

std::string FileOpenErrorText(const fs::path& path, int errnoValue) {
    return fmt::format("Datei \"{}\" kann nicht geöffnet werden. {}", PathText(path), ReasonText(errnoValue));
}

std::string FileReadErrorText(const fs::path& path, int errnoValue) {
    return fmt::format("Datei \"{}\" kann nicht gelesen werden. {}", PathText(path), ReasonText(errnoValue));
}

std::string FileCreateErrorText(const fs::path& path, int errnoValue) {
    return fmt::format("Datei \"{}\" kann nicht erstellt werden. {}", PathText(path), ReasonText(errnoValue));
}

std::string WithTrailingSlash(std::string path) {
    // Empty text and text already ending in a separator come back unchanged; "a/b" becomes "a/b/".
    if (path.empty() || kPathSeparators.find(path.back()) != std::string_view::npos) return path;
#ifdef _WIN32
    // A path written with backslashes alone (as Windows gives them) goes on in its own form.
    if (path.find('/') == std::string::npos && path.find('\\') != std::string::npos) return path + '\\';
#endif
    return path + '/';
}

TFileHandle::~TFileHandle() {
    if (FFd >= 0) ::close(FFd);
}

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept {
    // Without this check a self-move would close its own descriptor and keep the closed number.
    if (this != &other) {
        if (FFd >= 0) ::close(FFd);
        FFd = other.FFd;
        other.FFd = -1;
    }
    return *this;
}

int NotRegularReason(const struct stat& ASt) {
    // A folder gets the ordinary EISDIR, so its message comes from SysErrorText; every other
    // non-regular type gets kNotRegularFile.
    if (S_ISDIR(ASt.st_mode)) return EISDIR;
    return S_ISREG(ASt.st_mode) ? 0 : kNotRegularFile;
}

TFileHandle RegularInput(TFileHandle AFd, const fs::path& path, struct stat* AStat) {
    int error = 0;
    TFileHandle fd = RegularInput(std::move(AFd), error, AStat);
    // Only kNotRegularFile becomes InputRefusedError; a folder (EISDIR) and failed opens raise a
    // plain Error.
    if (error == kNotRegularFile) throw InputRefusedError(FileOpenErrorText(path, error));
    if (error != 0) throw Error(FileOpenErrorText(path, error));
    return fd;
}

std::string ReadFileBytes(const fs::path& path, std::size_t AMaxBytes, std::size_t AReserveExtra) {
    struct stat st {};
    TFileHandle fd = OpenRegularFile(path, &st);
    return ReadOpenFile(fd, st, path, AMaxBytes, AReserveExtra);
}

std::string ReadOpenFile(const TFileHandle& fd, const struct stat& st, const fs::path& path, std::size_t AMaxBytes,
                         std::size_t AReserveExtra) {
    // The size is checked before reserving, so an oversized file never causes a large allocation;
    // a 1000-byte file with AReserveExtra 16 reserves 1016 bytes.
    if (static_cast<std::size_t>(st.st_size) > AMaxBytes) throw InputRefusedError(FileTooLargeText(path, AMaxBytes));
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size) + AReserveExtra);
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Error(FileReadErrorText(path, errno));
        if (n == 0) break;
        // A file that grows while it is read is held to the same bound.
        if (bytes.size() + static_cast<std::size_t>(n) > AMaxBytes)
            throw InputRefusedError(FileTooLargeText(path, AMaxBytes));
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

} // namespace veldrin
