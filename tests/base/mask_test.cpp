// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Error.h"
#include "base/Mask.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace veldrin {
namespace {

// One row of the match table: the mask, the text it is tried on, and whether the whole text must
// match.
struct TMatchCase {
    const char* mask;
    const char* text;
    bool matches;
};

class MaskMatch : public ::testing::TestWithParam<TMatchCase> {};

// Each row is checked through the TMask object and through the free MatchesMask function, so both
// entry points must agree. MatchesMask takes the text first and the mask second.
TEST_P(MaskMatch, MatchesWholeText) {
    const TMatchCase& c = GetParam();
    EXPECT_EQ(TMask(c.mask).Matches(c.text), c.matches) << "mask '" << c.mask << "' text '" << c.text << "'";
    EXPECT_EQ(MatchesMask(c.text, c.mask), c.matches);
}

// Some rows test backtracking. "*aab" on "aaab" matches only if the star gives back the 'a' it
// first took. "[!a-c]x" on "x" fails because a negated set still needs one character. "[A-Z]" on
// "[" fails because ASCII case folding does not widen the range to the characters that lie between
// 'Z' and 'a'. The last row, with thirty stars, is the largest count allowed; the error table
// rejects thirty-one.
INSTANTIATE_TEST_SUITE_P(
    Table, MaskMatch,
    ::testing::Values(
        // '*' runs over backslashes, also empty
        TMatchCase{"*.htm*", "produkte\\liste.html", true}, TMatchCase{"*.htm*", "a.htm", true},
        TMatchCase{"*.htm*", "a.php", false}, TMatchCase{"*", "", true}, TMatchCase{"**", "abc", true},
        TMatchCase{"a*b*c", "axxbyyc", true}, TMatchCase{"a*b*c", "axxbyy", false},
        TMatchCase{"*.*.htm", "a.b.htm", true}, TMatchCase{"*a", "ba", true}, TMatchCase{"*a", "ab", false},
        TMatchCase{"*ab", "aab", true}, TMatchCase{"*aab", "aaab", true},
        // a mask matches the whole relative path, so folder parts matter
        TMatchCase{"robots.txt", "robots.txt", true}, TMatchCase{"robots.txt", "sub\\robots.txt", false},
        TMatchCase{"*robots.txt", "sub\\robots.txt", true},
        TMatchCase{"beispielverzeichnis\\mit-aufnehmen.txt", "beispielverzeichnis\\mit-aufnehmen.txt", true},
        TMatchCase{"beispielverzeichnis\\mit-aufnehmen.txt", "mit-aufnehmen.txt", false},
        TMatchCase{"*_vti_*", "_vti_cnf\\a.htm", true}, TMatchCase{"*_vti_*", "a\\b_vti_x.htm", true},
        TMatchCase{"*_vti_*", "a\\vti.htm", false}, TMatchCase{"index.*", "index.html", true},
        TMatchCase{"index.*", "index", false}, TMatchCase{"index.*", "Index.PHP", true},
        TMatchCase{"", "", true}, TMatchCase{"", "a", false},
        // '?' is one character, also a multi-byte one
        TMatchCase{"?", "", false}, TMatchCase{"?", "a", true}, TMatchCase{"?", "ab", false},
        TMatchCase{"?", "\xC3\xBC", true}, TMatchCase{"*?", "", false}, TMatchCase{"a?c", "a\\c", true},
        // ASCII letters ignore case, other letters do not
        TMatchCase{"*.PDF", "a.pdf", true}, TMatchCase{"\xC3\x9C*", "\xC3\xBC" "ber.htm", false},
        TMatchCase{"\xC3\x9C*", "\xC3\x9C" "ber.htm", true}, TMatchCase{"\xC3\xBC*", "\xC3\xBC" "BER", true},
        // sets and ranges
        TMatchCase{"[a-c]x", "bx", true}, TMatchCase{"[a-c]x", "Bx", true}, TMatchCase{"[a-c]x", "dx", false},
        TMatchCase{"[A-C]x", "bx", true}, TMatchCase{"[!a-c]x", "dx", true}, TMatchCase{"[!a-c]x", "Bx", false},
        TMatchCase{"[!a-c]x", "x", false}, TMatchCase{"[A-Z]", "[", false}, TMatchCase{"[0-9][0-9]", "42", true},
        TMatchCase{"[abc]", "ab", false}, TMatchCase{"[*?]", "?", true}, TMatchCase{"[*?]", "a", false},
        TMatchCase{"[\xC3\xA4\xC3\xB6]", "\xC3\xB6", true}, TMatchCase{"[\xC3\xA4\xC3\xB6]", "\xC3\x84", false},
        TMatchCase{"a]", "a]", true}, TMatchCase{"!a", "!a", true},
        // bytes that are not UTF-8 are characters of their own
        TMatchCase{"a?b", "a\xFF" "b", true}, TMatchCase{"a\xFE" "b", "a\xFF" "b", false},
        TMatchCase{"a\xFF" "b", "a\xFF" "b", true},
        // thirty '*' are still allowed
        TMatchCase{"******************************a", "xa", true}));

// The mask is a std::string so the table can hold generated runs of stars. The position is
// one-based: "[-a]" reports the '-' as 2.
struct TErrorCase {
    std::string mask;
    int position;
};

class MaskError : public ::testing::TestWithParam<TErrorCase> {};

// The expected error text is built in full, so any change of wording or position fails. FAIL() is
// reached only when construction does not throw. MatchesMask must throw the same Error type for a
// bad mask, whatever the text.
TEST_P(MaskError, RaisesWithMaskAndPosition) {
    const TErrorCase& c = GetParam();
    std::string expected = "'" + c.mask + "' ist eine ungültige Maske für (" + std::to_string(c.position) + ")";
    try {
        TMask mask(c.mask);
        FAIL() << "no error for '" << c.mask << "'";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), expected);
    }
    EXPECT_THROW(MatchesMask("x", c.mask), Error);
}

