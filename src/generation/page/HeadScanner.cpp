// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/page/HeadScanner.h"

#include "base/Text.h"
#include "generation/page/MetaTag.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace veldrin {
namespace {

// Bytes of a tag's start that decide whether it can matter: "<title" + one more, "</head>".
constexpr size_t kTagHeadBytes = 8;

// Blocks sorted in one go: few enough that a head ending early wastes little.
constexpr unsigned kBlocksAtOnce = 8;

// The bits of a block from bit i on, and those above bit i (i < 64).
uint64_t FromBit(unsigned i) { return ~uint64_t{0} << i; }
uint64_t AfterBit(unsigned i) { return FromBit(i) << 1; }
uint64_t LowestBit(uint64_t x) { return x & (uint64_t{0} - x); }

// Where a tag ends, looked for from the bits of AFrom on (a block's bits from some byte up, which is outside
// quotes): at the first '>' or zero byte outside the spans of the kind of quote met first. A quote of the other
// kind outside these spans opens a span of its own, which the spans do not show.
struct TTagEnd {
    uint64_t End = 0;     // the bit of the byte that ends the tag; 0: not in this block
    uint64_t Loose = 0;   // the bit of the first quote of the other kind outside the spans; 0: none
    uint64_t Inside = 0;  // the spans, counted from AFrom's first bit
    bool Single = false;  // the kind met first is the single quote

    bool EndsFirst() const { return End != 0 && (Loose == 0 || End < Loose); }
};

TTagEnd FindTagEnd(const TDelimiterMasks& AMasks, uint64_t AFrom) {
    TTagEnd tag;
    tag.Single = (AMasks.SingleQuote & LowestBit((AMasks.DoubleQuote | AMasks.SingleQuote) & AFrom)) != 0;
    const uint64_t spans = tag.Single ? AMasks.SingleSpans : AMasks.DoubleSpans;
    // The spans count quotes from bit 0 of the block: flipped from AFrom's first bit where an odd number lies below it.
    const uint64_t below = LowestBit(AFrom) >> 1;
    tag.Inside = (spans ^ (uint64_t{0} - (spans & below))) & AFrom;
    tag.End = LowestBit(AMasks.Close & ~tag.Inside & AFrom);
    tag.Loose = LowestBit((tag.Single ? AMasks.DoubleQuote : AMasks.SingleQuote) & ~tag.Inside & AFrom);
    return tag;
}

// Four bytes as one word, in the order they lie in memory.
constexpr uint32_t Word(const char (&ABytes)[5]) {
    return std::bit_cast<uint32_t>(std::array<char, 4>{ABytes[0], ABytes[1], ABytes[2], ABytes[3]});
}

// True when a tag's first four bytes, letters folded to lower case, start a name that may matter. Folding
// by setting bit 5 also lets the control byte 0x0F pass for '/'; the full comparison sorts that out.
bool MayBeNamed(const char* ATag) {
    uint32_t word;
    std::memcpy(&word, ATag, sizeof word);
    word |= Word("\0\x20\x20\x20");
    return word == Word("<tit") || word == Word("<met") || word == Word("<lin") || word == Word("</he");
}

bool StartsWithLower(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size()) return false;
    for (size_t i = 0; i < lowerPrefix.size(); ++i)
        if (LowerAsciiChar(text[i]) != lowerPrefix[i]) return false;
    return true;
}

// True when text (lower-cased) is a prefix of lowerWord or lowerWord a prefix of text.
bool PrefixesMeet(std::string_view text, std::string_view lowerWord) {
    size_t n = std::min(text.size(), lowerWord.size());
    return StartsWithLower(text.substr(0, n), lowerWord.substr(0, n));
}

bool IsNameEnd(char c) { return IsHtmlSpace(c) || c == '/' || c == '>'; }

// True when the lower-case word stands anywhere in the tag.
bool Mentions(std::string_view tag, std::string_view lowerWord) {
    for (size_t at = 0; at + lowerWord.size() <= tag.size(); ++at)
        if (LowerAsciiChar(tag[at]) == lowerWord[0] && StartsWithLower(tag.substr(at), lowerWord)) return true;
    return false;
}

// Most links (style sheets, icons) are passed over without reading their attributes.
bool MayMatter(std::string_view linkTag) { return Mentions(linkTag, "canonical") || Mentions(linkTag, "hreflang"); }

