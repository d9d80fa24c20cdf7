// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/PageInspection.h"

#include "base/Dates.h"
#include "base/Error.h"
#include "base/Files.h"
#include "base/Fingerprint.h"
#include "base/LongPath.h"
#include "base/SiteFolder.h"
#include "base/Text.h"
#include "generation/page/PageCharset.h"
#include "generation/UrlEncoding.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace veldrin {
namespace {

std::string FileNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads a decimal number made of digits only.
bool ReadNumber(std::string_view digits, int& value) {
    value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return !digits.empty();
}

// "yyyy?mm?dd" naming a real calendar day; the two separators are not examined.
bool IsUsableDateText(std::string_view text) {
    int year = 0, month = 0, day = 0;
    return text.size() == 10 && ReadNumber(text.substr(0, 4), year) && ReadNumber(text.substr(5, 2), month) &&
           ReadNumber(text.substr(8, 2), day) && IsValidDate(year, month, day);
}

// The buffer of one file's reading, left uninitialised: read() fills it. Not kept per thread: with mingw's emulated
// thread storage, a thread_local's destructor runs after its storage is freed, and the heap breaks at thread end.
struct TReadBuffer {
    explicit TReadBuffer(size_t AChunkSize)
        : Size(AChunkSize == 0 ? 1 : AChunkSize), Data(std::make_unique_for_overwrite<char[]>(Size)) {}
    size_t Size;
    std::unique_ptr<char[]> Data;
};

// Reads the next piece of the file into the buffer; 0 at its end.
size_t ReadPiece(int fd, TReadBuffer& buffer, const std::string& fileName) {
    while (true) {
        const ssize_t n = ::read(fd, buffer.Data.get(), buffer.Size);
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) throw Error(FileReadErrorText(fileName, errno));
    }
}

// Feeds the page to the scanner piece by piece and stops reading once the scan is over, so a
// long page costs only the bytes up to the end of its head. With a fingerprint, every piece feeds it too, and
// the reading goes on to the end of the file.
THeadInfo ScanPage(int fd, const struct stat& st, const std::string& fileName, size_t chunkSize,
                   TFingerprint* fingerprint) {
    // A regular file is read to its known size, without one more read to find its end.
    const bool sized = S_ISREG(st.st_mode);
    const auto size = static_cast<unsigned long long>(st.st_size);
    unsigned long long total = 0;
    THeadScanner scanner;
    TReadBuffer buffer(chunkSize);
    while ((fingerprint || !scanner.Done()) && !(sized && !fingerprint && total >= size)) {
        const size_t n = ReadPiece(fd, buffer, fileName);
        if (n == 0) break;
        total += n;
        const std::string_view piece(buffer.Data.get(), n);
        if (fingerprint) fingerprint->Feed(piece);
        if (!scanner.Done()) scanner.Feed(piece);
    }
    scanner.Finish();
    return scanner.Result();
}

// Fingerprints the whole of a file that is no page.
void FingerprintFile(int fd, const std::string& fileName, size_t chunkSize, TFingerprint& fingerprint) {
    TReadBuffer buffer(chunkSize < kPageReadChunkSize ? kPageReadChunkSize : chunkSize);
    while (const size_t n = ReadPiece(fd, buffer, fileName)) fingerprint.Feed(std::string_view(buffer.Data.get(), n));
}

std::time_t SecondsOf(std::int64_t ns) {
    constexpr std::int64_t kNsPerSecond = 1000000000;
    return static_cast<std::time_t>(ns / kNsPerSecond - (ns % kNsPerSecond < 0 ? 1 : 0));
}

void TakeFacts(TPageInfo& info, THeadFacts facts) {
    info.Title = std::move(facts.Title);
    info.IsIndex = facts.IsIndex;
    info.IsFeed = facts.IsFeed;
    info.IsRedirectPage = facts.IsRedirectPage;
    info.CanonicalHref = std::move(facts.CanonicalHref);
    info.MetaDate = std::move(facts.MetaDate);
    info.Alternates = std::move(facts.Alternates);
}

// A file the walk found as the last run left it: its facts as remembered, nothing opened.
TPageInfo RememberedInfo(const TRememberedRows& ARows, size_t ARow, bool AUseMetaDate) {
    TPageInfo info;
    TakeFacts(info, ARows.Facts(ARow));
    info.Stamp = ARows.Stamp(ARow);
    info.Fingerprint = ARows.Fingerprint(ARow);
    info.HasFingerprint = info.Remembered = true;
    info.FileDate = DayText(SecondsOf(info.Stamp.ModifiedNs));
    info.DisplayDate = AUseMetaDate && !info.MetaDate.empty() ? info.MetaDate : info.FileDate;
    return info;
}

} // namespace

