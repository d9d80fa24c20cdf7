// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/windows/WinApi.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <io.h>
#include <vector>

namespace veldrin {
namespace {

// Prefix that lets a local path run past MAX_PATH; the system also skips its own normalising for
// such a path, so WidePath builds the full path before adding it.
constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
// Long form of a network path: "\\srv\share" becomes "\\?\UNC\srv\share", the prefix taking the
// place of the leading two backslashes.
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
// Longest path, in wide characters, that the long prefix allows; buffers for system-given names
// are sized by it.
constexpr size_t kLongestPath = 32767;
// ERROR_DISK_QUOTA_EXCEEDED, which mingw's headers lack.
constexpr DWORD kDiskQuotaExceeded = 1295;

// substr clamps to the text's length, so a text shorter than AStart compares unequal instead of
// failing.
bool StartsWith(std::wstring_view AText, std::wstring_view AStart) { return AText.substr(0, AStart.size()) == AStart; }

// Seconds since 1970 from a FILETIME (100 ns steps since 1601).
time_t UnixTime(const FILETIME& ATime) {
    const std::uint64_t ticks = (static_cast<std::uint64_t>(ATime.dwHighDateTime) << 32) | ATime.dwLowDateTime;
    constexpr std::uint64_t kTicksTo1970 = 116444736000000000ull;
    // The constant is the 1601-to-1970 gap in 100 ns steps, so ticks of 116444736010000000 give 1
    // second; any time before 1970 yields 0 rather than a negative value.
    return ticks < kTicksTo1970 ? 0 : static_cast<time_t>((ticks - kTicksTo1970) / 10000000ull);
}

// Links and junctions are what a POSIX system calls symbolic links; other reparse points (deduplicated or
// cloud files) are plain files.
bool IsLinkTag(HANDLE AHandle) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    // A handle whose tag cannot be read counts as no link.
    if (!GetFileInformationByHandleEx(AHandle, FileAttributeTagInfo, &tag, sizeof tag)) return false;
    return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

// Returns whether the query worked and sets AFolder only then; on false the caller reads
// GetLastError for the cause.
bool IsFolder(HANDLE AHandle, bool& AFolder) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(AHandle, &info)) return false;
    AFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
}

// Where the system cannot name an open file (some give up on long paths): its path on its volume, below
// the drive letter whose volume has the file's serial number.
std::wstring PathOnLetteredVolume(HANDLE AHandle) {
    BY_HANDLE_FILE_INFORMATION info{};
    // Room for the FILE_NAME_INFO header plus the longest path, since the name is stored inline
    // after it.
    std::vector<unsigned char> buffer(sizeof(FILE_NAME_INFO) + kLongestPath * sizeof(wchar_t));
    auto* name = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
    if (!GetFileInformationByHandle(AHandle, &info) ||
        !GetFileInformationByHandleEx(AHandle, FileNameInfo, name, static_cast<DWORD>(buffer.size())))
        return {};
    // FileNameLength counts bytes, not characters.
    const std::wstring_view onVolume(name->FileName, name->FileNameLength / sizeof(wchar_t));
    // Only a name rooted on its volume, such as "\dir\file", can be put below a drive letter.
    if (onVolume.empty() || onVolume.front() != L'\\') return {};
    const DWORD drives = GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + letter), L':', L'\\', L'\0'};
        DWORD serial = 0;
        // Network drives are skipped; the lowest letter whose volume serial matches wins, e.g.
        // serial found on D: gives "D:\dir\file".
        if ((drives & (1u << letter)) != 0 && GetDriveTypeW(root) != DRIVE_REMOTE &&
            GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) &&
            serial == info.dwVolumeSerialNumber)
            return std::wstring(root, 2) + std::wstring(onVolume);
    }
    // No lettered volume matched: an empty path, which callers take as failure.
    return {};
}

} // namespace

