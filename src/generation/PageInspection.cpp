#include "generation/PageInspection.h"

#include "base/Dates.h"
#include "base/Error.h"
#include "base/Files.h"
#include "base/LongPath.h"
#include "base/SiteFolder.h"
#include "base/Text.h"
#include "generation/PageCharset.h"
#include "generation/UrlEncoding.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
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

// Feeds the page to the scanner piece by piece and stops reading once the scan is over, so a
// long page costs only the bytes up to the end of its head.
THeadInfo ScanPage(int fd, const struct stat& st, const std::string& fileName, size_t chunkSize) {
    // A regular file is read to its known size, without one more read to find its end.
    const bool sized = S_ISREG(st.st_mode);
    const auto size = static_cast<unsigned long long>(st.st_size);
    unsigned long long total = 0;
    THeadScanner scanner;
    // One buffer per thread for all pages; read() fills it, so it needs no clearing.
    thread_local std::vector<char> buffer;
    buffer.resize(chunkSize == 0 ? 1 : chunkSize);
    while (!scanner.Done() && !(sized && total >= size)) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Error(FileReadErrorText(fileName, errno));
        if (n == 0) break;
        total += static_cast<unsigned long long>(n);
        scanner.Feed(std::string_view(buffer.data(), static_cast<size_t>(n)));
    }
    scanner.Finish();
    return scanner.Result();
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

TPageInfo GetPageInfo(const TSiteFolder& ASite, const std::string& AFileName, bool AUseMetaDate, size_t AChunkSize) {
    TPageInfo info;
    const bool page = IsHtmlFile(AFileName);
    // Other files are opened only to read their date.
    TFileHandle file(ASite.OpenFullPath(AFileName, page ? O_RDONLY : O_PATH));
    if (!file.IsOpen() && errno == EXDEV) {
        info.LeadsOut = true;
        return info;
    }
    if (!file.IsOpen()) throw Error(page ? FileOpenErrorText(AFileName, errno) : "FileAge:" + AFileName);
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) throw Error("FileAge:" + AFileName);
    // Without a title the file name is the link text: plain text, so it is escaped like one.
    info.Title = XmlEscape(FileNameOf(AFileName));
    if (page) {
        THeadInfo head = ScanPage(file.Get(), st, AFileName, AChunkSize);
        if (!head.Title.empty()) info.Title = DecodeTitle(head.Title, head.Charset);
        info.IsIndex = head.Robots != 0;
        info.IsFeed = head.IsFeed;
        info.IsRedirectPage = head.IsRedirectPage;
        info.CanonicalHref = std::move(head.CanonicalHref);
        info.Alternates = std::move(head.Alternates);
        if (AUseMetaDate && IsUsableDateText(head.DateText)) info.DisplayDate = SanitizeUtf8(head.DateText);
    }
    info.FileDate = FormatDate(st.st_mtim.tv_sec, "yyyy-mm-dd");
    if (info.DisplayDate.empty()) info.DisplayDate = info.FileDate;
    return info;
}

TPageInfo GetPageInfo(const std::string& AFileName, bool AUseMetaDate, size_t AChunkSize) {
    const size_t slash = AFileName.rfind('/');
    const TSiteFolder site(slash == std::string::npos ? "." : AFileName.substr(0, slash + 1));
    if (slash == std::string::npos) return GetPageInfo(site, "./" + AFileName, AUseMetaDate, AChunkSize);
    return GetPageInfo(site, AFileName, AUseMetaDate, AChunkSize);
}

std::string GetFileDateText(const std::string& AFileName, const std::string& AFormat) {
    struct stat st {};
    if (!StatLongPath(AFileName, st)) throw Error("FileAge:" + AFileName);
    return FormatDate(st.st_mtim.tv_sec, AFormat);
}

} // namespace veldrin