// In "a*b*" followed by 29 stars, the mask holds 31 stars in total, and the 31st is at character
// 33. So the limit counts every star in the mask, not just a run of adjacent stars.
INSTANTIATE_TEST_SUITE_P(Table, MaskError,
                         ::testing::Values(TErrorCase{"[abc", 5},   // set without "]": reported at the mask's end
                                           TErrorCase{"x[", 3},
                                           TErrorCase{"[a-", 4},
                                           TErrorCase{"[a-]", 5},  // "]" ends the range, the set stays open
                                           TErrorCase{"[-a]", 2},  // range without its first character
                                           TErrorCase{"[!-a]", 3},
                                           TErrorCase{"\xC3\xBC[", 3},  // positions count characters
                                           TErrorCase{std::string(31, '*'), 31},
                                           TErrorCase{"a*b*" + std::string(29, '*'), 33}));

// The copy is checked after the original has been moved from, so the copy must not depend on the
// moved-from object.
TEST(Mask, CopiesMatchAlike) {
    TMask original("*.htm*");
    TMask copy = original;
    TMask moved = std::move(original);
    EXPECT_TRUE(copy.Matches("a\\b.html"));
    EXPECT_TRUE(moved.Matches("b.htm"));
    EXPECT_FALSE(copy.Matches("b.txt"));
}

// The same mask with every character but '*' written as a one-character set, which the matcher
// takes character by character instead of byte by byte.
std::string CharacterWise(std::string_view mask) {
    std::string out;
    // For example, "a*b" becomes "[a]*[b]". Each byte is wrapped on its own, so this only keeps
    // the meaning of ASCII masks.
    for (char c : mask) out += c == '*' ? std::string("*") : std::string("[") + c + "]";
    return out;
}

// All masks use only '*' and ASCII, so CharacterWise leaves their meaning unchanged. Any
// difference in results therefore comes from the byte-wise fast path.
TEST(Mask, MasksOfStarsAndAsciiMatchAsCharacterByCharacter) {
    const char* masks[] = {"*.htm*", "*.sht*", "*_vti_*", "*Kopie von*", "robots.txt", "a*b*c", "*ab", "ab*ab",
                           "*a*", "", "*", "**b**", "AB*", "*.a*.a*", "*ab*ba*", "*aa*aa*"};
    // The pieces mix case variants, a backslash, a space, a two-byte sequence, a lone non-UTF-8
    // byte, a lead byte with no continuation, and a two-letter piece.
    const char* pieces[] = {"a", "b", "A", "B", ".", "\\", " ", "\xC3\xA4", "\xFF", "\xC3", "ab"};
    std::vector<std::string> texts = {""};
    // Each of the four rounds extends only the texts that existed at its start, because count is
    // fixed first. Texts already 6 bytes or longer are not extended. Duplicates such as "a"+"b"
    // and "ab" are kept.
    for (size_t round = 0; round < 4; ++round) {
        const size_t count = texts.size();
        for (size_t i = 0; i < count; ++i)
            for (const char* piece : pieces)
                if (texts[i].size() < 6) texts.push_back(texts[i] + piece);
    }
    for (const char* mask : masks) {
        // ASSERT stops at the first text where the two forms disagree and names the mask and the
        // text.
        const TMask bytewise(mask), characterwise(CharacterWise(mask));
        for (const std::string& text : texts)
            ASSERT_EQ(bytewise.Matches(text), characterwise.Matches(text)) << "mask '" << mask << "' text '" << text << "'";
    }
}

} // namespace
} // namespace veldrin
