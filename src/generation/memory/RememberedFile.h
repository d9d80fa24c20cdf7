// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run remembers of one file of the site for the next run: how it looked on disk, a fingerprint of its
// content, the facts read from its head and the date the run gave it.
#include <cstdint>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "generation/page/HeadScanner.h"

namespace veldrin {

// The file's identity on disk: a file whose four values are unchanged is taken as unchanged without reading it.
struct TFileStamp {
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;  // st_mtim, nanoseconds since the epoch
    std::int64_t ChangedNs = 0;   // st_ctim, nanoseconds since the epoch
    std::uint64_t Inode = 0;
    bool operator==(const TFileStamp&) const = default;
};

#ifndef _WIN32
inline TFileStamp FileStampOf(const struct stat& st) {
    constexpr std::int64_t kNsPerSecond = 1000000000;
    return {static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNsPerSecond + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNsPerSecond + st.st_ctim.tv_nsec,
            static_cast<std::uint64_t>(st.st_ino)};
}
#else
// Windows: the times as the system keeps them (100 ns steps since 1601) and the file index.
TFileStamp FileStampOf(std::int64_t ASize, std::int64_t AWriteTime, std::int64_t AChangeTime, std::uint64_t AFileId);
#endif

// The stamp of the open file AFd whose status is `st`. On Windows the status holds whole seconds only, so the
// times and the file index are read from the file itself.
TFileStamp FileStampOf(int AFd, const struct stat& st);

// The head facts of a page as the run reads them (no project setting applied yet).
struct THeadFacts {
    std::string Title;          // decoded as for the page list; the escaped file name when the page has none
    bool IsIndex = true;        // no robots noindex
    bool IsFeed = false;
    bool IsRedirectPage = false;
    std::string CanonicalHref;  // as in TPageInfo
    std::string MetaDate;       // the page's usable date meta tag ("yyyy-mm-dd"), empty when it has none
    std::vector<THreflangLink> Alternates;  // the language versions its head names, as written
    bool operator==(const THeadFacts&) const = default;
};

struct TRememberedFile {
    TFileStamp Stamp;
    std::uint64_t Fingerprint = 0;  // XXH3-64 of the whole content (base/Fingerprint.h)
    THeadFacts Facts;
    std::string Lastmod;  // "yyyy-mm-dd" the run gave the file below a date set by hand; empty when none
    std::string Url;      // the URL it was listed under; empty when it was not listed
    bool operator==(const TRememberedFile&) const = default;
};

} // namespace veldrin
