// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ReferenceHeadScanner.h"

#include "base/Text.h"
#include "generation/page/MetaTag.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veldrin::test {
namespace {

// Bytes of a tag's start that decide whether it can matter: "<title" + one more, "</head>".
constexpr size_t kTagHeadBytes = 8;

// The first of the bytes Cs in [p, end), or end. Sixteen bytes per step where SSE2 exists, which
// keeps ordinary text and long tags at a fraction of a cycle per byte.
template <char... Cs>
const char* FindAny(const char* p, const char* end) {
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(Cs)))), ...);
        if (int mask = _mm_movemask_epi8(hits)) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p)
        if (((*p == Cs) || ...)) return p;
    return end;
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

// True when the lower-case word (whose first letter is Lower, Upper) stands anywhere in the tag.
template <char Lower, char Upper>
bool Mentions(std::string_view tag, std::string_view lowerWord) {
    const char* end = tag.data() + tag.size();
    for (const char* p = tag.data(); (p = FindAny<Lower, Upper>(p, end)) != end; ++p)
        if (StartsWithLower(std::string_view(p, static_cast<size_t>(end - p)), lowerWord)) return true;
    return false;
}

// Most links (style sheets, icons) are passed over without reading their attributes.
bool MayMatter(std::string_view linkTag) {
    return Mentions<'c', 'C'>(linkTag, "canonical") || Mentions<'h', 'H'>(linkTag, "hreflang");
}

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

void TReferenceHeadScanner::Feed(std::string_view AChunk) {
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
    while (p < end && FState != EState::Done) p = FState == EState::Text ? ScanText(p, end) : ScanTag(p, end);
}

void TReferenceHeadScanner::Finish() {
    FFeedStart.Finish();
    if (FState == EState::Text) EndTextRun();
    FState = EState::Done;  // a tag still open here is dropped
}

const char* TReferenceHeadScanner::ScanText(const char* p, const char* end) {
    // A zero byte ends a text run as '<' does.
    const char* stop = FindAny<'<', '\0'>(p, end);
    if (stop > p) {
        FRunStarted = true;
        if (FAfterTitleTag && FRun.size() < kMaxTitleBytes) {
            size_t n = std::min(static_cast<size_t>(stop - p), kMaxTitleBytes + 1 - FRun.size());
            FRun.append(p, n);  // one byte beyond the limit tells that the title was cut
        }
    }
    if (stop == end) return end;
    EndTextRun();
    FState = EState::Tag;
    FTag.clear();
    // Most tags are told apart by their first bytes while these are in the buffer, without a copy.
    FKind = (*stop == '<' && static_cast<size_t>(end - stop) >= kTagHeadBytes) ? QuickKind(stop) : EKind::Open;
    if (Kept(FKind))
        FTag.push_back('<');
    else if (FKind == EKind::Open)
        KeepTagBytes(stop, 1);  // the '<' or zero byte that opened the tag never closes it
    return stop + 1;
}

TReferenceHeadScanner::EKind TReferenceHeadScanner::QuickKind(const char* ATag) const {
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

const char* TReferenceHeadScanner::ScanTag(const char* p, const char* end) {
    if (FState == EState::Quote) {
        // Quoted bytes are skipped up to the same quote character: a '>' there does not end the tag.
        const char* close = static_cast<const char*>(std::memchr(p, FQuote, static_cast<size_t>(end - p)));
        const char* next = close ? close + 1 : end;
        KeepTagBytes(p, static_cast<size_t>(next - p));
        if (close) FState = EState::Tag;
        return next;
    }
    const char* stop = FindAny<'>', '\0', '"', '\''>(p, end);
    const char* next = stop == end ? end : stop + 1;
    KeepTagBytes(p, static_cast<size_t>(next - p));
    if (stop == end) return end;
    if (*stop == '"' || *stop == '\'') {
        FQuote = *stop;
        FState = EState::Quote;
    } else {
        CloseTag();
    }
    return next;
}

void TReferenceHeadScanner::KeepTagBytes(const char* p, size_t n) {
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

void TReferenceHeadScanner::Classify() {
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

void TReferenceHeadScanner::EndTextRun() {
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

void TReferenceHeadScanner::CloseTag() {
    bool headEnd = FKind == EKind::Open && FTag.size() == 7 && StartsWithLower(FTag, "</head>");
    if (FKind == EKind::Meta) ApplyMetaTag(FTag, FResult, FValuesKnown);
    else if (FKind == EKind::Link && MayMatter(FTag)) ApplyLinkTag(FTag, FResult);
    FAfterTitleTag = FKind == EKind::Title && !FValuesKnown;
    if (!FValuesKnown) FValuesKnown = !FResult.Title.empty() && !FResult.DateText.empty() && FResult.Robots >= 0;
    bool allKnown = FValuesKnown && FResult.IsRedirectPage && !FResult.CanonicalHref.empty();
    FState = (headEnd || allKnown) ? EState::Done : EState::Text;
}

} // namespace veldrin::test
