/*
 * Decides, one byte at a time over chunks as they arrive, whether a document starts like a feed:
 * an optional kBom mark, then any mix of whitespace, processing instructions, comments and a
 * document type declaration, then a first element named rss, feed or rdf:RDF. Feed passes each
 * byte to Step until Decide fixes the result in FIsFeed and the state becomes Decided; after that,
 * later chunks are ignored. A prolog longer than kMaxFeedPrologBytes counts as not a feed.
 */
#include "generation/FeedStart.h"

namespace veldrin {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Longer than every name that makes a feed.
constexpr size_t kLongestFeedName = 7;

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsFeedName(std::string_view name) { return name == "rss" || name == "feed" || name == "rdf:RDF"; }

} // namespace

void TFeedStart::Feed(std::string_view AChunk) {
    for (size_t i = 0; i < AChunk.size() && FState != EState::Decided; ++i) {
        // FSeen counts across all chunks, so the limit holds however the input is split; the byte
        // that crosses it is never stepped.
        if (++FSeen > kMaxFeedPrologBytes) {
            Decide(false);
            break;
        }
        Step(AChunk[i]);
    }
}

// FName is only needed while the first element name is read, so it is released once the answer is
// known.
void TFeedStart::Decide(bool AIsFeed) {
    FIsFeed = AIsFeed;
    FState = EState::Decided;
    FName.clear();
}

void TFeedStart::Step(char c) {
    switch (FState) {
    case EState::Bom:
        // FBomBytes counts the mark bytes matched so far, so a mark split across two chunks is
        // still recognised.
        if (c == kBom[FBomBytes]) {
            if (++FBomBytes == kBom.size()) FState = EState::Between;
            return;
        }
        if (FBomBytes > 0) return Decide(false);  // part of a mark, then something else
        FState = EState::Between;
        // Without any mark, the same byte is stepped again as the first byte after it.
        return Step(c);
    case EState::Between:
        if (c == '<') FState = EState::Open;
        else if (!IsXmlSpace(c)) Decide(false);
        return;
    case EState::Open:
        // FPrevious is reset so that a '?' can end the instruction only when it comes after "<?":
        // "<?>" does not end at its '>'.
        if (c == '?') {
            FPrevious = 0;
            FState = EState::Pi;
        } else if (c == '!') {
            FState = EState::Bang;
        } else {
            FState = EState::Name;
            return Step(c);
        }
        return;
    case EState::Bang:
    case EState::BangDash:
        // After "<!", one '-' moves to BangDash and a second opens a comment; any other byte, even
        // one after a single '-', starts a declaration and is stepped again there.
        if (c == '-' && FState == EState::BangDash) {
            FDashes = 0;
            FState = EState::Comment;
        } else if (c == '-') {
            FState = EState::BangDash;
        } else {
            FQuote = 0;
            FBrackets = 0;
            FState = EState::Declaration;
            return Step(c);
        }
        return;
    case EState::Pi:
        if (c == '>' && FPrevious == '?') FState = EState::Between;
        FPrevious = c;
        return;
    case EState::Comment:
        // FDashes counts the dashes directly before this byte: in "-->" the '>' sees 2 and ends
        // the comment, "--->" ends it too, and any other byte resets the count.
        if (c == '>' && FDashes >= 2) FState = EState::Between;
        FDashes = c == '-' ? FDashes + 1 : 0;
        return;
    case EState::Declaration:
        // A document type declaration: quoted literals and an internal subset in brackets may hold '>'.
        if (FQuote != 0) {
            if (c == FQuote) FQuote = 0;
        } else if (c == '"' || c == '\'') {
            FQuote = c;
        } else if (c == '[') {
            // Brackets nest by count, and a ']' with none open is ignored, so only a '>' outside
            // quotes and brackets ends the declaration.
            ++FBrackets;
        } else if (c == ']' && FBrackets > 0) {
            --FBrackets;
        } else if (c == '>' && FBrackets == 0) {
            FState = EState::Between;
        }
        return;
    case EState::Name:
        // The name ends at whitespace, '/' or '>', and is then compared exactly: "RSS",
        // "atom:feed" or the empty name of "<>" make no feed.
        if (IsXmlSpace(c) || c == '/' || c == '>') return Decide(IsFeedName(FName));
        FName.push_back(c);
        // A name longer than kLongestFeedName cannot match, which also stops FName from growing:
        // "rdf:RDF" has 7 bytes, so an eighth byte decides "no".
        if (FName.size() > kLongestFeedName) Decide(false);
        return;
    case EState::Decided:
        return;
    }
}

} // namespace veldrin
