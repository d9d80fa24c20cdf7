// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/page/FeedStart.h"

#include <algorithm>

namespace veldrin {
namespace {

// The UTF-8 byte-order mark.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Compared exactly, so letter case matters: "RSS" is not a feed.
bool IsFeedName(std::string_view name) { return name == "rss" || name == "feed" || name == "rdf:RDF"; }

} // namespace

void TFeedStart::Feed(std::string_view AChunk) {
    // Caps the bytes read so FSeen never passes kMaxFeedPrologBytes. For example, with 65 530
    // bytes seen, a 100-byte chunk is read only for 6 bytes.
    const size_t n = std::min(AChunk.size(), kMaxFeedPrologBytes - FSeen);
    const char* p = AChunk.data();
    const char* const end = p + n;
    while (p < end && FState != EState::Decided) {
        p = SkipPlain(p, end);
        if (p < end) Step(*p++);
    }
    // Counts only the bytes actually stepped through; bytes after a decision are not counted.
    FSeen += static_cast<size_t>(p - AChunk.data());
    // A prolog that fills the whole limit without reaching an element decides that the text is no
    // feed.
    if (FSeen == kMaxFeedPrologBytes && FState != EState::Decided) Decide(false);
}

// Bytes inside a comment, a processing instruction or a declaration that cannot end it are passed
// over without a step each: most of a prolog is such bytes.
const char* TFeedStart::SkipPlain(const char* p, const char* end) {
    const char* start = p;
    if (FState == EState::Comment && FDashes == 0) {
        while (p < end && *p != '-' && *p != '>') ++p;
    } else if (FState == EState::Pi && FPrevious != '?') {
        while (p < end && *p != '?' && *p != '>') ++p;
        // Skipped bytes are never '?', so the byte before is no longer a '?'. Resetting it keeps a
        // '?' seen before the skip from pairing with a later '>'.
        if (p > start) FPrevious = 0;
    } else if (FState == EState::Declaration && FQuote == 0 && FBrackets == 0) {
        while (p < end && *p != '>' && *p != '"' && *p != '\'' && *p != '[') ++p;
    }
    return p;
}

void TFeedStart::Decide(bool AIsFeed) {
    FIsFeed = AIsFeed;
    FState = EState::Decided;
}

void TFeedStart::Step(char c) {
    switch (FState) {
    case EState::Bom:
        // FBomBytes stays below 3 here, because the state leaves Bom as soon as the third byte
        // matches.
        if (c == kBom[FBomBytes]) {
            if (++FBomBytes == kBom.size()) FState = EState::Between;
            return;
        }
        // A text that starts with part of the mark and then something else is no feed.
        if (FBomBytes > 0) return Decide(false);  // part of a mark, then something else
        FState = EState::Between;
        // Without a mark, this byte is judged as the first byte after one.
        [[fallthrough]];
    case EState::Between:
        if (c == '<') FState = EState::Open;
        else if (!IsXmlSpace(c)) Decide(false);
        return;
    case EState::Open:
        if (c == '?') {
            FPrevious = 0;
            FState = EState::Pi;
        } else if (c == '!') {
            FState = EState::Bang;
        } else {
            FState = EState::Name;
            StepName(c);
        }
        return;
    case EState::Bang:
    case EState::BangDash:
        // "<!--" opens a comment. "<!" or "<!-" followed by any other byte becomes a declaration,
        // and that byte is its first step.
        if (c == '-' && FState == EState::BangDash) {
            FDashes = 0;
            FState = EState::Comment;
        } else if (c == '-') {
            FState = EState::BangDash;
        } else {
            FQuote = 0;
            FBrackets = 0;
            FState = EState::Declaration;
            StepDeclaration(c);
        }
        return;
    case EState::Pi:
        // Only "?>" ends the instruction; a '>' after any other byte does not.
        if (c == '>' && FPrevious == '?') FState = EState::Between;
        FPrevious = c;
        return;
    case EState::Comment:
        // FDashes counts the dashes directly before the '>', so "-->" ends the comment. In "<!-->"
        // the count is 0 at the '>', so the comment stays open.
        if (c == '>' && FDashes >= 2) FState = EState::Between;
        FDashes = c == '-' ? FDashes + 1 : 0;
        return;
    case EState::Declaration: return StepDeclaration(c);
    case EState::Name: return StepName(c);
    case EState::Decided: return;
    }
}

void TFeedStart::StepDeclaration(char c) {
    // A document type declaration: quoted literals and an internal subset in brackets may hold '>'.
    if (FQuote != 0) {
        if (c == FQuote) FQuote = 0;
    } else if (c == '"' || c == '\'') {
        FQuote = c;
    } else if (c == '[') {
        ++FBrackets;
    } else if (c == ']' && FBrackets > 0) {
        --FBrackets;
    } else if (c == '>' && FBrackets == 0) {
        FState = EState::Between;
    }
}

void TFeedStart::StepName(char c) {
    // The name ends at a blank, '/' or '>'. For example, "<rss version=" gives "rss", which
    // decides a feed.
    if (IsXmlSpace(c) || c == '/' || c == '>') return Decide(IsFeedName(std::string_view(FName, FNameLength)));
    // An eighth name byte means the name is longer than "rdf:RDF", so it cannot be a feed's name.
    if (FNameLength == sizeof FName) return Decide(false);  // longer than every feed's name
    FName[FNameLength++] = c;
}

} // namespace veldrin