std::wstring Wide(std::string_view AText) {
    if (AText.empty()) return {};
    // First call only measures; the second fills a string of exactly that length. Empty input
    // returns early because a length of 0 also signals failure.
    const int length = MultiByteToWideChar(CP_UTF8, 0, AText.data(), static_cast<int>(AText.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, AText.data(), static_cast<int>(AText.size()), wide.data(), length);
    return wide;
}

std::string Utf8(std::wstring_view AText) {
    if (AText.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, AText.data(), static_cast<int>(AText.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, AText.data(), static_cast<int>(AText.size()), text.data(), length, nullptr,
                        nullptr);
    return text;
}

std::string Utf8Path(const std::filesystem::path& APath) {
    const std::wstring& wide = APath.native();
    std::string bytes;
    bytes.reserve(wide.size());
    for (wchar_t c : wide) {
        if (c > 0xFF) return Utf8(wide);
        bytes += static_cast<char>(c);
    }
    // Only a valid UTF-8 sequence is taken for the bytes it came from.
    const bool valid =
        bytes.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                             static_cast<int>(bytes.size()), nullptr, 0) > 0;
    return valid ? bytes : Utf8(wide);
}

std::wstring WidePathOf(const std::filesystem::path& APath) { return WidePath(Utf8Path(APath)); }

std::wstring WidePath(std::string_view APath) {
    std::wstring path = Wide(APath);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    if (path.empty() || StartsWith(path, kLongPrefix) || StartsWith(path, kDevicePrefix)) return path;
    // First call returns the size needed including the terminator, the second the length written
    // without it; a second result not below the buffer size means the path changed between calls,
    // and the unresolved path is returned.
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    size = size == 0 ? 0 : GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (size == 0 || size >= full.size()) return path;
    full.resize(size);
    // A relative name that resolved to a device path is used as the system gave it.
    if (StartsWith(full, kDevicePrefix)) return full;
    // "C:\" keeps its separator; any other folder is named without one.
    while (full.size() > 3 && full.back() == L'\\') full.pop_back();
    // "//srv/share/x" ends as "\\?\UNC\srv\share\x"; "C:/a/b/" as "\\?\C:\a\b".
    if (StartsWith(full, L"\\\\")) return std::wstring(kLongUncPrefix) + full.substr(2);
    return std::wstring(kLongPrefix) + full;
}

// Quotes as the runtime's command-line parser splits arguments: an argument without blanks or
// quotes is added as is, an empty one as "".
void AppendCommandLineArgument(std::wstring& ALine, const std::wstring& AArgument) {
    if (!ALine.empty()) ALine += L' ';
    if (!AArgument.empty() && AArgument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        ALine += AArgument;
        return;
    }
    ALine += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : AArgument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        ALine.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        ALine += c;
    }
    // Trailing backslashes are doubled so the closing quote stays a quote.
    ALine.append(backslashes * 2, L'\\');
    ALine += L'"';
}

// Maps the Windows errors the file code meets onto errno values, so callers test one kind of code.
int ErrnoOf(DWORD AError) {
    switch (AError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY: return EBUSY;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case kDiskQuotaExceeded: return EDQUOT;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_NOT_SUPPORTED: return EOPNOTSUPP;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    case ERROR_SEM_TIMEOUT: return ETIMEDOUT;
    case ERROR_CRC:
    case ERROR_IO_DEVICE: return EIO;
    // Any other code is shifted by kWindowsErrorBase; OtherSysErrorText subtracts it again to ask
    // the system for the message.
    default: return kWindowsErrorBase + static_cast<int>(AError);
    }
}

// Must follow the failing call directly, before anything that could overwrite the last error;
// returns -1 so a caller can return it straight away.
int FailWithLastError() {
    errno = ErrnoOf(GetLastError());
    return -1;
}

HANDLE HandleOf(int AFd) { return reinterpret_cast<HANDLE>(_get_osfhandle(AFd)); }

int DescriptorOf(HANDLE AHandle, int AFlags) {
    // Binary mode keeps the runtime from translating line ends; only access and append flags mean
    // anything to it here.
    int crtFlags = _O_BINARY | (AFlags & (_O_WRONLY | _O_RDWR | _O_APPEND));
    if ((AFlags & (_O_WRONLY | _O_RDWR)) == 0) crtFlags |= _O_RDONLY;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(AHandle), crtFlags);
    // The descriptor was not made, so the handle is closed here and the caller must not close it
    // again.
    if (fd < 0) {
        CloseHandle(AHandle);
        errno = EMFILE;
    }
    return fd;
}

