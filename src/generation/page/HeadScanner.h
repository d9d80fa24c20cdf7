// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The byte-level tag reader over a page's head: title, robots state, date meta tag, charset, and the
// facts that make a page no page of its own (a feed, a redirect, a canonical link).
#include "generation/page/DelimiterBlocks.h"
#include "generation/page/FeedStart.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veldrin {

// Longest title kept, in bytes; a longer title is cut there (at a character border where the
// bytes are UTF-8). Tags that matter (meta tags) are read only up to the same length.
inline constexpr size_t kMaxTitleBytes = 64 * 1024;

// Most language versions one page names; a longer list is cut there (no site has that many languages).
inline constexpr size_t kMaxAlternates = 512;

// A language version a page names in its head (a link with rel "alternate" and hreflang), as written:
// character references decoded, white space trimmed.
struct THreflangLink {
    std::string Hreflang;
    std::string Href;
    bool operator==(const THreflangLink&) const = default;
};

// Raw results of the head scan. Robots: -1 no robots tag seen, 0 NOINDEX, 1 INDEX.
struct THeadInfo {
    std::string Title;    // raw bytes of the title text, at most kMaxTitleBytes
    std::string DateText; // content of the date meta tag: lower case, white space removed
    int Robots = -1;
    std::string Charset;  // the first charset the page declares, lower case; empty when none
    // A feed's start has no head: when IsFeed is set, nothing else is.
    bool IsFeed = false;          // the first element is an RSS, Atom or RSS 1.0 feed's
    bool IsRedirectPage = false;  // a meta refresh with a target
    std::string CanonicalHref;    // the first canonical link's href, references decoded and trimmed; empty: none
    std::vector<THreflangLink> Alternates;  // the language versions, in the order of the head
    bool operator==(const THeadInfo&) const = default;
};

// Fed in pieces of any size: feeding a text in one piece or in many gives the same result. It
// knows tags and quoted attribute values, nothing else, and stops at "</head>". Once title, date
// text and robots state are all known these stay as they are, and only meta and link tags are
// still read, for a redirect, a canonical link or language versions. A feed is told from the text's start
// (TFeedStart) and ends the scan. The text is sorted into delimiter masks 64 bytes at a time; tag
// starts, quoted spans and tag ends are found in the masks, and a tag's name is looked at only where
// it may be one that matters. Only a title and the meta and link tags are copied, each bounded.
class THeadScanner {
public:
    explicit THeadScanner(ESimdLevel ALevel = BestSimdLevel()) : FClassify(BlockClassifier(ALevel)) {}
    void Feed(std::string_view AChunk);
    // Ends the scan at the end of the data; an unclosed tag is dropped.
    void Finish();
    // True once more data could not change the result.
    bool Done() const { return FState == EState::Done && FFeedStart.Decided(); }
    const THeadInfo& Result() const { return FResult; }

private:
    enum class EState { Text, Tag, Quote, Done };
    // What the tag read so far may still turn out to be.
    enum class EKind { Open, Title, HeadEnd, Meta, Link, Other };

    void ScanBlock(const char* ABytes, const TDelimiterMasks& AMasks, unsigned ASize, const char* AChunkEnd);
    // Asked for every block, so inline.
    inline bool QuietTagsOnly() const;
    static inline bool SkipPlainBlock(const TDelimiterMasks& AMasks, EState& AState);
    inline unsigned SkipPlainBlocks(const TDelimiterMasks* AMasks, unsigned AFirst, unsigned ACount);
    static unsigned SkipPlainTags(const char* ABytes, const TDelimiterMasks& AMasks, unsigned AAt, unsigned ASize,
                                  const char* AChunkEnd);
    unsigned ScanTag(const TDelimiterMasks& AMasks, unsigned AAt, unsigned ASize);
    void StartTag(const char* ATag, const char* AChunkEnd);
    void TextBytes(const char* p, size_t n);
    void KeepTagBytes(const char* p, size_t n);
    bool NeedsTagBytes() const { return FKind == EKind::Open || Kept(FKind); }
    void Classify();
    EKind QuickKind(const char* ATag) const;
    static bool Kept(EKind AKind) { return AKind == EKind::Meta || AKind == EKind::Link; }
    void EndTextRun();
    void CloseTag();

    TClassifyBlocks FClassify;
    EState FState = EState::Text;
    THeadInfo FResult;
    TFeedStart FFeedStart;
    bool FValuesKnown = false;    // title, date text and robots state are known and stay
    bool FAfterTitleTag = false;  // the previous tag was a title start tag
    bool FRunStarted = false;     // the current text run has at least one byte (counted after a title tag only)
    std::string FRun;             // the current text run, kept only after a title start tag
    char FQuote = 0;
    EKind FKind = EKind::Open;
    std::string FTag;             // the bytes of a tag that may matter, bounded (whole for meta and link tags)
};

} // namespace veldrin
