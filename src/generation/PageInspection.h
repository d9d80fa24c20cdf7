#pragma once
// What a page's head says about it (title, robots flag, date meta tag) and the files' dates.
#include <cstddef>
#include <string>
#include <string_view>

namespace veldrin {

// True when the extension (from the name's last point on) begins with ".htm", ".php" or ".sht",
// letter case ignored.
bool IsHtmlFile(const std::string& AFileName);

// Raw results of the head scan. Robots: -1 no robots tag seen, 0 NOINDEX, 1 INDEX.
struct THeadInfo {
    std::string Title;
    std::string DateText;
    int Robots = -1;
};

// Byte-level tag reader over a page's head, fed in pieces of any size: feeding a text in one
// piece or in many gives the same result. It knows tags and quoted attribute values, nothing
// else, and stops at "</head>" or once title, date text and robots state are all known.
class THeadScanner {
public:
    void Feed(std::string_view AChunk);
    // Ends the scan at the end of the data; an unclosed tag is dropped.
    void Finish();
    // True once more data could not change the result.
    bool Done() const { return FState == EState::Done; }
    const THeadInfo& Result() const { return FResult; }

private:
    // Finds a fixed text in a stream of bytes, one byte at a time.
    class TStreamFinder {
    public:
        explicit TStreamFinder(std::string_view APattern);
        void Feed(char AByte);
        bool Found() const { return FFound; }
        void Reset() { FMatched = 0, FFound = false; }

    private:
        std::string_view FPattern;
        unsigned char FFail[16] = {};
        size_t FMatched = 0;
        bool FFound = false;
    };
    enum class EState { Text, Tag, Quote, Done };
    enum class EDate { Seek, Open, Closed };

    void StartTag(char AFirst);
    void FeedTag(char AByte);
    void CloseTag();
    void EndTextRun();

    EState FState = EState::Text;
    THeadInfo FResult;
    bool FAfterTitleTag = false;   // the previous tag was exactly "<title>"
    std::string FRun;              // the current text run, kept only after "<title>"
    // The current tag, judged while it streams by, so even an endless tag costs no memory.
    char FQuote = 0;
    size_t FTagLength = 0;
    char FTagHead[8] = {};         // first bytes, lower case
    TStreamFinder FRobotsName{"name=\"robots\""};  // lower case, spaces removed
    TStreamFinder FDateName{"name=\"date\""};      // lower case, spaces removed
    TStreamFinder FNoIndex{"NOINDEX"};             // upper case
    TStreamFinder FIndex{"INDEX"};                 // upper case
    TStreamFinder FMeta{"<meta "};                 // lower case
    TStreamFinder FContent{" content"};            // lower case
    EDate FDateState = EDate::Seek;
    std::string FDateCandidate;    // after the first " content": between the next two '"', spaces removed
};

// Scans a whole text (THeadScanner fed in one piece).
THeadInfo ParseHtmlHead(std::string_view AText);

struct TPageInfo {
    std::string Title;
    bool IsIndex = true;
    std::string FileDate;
    std::string DisplayDate;
};

// Title, robots flag and dates of one file (full path). Pages are read in pieces only as far
// as the scan needs; other files are never opened. Raises Error when a page cannot be opened
// or read, and "FileAge:<path>" when its last-write time cannot be read.
TPageInfo GetPageInfo(const std::string& AFileName, bool AUseMetaDate);
// The same, reading AChunkSize bytes at a time (tests cross many chunk borders with it).
inline constexpr size_t kPageReadChunkSize = 64 * 1024;
TPageInfo GetPageInfo(const std::string& AFileName, bool AUseMetaDate, size_t AChunkSize);

// The file's last-write time in local time, "yyyy", "mm", "dd" replaced in AFormat.
// Raises Error "FileAge:<path>" when the time cannot be read.
std::string GetFileDateText(const std::string& AFileName, const std::string& AFormat);

} // namespace veldrin
