#include "generation/PageInspection.h"

#include "base/Dates.h"
#include "base/Error.h"
#include "base/Files.h"
#include "base/LongPath.h"
#include "base/Text.h"
#include "generation/UrlEncoding.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace veldrin {
namespace {

char LowerByte(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperByte(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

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
THeadInfo ScanPage(const std::string& fileName, size_t chunkSize) {
    TFileHandle file(OpenLongPath(fileName, O_RDONLY));
    if (file.Get() < 0) throw Error(FileOpenErrorText(fileName, errno));
    THeadScanner scanner;
    // One buffer per thread for all pages; read() fills it, so it needs no clearing.
    thread_local std::vector<char> buffer;
    buffer.resize(chunkSize == 0 ? 1 : chunkSize);
    while (!scanner.Done()) {
        ssize_t n = ::read(file.Get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Error(FileReadErrorText(fileName, errno));
        if (n == 0) break;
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

// --- THeadScanner ---------------------------------------------------------------------------

THeadScanner::TStreamFinder::TStreamFinder(std::string_view APattern) : FPattern(APattern) {
    // Knuth-Morris-Pratt: how much of the pattern still matches after a mismatch.
    size_t k = 0;
    for (size_t i = 1; i < FPattern.size(); ++i) {
        while (k > 0 && FPattern[i] != FPattern[k]) k = FFail[k - 1];
        if (FPattern[i] == FPattern[k]) ++k;
        FFail[i] = static_cast<unsigned char>(k);
    }
}

void THeadScanner::TStreamFinder::Feed(char AByte) {
    if (FFound) return;
    while (FMatched > 0 && FPattern[FMatched] != AByte) FMatched = FFail[FMatched - 1];
    if (FPattern[FMatched] == AByte) ++FMatched;
    FFound = FMatched == FPattern.size();
}

void THeadScanner::Feed(std::string_view AChunk) {
    size_t i = 0;
    while (i < AChunk.size() && FState != EState::Done) {
        if (FState != EState::Text) {
            FeedTag(AChunk[i++]);
            continue;
        }
        // A zero byte ends a text run as '<' does; one pass over the bytes finds either.
        size_t end = i;
        while (end < AChunk.size() && AChunk[end] != '<' && AChunk[end] != '\0') ++end;
        size_t stop = end < AChunk.size() ? end : std::string_view::npos;
        if (FAfterTitleTag) FRun.append(AChunk.substr(i, end - i));
        i = end;
        if (stop != std::string_view::npos) {
            EndTextRun();
            StartTag(AChunk[i++]);
        }
    }
}

void THeadScanner::Finish() {
    if (FState == EState::Text) EndTextRun();
    FState = EState::Done;  // a tag still open here is dropped
}

void THeadScanner::EndTextRun() {
    if (FAfterTitleTag && !FRun.empty()) FResult.Title = FRun;  // a later title replaces an earlier one
    FRun.clear();
}

void THeadScanner::StartTag(char AFirst) {
    for (TStreamFinder* finder : {&FRobotsName, &FDateName, &FNoIndex, &FIndex, &FMeta, &FContent}) finder->Reset();
    FTagLength = 0;
    FDateState = EDate::Seek;
    FDateCandidate.clear();
    FState = EState::Tag;
    FeedTag(AFirst);
}

void THeadScanner::FeedTag(char AByte) {
    char lower = LowerByte(AByte);
    if (FTagLength < sizeof FTagHead) FTagHead[FTagLength] = lower;
    ++FTagLength;
    FNoIndex.Feed(UpperByte(AByte));
    FIndex.Feed(UpperByte(AByte));
    FMeta.Feed(lower);
    if (FContent.Found() && lower != ' ') {
        // The date value: between the first two double quotes after " content", spaces removed.
        if (FDateState == EDate::Seek && lower == '"') {
            FDateState = EDate::Open;
        } else if (FDateState == EDate::Open) {
            if (lower == '"')
                FDateState = EDate::Closed;
            else
                FDateCandidate += lower;
        }
    }
    FContent.Feed(lower);
    if (lower != ' ') {
        FRobotsName.Feed(lower);
        FDateName.Feed(lower);
    }

    if (FTagLength == 1) return;  // the '<' or zero byte that opened the tag
    if (FState == EState::Quote) {
        // Quoted bytes are skipped up to the same quote character: a '>' there does not end the tag.
        if (AByte == FQuote) FState = EState::Tag;
    } else if (AByte == '"' || AByte == '\'') {
        FQuote = AByte;
        FState = EState::Quote;
    } else if (AByte == '>' || AByte == '\0') {
        CloseTag();
    }
}

void THeadScanner::CloseTag() {
    auto tagIs = [&](std::string_view text) {
        return FTagLength == text.size() && std::memcmp(FTagHead, text.data(), text.size()) == 0;
    };
    if (FRobotsName.Found()) {
        if (FNoIndex.Found())
            FResult.Robots = 0;
        else if (FIndex.Found())
            FResult.Robots = 1;
    }
    if (FMeta.Found() && FContent.Found() && FDateName.Found() && FDateState == EDate::Closed)
        FResult.DateText = FDateCandidate;
    FAfterTitleTag = tagIs("<title>");
    bool allKnown = !FResult.Title.empty() && !FResult.DateText.empty() && FResult.Robots >= 0;
    FState = (tagIs("</head>") || allKnown) ? EState::Done : EState::Text;
}

THeadInfo ParseHtmlHead(std::string_view AText) {
    THeadScanner scanner;
    scanner.Feed(AText);
    scanner.Finish();
    return scanner.Result();
}

// --- Page information and dates ---------------------------------------------------------------

TPageInfo GetPageInfo(const std::string& AFileName, bool AUseMetaDate) {
    return GetPageInfo(AFileName, AUseMetaDate, kPageReadChunkSize);
}

TPageInfo GetPageInfo(const std::string& AFileName, bool AUseMetaDate, size_t AChunkSize) {
    TPageInfo info;
    // Without a title the file name is the link text: plain text, so it is escaped like one.
    info.Title = XmlEscape(FileNameOf(AFileName));
    if (IsHtmlFile(AFileName)) {
        THeadInfo head = ScanPage(AFileName, AChunkSize);
        if (!head.Title.empty()) info.Title = SanitizeUtf8(head.Title);
        info.IsIndex = head.Robots != 0;
        if (AUseMetaDate && IsUsableDateText(head.DateText)) info.DisplayDate = SanitizeUtf8(head.DateText);
    }
    info.FileDate = GetFileDateText(AFileName, "yyyy-mm-dd");
    if (info.DisplayDate.empty()) info.DisplayDate = info.FileDate;
    return info;
}

std::string GetFileDateText(const std::string& AFileName, const std::string& AFormat) {
    struct stat st {};
    if (!StatLongPath(AFileName, st)) throw Error("FileAge:" + AFileName);
    return FormatDate(st.st_mtim.tv_sec, AFormat);
}

} // namespace veldrin