int OpenWidePath(const std::wstring& APath, int AFlags) {
    const int access = AFlags & (O_WRONLY | O_RDWR);
    const bool writes = access != 0 || (AFlags & (O_CREAT | O_TRUNC)) != 0;
    // O_PATH wins over any access bits: only attributes are read, so the file is not opened for
    // its data.
    DWORD rights = (AFlags & O_PATH) ? FILE_READ_ATTRIBUTES
                   : access == O_WRONLY ? GENERIC_WRITE
                   : access == O_RDWR   ? GENERIC_READ | GENERIC_WRITE
                                        : GENERIC_READ;
    DWORD creation = OPEN_EXISTING;
    // O_CREAT|O_EXCL makes only a new file, O_CREAT|O_TRUNC creates or empties, O_CREAT alone
    // opens or creates, O_TRUNC alone empties an existing file.
    if (AFlags & O_CREAT)
        creation = (AFlags & O_EXCL) ? CREATE_NEW : (AFlags & O_TRUNC) ? CREATE_ALWAYS : OPEN_ALWAYS;
    else if (AFlags & O_TRUNC)
        creation = TRUNCATE_EXISTING;
    // Backup semantics: folders open like files.
    DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS;
    // The link or junction itself is opened instead of what it points to.
    if (AFlags & O_NOFOLLOW) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE handle = CreateFileW(APath.c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, creation, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return FailWithLastError();
    // Backup semantics opens folders too, so O_DIRECTORY and any write are checked against the
    // handle: O_WRONLY on a folder closes the handle and fails with EISDIR.
    if ((AFlags & O_DIRECTORY) || writes) {
        bool folder = false;
        int error = 0;
        if (!IsFolder(handle, folder))
            error = ErrnoOf(GetLastError());
        else if ((AFlags & O_DIRECTORY) && !folder)
            error = ENOTDIR;
        else if (writes && folder)
            error = EISDIR;
        if (error != 0) {
            CloseHandle(handle);
            errno = error;
            return -1;
        }
    }
    return DescriptorOf(handle, AFlags);
}

std::wstring FinalPathOf(HANDLE AHandle) {
    // A short buffer first; the longest path the system knows when that is too short (some systems say so
    // with ERROR_MORE_DATA instead of the length they need).
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    DWORD n = GetFinalPathNameByHandleW(AHandle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // A result not below the buffer size is the size needed, terminator included, so the first
    // buffer was too short.
    if (n >= buffer.size() || (n == 0 && GetLastError() == ERROR_MORE_DATA)) {
        buffer.resize(kLongestPath + 1);
        n = GetFinalPathNameByHandleW(AHandle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    // Still no name: fall back to the volume serial and the file's name on its volume.
    if (n == 0 || n >= buffer.size()) return PathOnLetteredVolume(AHandle);
    std::wstring path(buffer.data(), n);
    // Prefixes are dropped so the result compares with paths written without them:
    // "\\?\UNC\srv\share" gives "\\srv\share", "\\?\C:\x" gives "C:\x".
    if (StartsWith(path, kLongUncPrefix)) return L"\\\\" + path.substr(kLongUncPrefix.size());
    if (StartsWith(path, kLongPrefix)) return path.substr(kLongPrefix.size());
    return path;
}

bool WidePathLiesBelow(std::wstring_view APath, std::wstring_view AFolder) {
    while (AFolder.size() > 1 && AFolder.back() == L'\\') AFolder.remove_suffix(1);
    if (APath.size() < AFolder.size() ||
        CompareStringOrdinal(APath.data(), static_cast<int>(AFolder.size()), AFolder.data(),
                             static_cast<int>(AFolder.size()), TRUE) != CSTR_EQUAL)
        return false;
    // The match must end at a separator: "C:\ab" does not lie below "C:\a", while "C:\a" and
    // "C:\a\b" do.
    return APath.size() == AFolder.size() || AFolder.back() == L'\\' || APath[AFolder.size()] == L'\\';
}

bool StatusOfHandle(HANDLE AHandle, struct stat& AStat) {
    AStat = {};
    switch (GetFileType(AHandle)) {
    case FILE_TYPE_DISK: break;
    // Character devices and pipes get only a type; size, times and identity stay zero.
    case FILE_TYPE_CHAR: AStat.st_mode = S_IFCHR; return true;
    case FILE_TYPE_PIPE: AStat.st_mode = S_IFIFO; return true;
    default:
        // An unknown type with no error set is treated as a character device; with an error set
        // the call fails with errno.
        if (GetLastError() != NO_ERROR) return FailWithLastError() == 0;
        AStat.st_mode = S_IFCHR;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(AHandle, &info)) return FailWithLastError() == 0;
    const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Only symbolic links and junctions count as links; other reparse points report as files or
    // folders.
    const bool link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkTag(AHandle);
    // Always readable, writable unless read-only, and folders searchable.
    AStat.st_mode = static_cast<unsigned short>((link ? S_IFLNK : folder ? S_IFDIR : S_IFREG) | S_IREAD |
                                                ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0 : S_IWRITE) |
                                                (folder ? S_IEXEC : 0));
    AStat.st_nlink = static_cast<short>(info.nNumberOfLinks);
    AStat.st_size = static_cast<decltype(AStat.st_size)>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                                         info.nFileSizeLow);
    AStat.st_atime = UnixTime(info.ftLastAccessTime);
    AStat.st_mtime = UnixTime(info.ftLastWriteTime);
    AStat.st_ctime = UnixTime(info.ftCreationTime);
    // The identity: volume serial and the 64-bit file index, spread over fields that mean nothing here.
    AStat.st_dev = info.dwVolumeSerialNumber;
    // Equal st_dev, st_rdev, st_ino and st_uid mean the same file: a high index of 0x00120034
    // gives st_ino 0x0034 and st_uid 0x0012.
    AStat.st_rdev = info.nFileIndexLow;
    AStat.st_ino = static_cast<unsigned short>(info.nFileIndexHigh & 0xFFFF);
    AStat.st_uid = static_cast<short>(info.nFileIndexHigh >> 16);
    return true;
}

} // namespace veldrin
