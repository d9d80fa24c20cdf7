// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The head scanner that finds each next delimiter with a 16-byte search, kept beside the block scanner of the
// product as the reference the tests and the fuzzer compare it with: both must agree on every input.
#include "generation/page/HeadScanner.h"

#include <string>
#include <string_view>

namespace veldrin::test {

// Fed in pieces of any size: feeding a text in one piece or in many gives the same result. It
// knows tags and quoted attribute values, nothing else, and stops at "</head>". Once title, date
// text and robots state are all known these stay as they are, and only meta and link tags are
// still read, for a redirect, a canonical link or language versions. A feed is told from the text's start
// (TFeedStart) and ends the scan. Text runs and tags that cannot matter are skipped with a few
// cycles per byte; only a title and the meta and link tags are copied, each bounded.
class TReferenceHeadScanner {
public:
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

    const char* ScanText(const char* p, const char* end);
    const char* ScanTag(const char* p, const char* end);
    void KeepTagBytes(const char* p, size_t n);
    void Classify();
    EKind QuickKind(const char* ATag) const;
    static bool Kept(EKind AKind) { return AKind == EKind::Meta || AKind == EKind::Link; }
    void EndTextRun();
    void CloseTag();

    EState FState = EState::Text;
    THeadInfo FResult;
    TFeedStart FFeedStart;
    bool FValuesKnown = false;    // title, date text and robots state are known and stay
    bool FAfterTitleTag = false;  // the previous tag was a title start tag
    bool FRunStarted = false;     // the current text run has at least one byte
    std::string FRun;             // the current text run, kept only after a title start tag
    char FQuote = 0;
    EKind FKind = EKind::Open;
    std::string FTag;             // the bytes of a tag that may matter, bounded (whole for meta and link tags)
};

} // namespace veldrin::test
