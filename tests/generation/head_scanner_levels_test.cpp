// SPDX-License-Identifier: GPL-3.0-or-later
// The block scanner at every level against the reference scanner (one delimiter search at a time): both must
// give the same head facts for any text, whole or cut into pieces anywhere, across block borders included.
#include "generation/page/DelimiterBlocks.h"
#include "generation/page/HeadScanner.h"
#include "support/ReferenceHeadScanner.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace veldrin {
namespace {

using namespace std::string_literals;

// Tries each level from portable up and keeps only those SimdLevelAvailable reports for this
// machine, so levels the machine lacks are left out without a failure.
std::vector<ESimdLevel> Levels() {
    std::vector<ESimdLevel> levels;
    for (ESimdLevel level : {ESimdLevel::Portable, ESimdLevel::Sse2, ESimdLevel::Avx2, ESimdLevel::Avx512})
        if (SimdLevelAvailable(level)) levels.push_back(level);
    return levels;
}

// Portable falls through the switch to the final return, so every listed level gets a name for
// failure messages.
std::string LevelName(ESimdLevel ALevel) {
    switch (ALevel) {
    case ESimdLevel::Avx512: return "AVX-512";
    case ESimdLevel::Avx2: return "AVX2";
    case ESimdLevel::Sse2: return "SSE2";
    case ESimdLevel::Portable: break;
    }
    return "portable";
}

// Every fact in one line, so a difference shows where it is.
std::string Facts(const THeadInfo& AInfo) {
    // PrintToString quotes and escapes the title, so whitespace and control bytes in it stay
    // visible in a failure message.
    std::ostringstream out;
    out << "title " << ::testing::PrintToString(AInfo.Title) << ", date " << AInfo.DateText << ", robots "
        << AInfo.Robots << ", charset " << AInfo.Charset << ", feed " << AInfo.IsFeed << ", redirect "
        << AInfo.IsRedirectPage << ", canonical " << AInfo.CanonicalHref << ", versions";
    for (const THreflangLink& link : AInfo.Alternates) out << ' ' << link.Hreflang << '=' << link.Href;
    return out.str();
}

template <typename TScanner>
std::string ScanCut(TScanner AScanner, std::string_view AText, const std::vector<size_t>& ACuts) {
    size_t from = 0;
    for (size_t cut : ACuts) {
        AScanner.Feed(AText.substr(from, cut - from));
        from = cut;
    }
    AScanner.Feed(AText.substr(from));
    AScanner.Finish();
    return Facts(AScanner.Result());
}

TEST(DelimiterBlocks, EveryLevelSortsABlockAsTheBytesSay) {
    // The "s literal keeps the NUL byte inside the alphabet; upper- and lowercase letters test the
    // case folding done with | 0x20.
    const std::string alphabet = "<>\"'\0tTmMlL/hHx ="s;
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        // Only the first kScanBlockBytes bytes get mask bits; the lookahead bytes let a '<' near
        // the end of the block see the one or two bytes after it.
        std::string block(kScanBlockBytes + kScanLookahead, ' ');
        for (char& c : block) c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
        TDelimiterMasks expected;
        bool doubleOdd = false, singleOdd = false;
        for (unsigned i = 0; i < kScanBlockBytes; ++i) {
            const uint64_t bit = uint64_t{1} << i;
            const char c = block[i], next = static_cast<char>(block[i + 1] | 0x20);
            if (c == '<' || c == '\0') expected.Open |= bit;
            if (c == '>' || c == '\0') expected.Close |= bit;
            if (c == '"') expected.DoubleQuote |= bit, doubleOdd = !doubleOdd;
            if (c == '\'') expected.SingleQuote |= bit, singleOdd = !singleOdd;
            // Span bits run from an opening quote up to the byte before its closing quote: for
            // a"bc"d the flag turns on at 1 and off at 4, so bits 1 to 3 are set.
            if (doubleOdd) expected.DoubleSpans |= bit;
            if (singleOdd) expected.SingleSpans |= bit;
            // A candidate is '<' followed by t, m or l in either case, or by "/h" in either case,
            // e.g. "<T", "<m" or "</H".
            if (c == '<' && (next == 't' || next == 'm' || next == 'l' ||
                             (block[i + 1] == '/' && (block[i + 2] | 0x20) == 'h')))
                expected.Candidates |= bit;
        }
        for (ESimdLevel level : Levels()) {
            TDelimiterMasks got;
            // The classifier of each level runs on this one block, and the first level that
            // differs stops the test, printing the block.
            BlockClassifier(level)(block.data(), 1, &got);
            ASSERT_TRUE(got.Open == expected.Open && got.Close == expected.Close &&
                        got.DoubleQuote == expected.DoubleQuote && got.SingleQuote == expected.SingleQuote &&
                        got.DoubleSpans == expected.DoubleSpans && got.SingleSpans == expected.SingleSpans &&
                        got.Candidates == expected.Candidates)
                << LevelName(level) << ": " << ::testing::PrintToString(block);
        }
    }
}

