// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/memory/RememberedFile.h"

#include "base/windows/WinApi.h"

namespace veldrin {
namespace {

// 100 ns steps from 1601 to 1970.
constexpr std::int64_t kEpochDifference = 116444736000000000;

// The system counts 100 ns steps from 1601. The offset is subtracted, then the result is scaled to
// nanoseconds. Example: kEpochDifference + 10 gives 1000 ns after 1970.
std::int64_t NsSinceEpoch(std::int64_t ASystemTime) { return (ASystemTime - kEpochDifference) * 100; }

} // namespace

TFileStamp FileStampOf(std::int64_t ASize, std::int64_t AWriteTime, std::int64_t AChangeTime, std::uint64_t AFileId) {
    return {ASize, NsSinceEpoch(AWriteTime), NsSinceEpoch(AChangeTime), AFileId};
}

// Size comes from st, the two times from the file's basic information, and the identity from the
// file index, all through the handle behind AFd.
TFileStamp FileStampOf(int AFd, const struct stat& st) {
    const HANDLE h = HandleOf(AFd);
    FILE_BASIC_INFO times{};
    BY_HANDLE_FILE_INFORMATION identity{};
    // A stamp that matches nothing remembered: the file is read again.
    if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &times, sizeof times) ||
        !::GetFileInformationByHandle(h, &identity))
        return {static_cast<std::int64_t>(st.st_size), 0, 0, 0};
    // The 64-bit index joins two 32-bit halves: high 1 and low 2 give 0x100000002.
    const std::uint64_t index = (std::uint64_t(identity.nFileIndexHigh) << 32) | identity.nFileIndexLow;
    return FileStampOf(static_cast<std::int64_t>(st.st_size), times.LastWriteTime.QuadPart, times.ChangeTime.QuadPart,
                       index);
}

} // namespace veldrin
