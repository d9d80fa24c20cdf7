// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Dates.h"
#include "base/Text.h"
#include "base/UserInterface.h"

#include <gtest/gtest.h>

namespace veldrin {
namespace {

// A byte order mark decides first. Valid UTF-8 is kept as it is, and anything else is read as
// Windows-1252. The UTF-16 inputs pass their length of 6 explicitly because they hold NUL bytes.
TEST(Text, DecodesByByteOrderMarkThenUtf8ThenWindows1252) {
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF" "gr\xC3\xBC\xC3\x9F"), "grüß");
    EXPECT_EQ(DecodeText("gr\xC3\xBC\xC3\x9F"), "grüß");
    EXPECT_EQ(DecodeText("gr\xFC\xDF \x80"), "grüß €");
    EXPECT_EQ(DecodeText(std::string("\xFF\xFE" "a\0\xFC\0", 6)), "aü");
    EXPECT_EQ(DecodeText(std::string("\xFE\xFF\0a\0\xFC", 6)), "aü");
}

TEST(Text, EncodesForTheThreeTemplateKinds) {
    // Characters that Windows-1252 lacks become decimal numeric references, as the third character
    // becomes "&#321;".
    EXPECT_EQ(Utf8ToCp1252("ä € Ł"), "\xE4 \x80 &#321;");
    // Converting to Windows-1252 and back must return the original text, typographic dashes and
    // quotes included.
    EXPECT_EQ(Cp1252ToUtf8(Utf8ToCp1252("Märkte – „gut“")), "Märkte – „gut“");
    EXPECT_EQ(Utf8ToAsciiReferences("ä € x"), "&#228; &#8364; x");
}

TEST(Text, ChecksUtf8Strictly) {
    EXPECT_TRUE(IsWellFormedUtf8("plain"));
    EXPECT_TRUE(IsWellFormedUtf8("\xF0\x9F\x98\x80"));
    EXPECT_FALSE(IsWellFormedUtf8("\xC0\x80"));          // overlong
    EXPECT_FALSE(IsWellFormedUtf8("\xED\xA0\x80x\xE4"));  // stray Latin-1 byte at the end
    EXPECT_FALSE(IsWellFormedUtf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
    EXPECT_EQ(SanitizeUtf8("a\xFC" "b"), "a\xEF\xBF\xBD" "b");
    // Encoded surrogates pass the template's encoding rule, but decoded text never keeps them.
    EXPECT_TRUE(IsWellFormedUtf8("\xED\xA0\x80"));
    // Each of the three bytes of the encoded surrogate is replaced by its own replacement
    // sequence, while the sequence after "b" is kept.
    EXPECT_EQ(SanitizeUtf8("a\xED\xA0\x80" "b\xED\x9F\xBF"), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b\xED\x9F\xBF");
}

TEST(Text, SplitsEveryLineEndAndJoinsWithCrLf) {
    // CRLF, LF and CR each end one line, and a final line end adds no empty last line.
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
    // Every line, the last one included, ends with CRLF.
    EXPECT_EQ(JoinLinesCrlf({"a", ""}), "a\r\n\r\n");
}

TEST(Text, ComparesWithoutLetterCase) {
    EXPECT_TRUE(SameTextIgnoreCase("Index.HTML", "index.html"));
    // Case folding here covers non-ASCII letters as well, unlike the mask matcher.
    EXPECT_TRUE(SameTextIgnoreCase("ÜBER", "über"));
    EXPECT_FALSE(SameTextIgnoreCase("a", "ab"));
    EXPECT_TRUE(StartsWithIgnoreCase("Handbuch\\x", "handbuch\\"));
    EXPECT_FALSE(StartsWithIgnoreCase("Hand", "handbuch"));
    EXPECT_EQ(LowerUnicode("ÄBC.INI"), "äbc.ini");
    EXPECT_EQ(UpperCodePointAt("(ä)", 1), "(Ä)");
}

TEST(Dates, FormatsAndValidates) {
    // tm_year counts from 1900 and tm_mon from 0, so 116 and 1 give February 2016.
    std::tm tm{};
    tm.tm_year = 116;
    tm.tm_mon = 1;
    tm.tm_mday = 9;
    EXPECT_EQ(FormatDate(tm, "yyyy-mm-dd"), "2016-02-09");
    EXPECT_EQ(FormatDate(tm, "dd.mm.yyyy"), "09.02.2016");
    EXPECT_TRUE(IsValidDate(2016, 2, 29));
    EXPECT_FALSE(IsValidDate(2015, 2, 29));
    // 1900 is divisible by 100 but not by 400, so it has no 29 February. 2000 is divisible by 400,
    // so it does.
    EXPECT_FALSE(IsValidDate(1900, 2, 29));
    EXPECT_TRUE(IsValidDate(2000, 2, 29));
    EXPECT_FALSE(IsValidDate(0, 1, 1));
    EXPECT_FALSE(IsValidDate(2016, 13, 1));
}

TEST(RemoveHyperlinks, KeepsLinkTextsAndStopsAtAnUnterminatedTag) {
    struct TCase {
        std::string in, out;
    };
    // Only anchors with an href are removed, keeping their link text. An unterminated tag leaves
    // the whole text untouched, and a bare "<a>" stays.
    for (const auto& c : std::vector<TCase>{{"a <A HREF=x>b</A> c", "a b c"},
                                           {"<a href=\"1\">x</a> und <a href=\"2\">y</a>", "x und y"},
                                           {"kaputt <a href=\"x\" ohne Ende", "kaputt <a href=\"x\" ohne Ende"},
                                           {"<a>bleibt</a>", "<a>bleibt</a>"}}) {
        std::string text = c.in;
        RemoveHyperlinks(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

} // namespace
} // namespace veldrin