// Drops a UTF-8 sequence that a cut left incomplete at the end.
void TrimCutSequence(std::string& text) {
    for (size_t back = 1; back <= 4 && back <= text.size(); ++back) {
        unsigned char b = static_cast<unsigned char>(text[text.size() - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (need > back) text.erase(text.size() - back);
        return;
    }
}


} // namespace

bool THeadScanner::QuietTagsOnly() const {
    if (FAfterTitleTag) return false;
    return FState == EState::Text ||
           (FKind == EKind::Other && (FState == EState::Tag || (FState == EState::Quote && FQuote == '"')));
}

// The whole block at once, where it holds no tag that may matter, no zero byte and only double quotes
// in its tags: the tags are the runs from a '<' to the next '>', and each run's quotes must pair up with
// no '>' between a pair. AState (text, or inside a plain tag, maybe in double quotes) becomes the state at the
// block's end. False, with nothing changed, where the block is not like that.
bool THeadScanner::SkipPlainBlock(const TDelimiterMasks& AMasks, EState& AState) {
    if ((AMasks.Candidates | (AMasks.Open & AMasks.Close)) != 0) return false;
    const uint64_t notClose = ~AMasks.Close;
    // A tag carried in from the block before starts at bit 0. Adding a start bit to a run of bits without '>'
    // carries up to the run's end: the bits that change from there on are the tag.
    const uint64_t starts = (AMasks.Open | (AState == EState::Text ? 0 : 1)) & notClose;
    const uint64_t tags = (((notClose + starts) ^ notClose) | starts) & notClose;
    const uint64_t quotes = AMasks.DoubleQuote & tags;
    const uint64_t carried = AState == EState::Quote ? ~uint64_t{0} : 0;
    const uint64_t spans = (quotes == AMasks.DoubleQuote ? AMasks.DoubleSpans : PrefixXor(quotes)) ^ carried;
    if ((AMasks.Close & spans) != 0 || (AMasks.SingleQuote & tags & ~spans) != 0) return false;
    AState = tags >> 63 ? (spans >> 63 ? EState::Quote : EState::Tag) : EState::Text;
    return true;
}

// Skips the plain blocks from AFirst on, as long as nothing but plain tags can be open; gives the first block
// not skipped. The state stays in a register from block to block.
unsigned THeadScanner::SkipPlainBlocks(const TDelimiterMasks* AMasks, unsigned AFirst, unsigned ACount) {
    if (!QuietTagsOnly()) return AFirst;
    EState state = FState;
    unsigned block = AFirst;
    while (block < ACount && SkipPlainBlock(AMasks[block], state)) ++block;
    if (state != EState::Text) {
        FKind = EKind::Other;
        FQuote = '"';
    }
    FState = state;
    return block;
}

void THeadScanner::Feed(std::string_view AChunk) {
    if (!FFeedStart.Decided()) {
        FFeedStart.Feed(AChunk);
        if (FFeedStart.IsFeed()) {
            // Whatever the scan found before is no page's head.
            FResult = THeadInfo{};
            FResult.IsFeed = true;
            FState = EState::Done;
            return;
        }
    }
    const char* p = AChunk.data();
    const char* end = p + AChunk.size();
    // Whole blocks are sorted a few at a time; the last bytes, whose lookahead is not all here, from a copy
    // padded with spaces (no delimiters).
    std::array<TDelimiterMasks, kBlocksAtOnce> masks;
    while (static_cast<size_t>(end - p) >= kScanBlockBytes + kScanLookahead && FState != EState::Done) {
        const size_t whole = (static_cast<size_t>(end - p) - kScanLookahead) / kScanBlockBytes;
        const auto count = static_cast<unsigned>(std::min<size_t>(kBlocksAtOnce, whole));
        FClassify(p, count, masks.data());
        for (unsigned i = 0; i < count && FState != EState::Done;) {
            const unsigned plain = SkipPlainBlocks(masks.data(), i, count);
            p += (plain - i) * kScanBlockBytes;
            i = plain;
            if (i < count) {
                ScanBlock(p, masks[i++], kScanBlockBytes, end);
                p += kScanBlockBytes;
            }
        }
    }
    while (p < end && FState != EState::Done) {
        std::array<char, kScanBlockBytes + kScanLookahead> block;
        block.fill(' ');
        const size_t valid = std::min(block.size(), static_cast<size_t>(end - p));
        std::memcpy(block.data(), p, valid);
        FClassify(block.data(), 1, masks.data());
        // A tag start whose next bytes are not here yet may still be one that matters.
        if (valid < block.size())
            masks[0].Candidates |= masks[0].Open & FromBit(static_cast<unsigned>(valid > kScanLookahead ? valid - kScanLookahead : 0));
        const auto size = static_cast<unsigned>(std::min<size_t>(valid, kScanBlockBytes));
        if (SkipPlainBlocks(masks.data(), 0, 1) == 0) ScanBlock(p, masks[0], size, end);
        p += size;
    }
}

void THeadScanner::Finish() {
    FFeedStart.Finish();
    if (FState == EState::Text) EndTextRun();
    FState = EState::Done;  // a tag still open here is dropped
}

void THeadScanner::ScanBlock(const char* ABytes, const TDelimiterMasks& AMasks, unsigned ASize, const char* AChunkEnd) {
    unsigned at = 0;      // the first byte not yet looked at
    unsigned tagFrom = 0; // where the open tag's bytes in this block start
    while (at < ASize) {
        if (FState == EState::Text) {
            unsigned open;
            if (FAfterTitleTag) {
                open = static_cast<unsigned>(std::countr_zero(AMasks.Open & FromBit(at)));
                TextBytes(ABytes + at, std::min(open, ASize) - at);
                if (open >= ASize) return;
                EndTextRun();
            } else {
                open = SkipPlainTags(ABytes, AMasks, at, ASize, AChunkEnd);
                if (open >= ASize) return;
            }
            StartTag(ABytes + open, AChunkEnd);
            tagFrom = open;
            at = open + 1;
        } else if (FState == EState::Quote) {
            const uint64_t quotes = FQuote == '"' ? AMasks.DoubleQuote : AMasks.SingleQuote;
            const auto close = static_cast<unsigned>(std::countr_zero(quotes & FromBit(at)));
            if (close >= ASize) break;
            FState = EState::Tag;
            at = close + 1;
        } else if (FState == EState::Tag) {
            const unsigned end = ScanTag(AMasks, at, ASize);
            if (end == ASize) break;  // the tag goes on in the next block
            if (NeedsTagBytes()) KeepTagBytes(ABytes + tagFrom, end + 1 - tagFrom);
            CloseTag();
            at = end + 1;
        } else {
            return;
        }
    }
    if ((FState == EState::Tag || FState == EState::Quote) && NeedsTagBytes())
        KeepTagBytes(ABytes + tagFrom, ASize - tagFrom);
}

// From byte AAt in text, where no title is being read: skips the tags that cannot matter and that end in
// this block, and gives the start of the first other tag, or ASize. Skipping such a tag changes nothing else.
// Positions are kept as single bits, so one tag after the other costs a short chain of bit operations.
unsigned THeadScanner::SkipPlainTags(const char* ABytes, const TDelimiterMasks& AMasks, unsigned AAt, unsigned ASize,
                                     const char* AChunkEnd) {
    uint64_t seen = ~FromBit(AAt);
    while (true) {
        const uint64_t openBit = LowestBit(AMasks.Open & ~seen);
        const auto open = static_cast<unsigned>(std::countr_zero(openBit));
        if (open >= ASize) return ASize;
        if (static_cast<size_t>(AChunkEnd - (ABytes + open)) < 4 || MayBeNamed(ABytes + open)) return open;
        // A loose quote or no end in this block is left to the general step.
        const TTagEnd tag = FindTagEnd(AMasks, ~(openBit | (openBit - 1)));
        if (!tag.EndsFirst()) return open;
        seen = tag.End | (tag.End - 1);
    }
}

// From byte AAt inside a tag, outside quotes: the byte that ends the tag, or ASize when the block ends first
// (the state then tells whether inside quotes). A loose quote is stepped over on its own.
unsigned THeadScanner::ScanTag(const TDelimiterMasks& AMasks, unsigned AAt, unsigned ASize) {
    while (AAt < ASize) {
        const TTagEnd tag = FindTagEnd(AMasks, FromBit(AAt));
        if (tag.EndsFirst()) return static_cast<unsigned>(std::countr_zero(tag.End));
        if (tag.Loose == 0) {
            if (tag.Inside >> 63) {
                FQuote = tag.Single ? '\'' : '"';
                FState = EState::Quote;
            }
            return ASize;
        }
        // The loose quote, of the other kind, opens a span that ends at the next quote of its kind.
        const auto loose = static_cast<unsigned>(std::countr_zero(tag.Loose));
        const uint64_t kind = tag.Single ? AMasks.DoubleQuote : AMasks.SingleQuote;
        const auto close = static_cast<unsigned>(std::countr_zero(kind & AfterBit(loose)));
        if (close >= ASize) {
            FQuote = tag.Single ? '"' : '\'';
            FState = EState::Quote;
            return ASize;
        }
        AAt = close + 1;
    }
    return ASize;
}

void THeadScanner::StartTag(const char* ATag, const char* AChunkEnd) {
    FState = EState::Tag;
    FTag.clear();
    // Most tags are told apart by their first bytes while these are in the buffer, without a copy.
    if (*ATag == '\0')
        FKind = EKind::Other;
    else if (static_cast<size_t>(AChunkEnd - ATag) < kTagHeadBytes)
        FKind = EKind::Open;
    else
        FKind = QuickKind(ATag);
}

void THeadScanner::TextBytes(const char* p, size_t n) {
    if (n == 0) return;
    FRunStarted = true;
    if (FRun.size() < kMaxTitleBytes)
        FRun.append(p, std::min(n, kMaxTitleBytes + 1 - FRun.size()));  // one byte beyond the limit tells that the title was cut
}

THeadScanner::EKind THeadScanner::QuickKind(const char* ATag) const {
    // The same decisions as Classify, from kTagHeadBytes bytes at hand.
    std::string_view t(ATag, kTagHeadBytes);
    switch (LowerAsciiChar(t[1])) {
    case 't': return StartsWithLower(t, "<title") && IsNameEnd(t[6]) ? EKind::Title : EKind::Other;
    case 'm': return StartsWithLower(t, "<meta") && IsNameEnd(t[5]) && t[5] != '>' ? EKind::Meta : EKind::Other;
    case 'l': return StartsWithLower(t, "<link") && IsNameEnd(t[5]) && t[5] != '>' ? EKind::Link : EKind::Other;
    case '/': return StartsWithLower(t, "</head>") ? EKind::Open : EKind::Other;
    default: return EKind::Other;
    }
}

void THeadScanner::KeepTagBytes(const char* p, size_t n) {
    if (FKind == EKind::Open) {
        size_t take = std::min(n, kTagHeadBytes - FTag.size());
        FTag.append(p, take);
        p += take;
        n -= take;
        Classify();
    }
    if (!Kept(FKind) || n == 0) return;
    if (FTag.size() + n > kMaxTitleBytes) {
        // A meta or link tag this long is no tag a page means; it is not examined, and not kept.
        FKind = EKind::Other;
        FTag.clear();
        FTag.shrink_to_fit();
        return;
    }
    FTag.append(p, n);
}

void THeadScanner::Classify() {
    std::string_view t = FTag;
    if (t[0] != '<') {
        FKind = EKind::Other;  // opened by a zero byte
    } else if (t.size() > 6 && StartsWithLower(t, "<title") && IsNameEnd(t[6])) {
        FKind = EKind::Title;
    } else if (t.size() > 5 && StartsWithLower(t, "<meta") && IsNameEnd(t[5]) && t[5] != '>') {
        FKind = EKind::Meta;
    } else if (t.size() > 5 && StartsWithLower(t, "<link") && IsNameEnd(t[5]) && t[5] != '>') {
        FKind = EKind::Link;
    } else if (t.size() >= kTagHeadBytes || !(PrefixesMeet(t, "<title") || PrefixesMeet(t, "<meta") ||
                                             PrefixesMeet(t, "<link") || PrefixesMeet(t, "</head>"))) {
        FKind = EKind::Other;
    }
    // Otherwise the start is still too short to tell.
}

void THeadScanner::EndTextRun() {
    if (FAfterTitleTag && FRunStarted) {
        // A later title replaces an earlier one.
        FResult.Title = std::move(FRun);
        if (FResult.Title.size() > kMaxTitleBytes) {
            FResult.Title.resize(kMaxTitleBytes);
            TrimCutSequence(FResult.Title);
        }
    }
    FRun.clear();
    FRunStarted = false;
}

void THeadScanner::CloseTag() {
    bool headEnd = FKind == EKind::Open && FTag.size() == 7 && StartsWithLower(FTag, "</head>");
    if (FKind == EKind::Meta) ApplyMetaTag(FTag, FResult, FValuesKnown);
    else if (FKind == EKind::Link && MayMatter(FTag)) ApplyLinkTag(FTag, FResult);
    FAfterTitleTag = FKind == EKind::Title && !FValuesKnown;
    if (!FValuesKnown) FValuesKnown = !FResult.Title.empty() && !FResult.DateText.empty() && FResult.Robots >= 0;
    bool allKnown = FValuesKnown && FResult.IsRedirectPage && !FResult.CanonicalHref.empty();
    FState = (headEnd || allKnown) ? EState::Done : EState::Text;
}

} // namespace veldrin