bool IsHtmlFile(const std::string& AFileName) {
    std::string name = FileNameOf(AFileName);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string_view ext = std::string_view(name).substr(dot);
    return StartsWithIgnoreCase(ext, ".htm") || StartsWithIgnoreCase(ext, ".php") || StartsWithIgnoreCase(ext, ".sht");
}

THeadInfo ParseHtmlHead(std::string_view AText) {
    THeadScanner scanner;
    scanner.Feed(AText);
    scanner.Finish();
    return scanner.Result();
}

// --- Page information and dates ---------------------------------------------------------------

TPageInfo GetPageInfo(const TSiteFolder& ASite, const std::string& AFileName, bool AUseMetaDate, size_t AChunkSize,
                      const TInspectionMemory& AMemory) {
    TPageInfo info;
    const bool remembered = AMemory.Rows && AMemory.Row != kNoRememberedRow;
    if (remembered && AMemory.Walked && *AMemory.Walked == AMemory.Rows->Stamp(AMemory.Row))
        return RememberedInfo(*AMemory.Rows, AMemory.Row, AUseMetaDate);
    const bool page = IsHtmlFile(AFileName);
    // Other files are opened only to read their date, unless their content is fingerprinted; then without
    // waiting, so that a FIFO put in a file's place cannot hold the run.
    const int flags = page ? O_RDONLY : AMemory.Fingerprint ? O_RDONLY | O_NONBLOCK : O_PATH;
    TFileHandle file(ASite.OpenFullPath(AFileName, flags));
    if (!file.IsOpen() && errno == EXDEV) {
        info.LeadsOut = true;
        return info;
    }
    if (!file.IsOpen()) throw Error(page ? FileOpenErrorText(AFileName, errno) : "FileAge:" + AFileName);
    struct stat st {};
    if (!FileStatus(file.Get(), st)) throw Error("FileAge:" + AFileName);
    info.Stamp = FileStampOf(file.Get(), st);
    info.FileDate = DayText(st.st_mtime);
    if (remembered && AMemory.Rows->Stamp(AMemory.Row) == info.Stamp) {
        TakeFacts(info, AMemory.Rows->Facts(AMemory.Row));
        info.Fingerprint = AMemory.Rows->Fingerprint(AMemory.Row);
        info.HasFingerprint = info.Remembered = true;
    } else {
        std::optional<TFingerprint> fingerprint;
        if (AMemory.Fingerprint && S_ISREG(st.st_mode)) fingerprint.emplace();
        // Without a title the file name is the link text: plain text, so it is escaped like one.
        info.Title = XmlEscape(FileNameOf(AFileName));
        if (page) {
            THeadInfo head = ScanPage(file.Get(), st, AFileName, AChunkSize, fingerprint ? &*fingerprint : nullptr);
            if (!head.Title.empty()) info.Title = DecodeTitle(head.Title, head.Charset);
            info.IsIndex = head.Robots != 0;
            info.IsFeed = head.IsFeed;
            info.IsRedirectPage = head.IsRedirectPage;
            info.CanonicalHref = std::move(head.CanonicalHref);
            info.Alternates = std::move(head.Alternates);
            if (IsUsableDateText(head.DateText)) info.MetaDate = SanitizeUtf8(head.DateText);
        } else if (fingerprint) {
            FingerprintFile(file.Get(), AFileName, AChunkSize, *fingerprint);
        }
        if (fingerprint) {
            info.Fingerprint = fingerprint->Value();
            info.HasFingerprint = true;
        }
    }
    info.DisplayDate = AUseMetaDate && !info.MetaDate.empty() ? info.MetaDate : info.FileDate;
    return info;
}

TPageInfo GetPageInfo(const std::string& AFileName, bool AUseMetaDate, size_t AChunkSize,
                      const TInspectionMemory& AMemory) {
    const size_t slash = AFileName.rfind('/');
    const TSiteFolder site(slash == std::string::npos ? "." : AFileName.substr(0, slash + 1));
    if (slash == std::string::npos) return GetPageInfo(site, "./" + AFileName, AUseMetaDate, AChunkSize, AMemory);
    return GetPageInfo(site, AFileName, AUseMetaDate, AChunkSize, AMemory);
}

std::string GetFileDateText(const std::string& AFileName, const std::string& AFormat) {
    struct stat st {};
    if (!StatLongPath(AFileName, st)) throw Error("FileAge:" + AFileName);
    return FormatDate(st.st_mtime, AFormat);
}

} // namespace veldrin
