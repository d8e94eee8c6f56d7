/*
 * Exercises the tag parser without any fonts: UTF-32 text goes in, and a flat list of characters
 * comes out, each with the colour, boldness and size that apply at its place. Recognised tags
 * vanish from the list, while anything else stays as literal text. The last two arguments of Parse
 * are the base boldness and whether tags are read at all.
 */
#include "platform/ui/TextMarkup.h"

#include <gtest/gtest.h>

using kw::Color;
using kw::TextMarkup;

namespace {
const Color BASE = Color::White();

// Joins the code points, which shows which tags were consumed. The indexes used in the tests count
// these characters, not those of the source string.
std::u32string Visible(const std::vector<TextMarkup::Char>& chars) {
    std::u32string s;
    for (const auto& c : chars)
        s.push_back(c.codepoint);
    return s;
}
} // namespace

TEST(TextMarkup, AppliesColorBoldAndSizeToTheirSpans) {
    auto chars = TextMarkup::Parse(U"a<color=#FF8000>b<b>c</b></color><size=12>d</size>e", BASE, false, true);
    ASSERT_EQ(Visible(chars), U"abcde");
    const Color orange = Color::FromRGB8(255, 128, 0);
    EXPECT_EQ(chars[0].color, BASE);
    EXPECT_EQ(chars[1].color, orange);
    EXPECT_FALSE(chars[1].bold);
    EXPECT_EQ(chars[2].color, orange);
    EXPECT_TRUE(chars[2].bold);
    EXPECT_EQ(chars[3].color, BASE);
    EXPECT_EQ(chars[3].size, 12);
    // Size 0 means that no size tag applies, so e returns to it after the closing tag.
    EXPECT_EQ(chars[4].size, 0);
    EXPECT_FALSE(chars[4].bold);
}

TEST(TextMarkup, NestedTagsRestoreTheOuterValue) {
    auto chars = TextMarkup::Parse(U"<color=#FF0000>r<color=#00FF00AA>g</color>r</color>"
                                   U"<size=30>L<size=10>s</size>L</size>",
                                   BASE, false, true);
    ASSERT_EQ(Visible(chars), U"rgrLsL");
    EXPECT_EQ(chars[0].color, Color::FromRGB8(255, 0, 0));
    // With eight digits the last pair is the alpha, here 0xAA.
    EXPECT_EQ(chars[1].color, Color::FromRGB8(0, 255, 0, 0xAA));
    EXPECT_EQ(chars[2].color, Color::FromRGB8(255, 0, 0));
    EXPECT_EQ(chars[3].size, 30);
    EXPECT_EQ(chars[4].size, 10);
    EXPECT_EQ(chars[5].size, 30);
}

TEST(TextMarkup, LeavesWhatIsNotAKnownTagAsText) {
    const char32_t* cases[] = {
        U"<i>x</i>",            // unknown tag
        U"x</b>",               // end tag with nothing open
        U"</color>x",           //
        U"<color=red>x",        // only #RRGGBB[AA]
        U"<color=#12345>x",     //
        U"<color=#GG0000>x",    //
        U"<size=0>x",           // out of range
        U"<size=abc>x",         //
        U"<size=9999>x",        //
        U"1 < 2 > 0",           // comparison, not a tag
        U"<b",                  // unterminated
        U"<color=#FF0000 x> y", // junk inside
    };
    for (const char32_t* text : cases) {
        auto chars = TextMarkup::Parse(text, BASE, false, true);
        // A rejected tag must stay in the text in full and also leave the attributes of its
        // neighbours alone.
        EXPECT_EQ(Visible(chars), std::u32string(text));
        for (const auto& c : chars) {
            EXPECT_EQ(c.color, BASE);
            EXPECT_FALSE(c.bold);
            EXPECT_EQ(c.size, 0);
        }
    }
}

TEST(TextMarkup, BaseBoldCannotBeClosedAndPlainModeKeepsTags) {
    // Base boldness is not an open tag, so the end tag has nothing to close.
    auto bold = TextMarkup::Parse(U"a</b>b", BASE, true, true);
    ASSERT_EQ(Visible(bold), U"a</b>b");
    for (const auto& c : bold)
        EXPECT_TRUE(c.bold);

    auto plain = TextMarkup::Parse(U"<b>x</b>", BASE, false, false);
    EXPECT_EQ(Visible(plain), U"<b>x</b>");
    for (const auto& c : plain)
        EXPECT_FALSE(c.bold);
}