// Markup from pieces that matter to the scan, with runs long enough that tags, quoted values and title text
// cross the 64-byte blocks.
std::string RandomMarkup(std::mt19937& ARandom) {
    static const std::vector<std::string> tokens = {
        "<title>", "</title>", "<TITLE lang=de>", "<titlex>", "</head>", "</HEAD>", "</head >", "</h3>", "<meta ",
        "<META\t", "<meta/", "<metax ", "<link ", "<LINK\n", "<li>", "<td>", "<tr>", "<table>", "<a href=\"x.html\">",
        "</a>", "<span class=\"c\">", "<div title='it\"s'>", "<p title=\"it's\">", "<!--", "-->", "<", ">", "\"", "'",
        "\0"s, "name=\"robots\"", "name=robots", "name='date'", " content=", "content=noindex", "\"2016-11-12\"",
        "charset=latin1", "http-equiv=refresh", "content=\"0;url=/neu\"", "rel=canonical", " href=/c",
        "rel=alternate hreflang=de href=/de/", "Titel", "\xC3\xA4", "x", " ", "\n", "it's", "\"quoted\"",
        std::string(37, 'x'), std::string(61, ' '), std::string(64, 'y'), "<a title=\"" + std::string(70, 'q') + "\">",
        "<b data-x='" + std::string(50, '>') + "'>", "<i x=\"a>b<c\" y='d\"e'>", "<rss", "<?xml version='1.0'?>"};
    std::string text;
    // Each text joins 1 to 60 tokens; every token is non-empty, so the text never is.
    const int count = std::uniform_int_distribution<int>(1, 60)(ARandom);
    for (int k = 0; k < count; ++k) text += tokens[std::uniform_int_distribution<size_t>(0, tokens.size() - 1)(ARandom)];
    return text;
}

TEST(HeadScanner, EveryLevelAgreesWithTheReferenceScanner) {
    std::mt19937 random(5);
    for (int round = 0; round < 6000; ++round) {
        const std::string text = RandomMarkup(random);
        const std::string expected = ScanCut(test::TReferenceHeadScanner{}, text, {});
        // Cuts at and next to every block border, and cuts at random.
        std::vector<std::vector<size_t>> cutLists = {{}};
        // For each block border below the text size plus 3, single cuts from three before it to
        // three after it, capped at the text size: a 130-byte text with 64-byte blocks gives
        // 61..67 and then 125..130.
        for (size_t border = kScanBlockBytes; border < text.size() + 3; border += kScanBlockBytes)
            for (size_t cut = border - 3; cut <= std::min(border + 3, text.size()); ++cut) cutLists.push_back({cut});
        std::vector<size_t> pieces;
        // Each step adds 1 to 90 and is pushed, the last one included; the last value is at or
        // past the end and is popped: steps 40, 30, 50 on 100 bytes leave the cuts {40, 70}.
        for (size_t at = 0; at < text.size(); pieces.push_back(at)) at += std::uniform_int_distribution<size_t>(1, 90)(random);
        pieces.pop_back();
        cutLists.push_back(pieces);
        for (ESimdLevel level : Levels())
            for (const std::vector<size_t>& cuts : cutLists)
                ASSERT_EQ(ScanCut(THeadScanner(level), text, cuts), expected)
                    << LevelName(level) << ", " << cuts.size() << " cuts from " << (cuts.empty() ? 0 : cuts[0])
                    << ", input " << ::testing::PrintToString(text);
    }
}

} // namespace
} // namespace veldrin
