// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a text is an RSS, Atom or RSS 1.0 feed, told from its first element.
#include <cstddef>
#include <string_view>

namespace veldrin {

// Longest start of a text looked at for its first element; a longer prolog makes no feed.
inline constexpr size_t kMaxFeedPrologBytes = 64 * 1024;

// Reads the start of a text, fed in pieces of any size, up to its first element: "rss", "feed" or
// "rdf:RDF" (XML names, letter case counts) make it a feed. Before the element may stand a UTF-8
// byte-order mark, white space, the XML declaration and other processing instructions, comments and
// a document type declaration; anything else there decides that it is no feed.
class TFeedStart {
public:
    // Reads as far into the piece as the decision needs.
    void Feed(std::string_view AChunk);
    // Decides at the end of the data: no first element, no feed.
    void Finish() { FState = EState::Decided; }
    bool Decided() const { return FState == EState::Decided; }
    bool IsFeed() const { return FIsFeed; }

private:
    enum class EState { Bom, Between, Open, Bang, BangDash, Pi, Comment, Declaration, Name, Decided };

    const char* SkipPlain(const char* p, const char* end);
    void Step(char c);
    void StepDeclaration(char c);
    void StepName(char c);
    void Decide(bool AIsFeed);

    EState FState = EState::Bom;
    bool FIsFeed = false;
    size_t FSeen = 0;      // bytes read so far
    size_t FBomBytes = 0;  // bytes of the byte-order mark matched
    char FPrevious = 0;    // in a processing instruction: the byte before
    size_t FDashes = 0;    // in a comment: '-' bytes just read
    char FQuote = 0;       // in a declaration: the open quote, or 0
    size_t FBrackets = 0;  // in a declaration: open '[' of an internal subset
    char FName[7] = {};    // the first element's name, as far as read: "rdf:RDF" is the longest feed's
    size_t FNameLength = 0;
};

} // namespace veldrin
