#pragma once
// What a page's head says about it (title, robots flag, date meta tag) and the files' dates.
#include <cstddef>
#include <string>
#include <string_view>

#include "generation/HeadScanner.h"

namespace veldrin {

// True when the extension (from the name's last point on) begins with ".htm", ".php" or ".sht",
// letter case ignored.
bool IsHtmlFile(const std::string& AFileName);

// Scans a whole text (THeadScanner fed in one piece).
THeadInfo ParseHtmlHead(std::string_view AText);

struct TPageInfo {
    std::string Title;
    bool IsIndex = true;
    std::string FileDate;
    std::string DisplayDate;
};

// Title, robots flag and dates of one file (full path). Pages are read in pieces only as far
// as the scan needs, so memory stays bounded whatever their size; other files are never opened.
// The title is decoded by DecodeTitle. Raises Error when a page cannot be opened
// or read, and "FileAge:<path>" when its last-write time cannot be read.
TPageInfo GetPageInfo(const std::string& AFileName, bool AUseMetaDate);
// The same, reading AChunkSize bytes at a time (tests cross many chunk borders with it).
inline constexpr size_t kPageReadChunkSize = 64 * 1024;
TPageInfo GetPageInfo(const std::string& AFileName, bool AUseMetaDate, size_t AChunkSize);

// The file's last-write time in local time, "yyyy", "mm", "dd" replaced in AFormat.
// Raises Error "FileAge:<path>" when the time cannot be read.
std::string GetFileDateText(const std::string& AFileName, const std::string& AFormat);

} // namespace veldrin
