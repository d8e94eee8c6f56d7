/*
 * Each test renders strings through a TextRasterizer and judges the result mostly from the pixels
 * read back. InkOf and InkedColumns reduce a bitmap to ink bounds and column spans, which are
 * compared with the layout's figures, the box or a second render. The font library is opened once
 * for the suite and shared, while the rasterizer is built anew for each test. Sized and Boxed make
 * the settings, and a test changes single fields from there. Tests that provoke error reports
 * raise the log level first and must put it back themselves, since the fixture does not.
 */
#include "platform/ui/TextRasterizer.h"
#include "platform/engine/Log.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/TextDecoder.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextMarkup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using kw::TextAlignH;
using kw::TextAlignV;
using kw::TextBitmap;
using kw::TextSettings;

namespace {

// Rows count downwards, so a larger top or bottom is lower in the picture. The bounds mean
// something only when Any() is true.
struct Ink {
    // With these defaults Width() and Height() are 0. An Ink that InkOf returns without ink has
    // left at the bitmap's width instead, so for a bitmap 50 wide Width() is -50: check Any() or
    // count before using it.
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive bounds of pixels with alpha > threshold
    int count = 0;
    bool Any() const { return count > 0; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

// Scans columns x0 up to but not including x1, and a negative x1 stands for the whole width. Rows
// run to b.height, so a test can look at the upper lines alone by lowering height in a copy. Width
// must stay as it is, since it is also the row stride of the pixels.
Ink InkOf(const TextBitmap& b, int x0 = 0, int x1 = -1) {
    if (x1 < 0) x1 = b.width;
    Ink ink;
    // Starting past the last column and row lets the first inked pixel win the min() below.
    ink.left = b.width;
    ink.top = b.height;
    for (int y = 0; y < b.height; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Alpha 96 is not ink and 97 is. Faint antialiased edges are left out, so the bounds
            // follow the solid strokes, and checks on positions allow a pixel or more of
            // tolerance.
            if (b.AlphaAt(x, y) <= 96) continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// Inked column spans, left to right: one per glyph for glyphs that do not touch.
std::vector<std::pair<int, int>> InkedColumns(const TextBitmap& b) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < b.width; ++x) {
        bool inked = false;
        // One inked pixel settles the column, so the loop stops there.
        for (int y = 0; y < b.height && !inked; ++y)
            inked = b.AlphaAt(x, y) > 96;
        if (!inked) continue;
        // A run grows only when the column just before was inked too: inked columns 3, 4, 5 and 9
        // give {3, 5} and {9, 9}. Both ends are inclusive, while InkOf takes an exclusive end, so
        // callers add 1 to second.
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

class TextRasterizerTest : public ::testing::Test {
  protected:
    // Opened once because all tests can share the same fonts. A failed ASSERT returns from this
    // function only, which is why SetUp looks at the pointer again.
    static void SetUpTestSuite() {
        std::string error;
        fonts = kw::FontLibrary::Open(kw::FontLibrary::SystemSources(), &error);
        ASSERT_TRUE(fonts) << error;
    }
    // Releases the fonts when the suite ends instead of during static destruction. The rasterizers
    // built on them are gone by then, as each belongs to its test's fixture object.
    static void TearDownTestSuite() { fonts.reset(); }
    void SetUp() override {
        ASSERT_TRUE(fonts);
        // A new rasterizer for each test keeps a switch such as SetDrawsPixels(false) from
        // carrying over to the next one.
        rasterizer = std::make_unique<kw::TextRasterizer>(*fonts);
    }

    // No box is set here, so the bitmap takes its size from the text.
    static TextSettings Sized(int size) {
        TextSettings s;
        s.fontSize = size;
        return s;
    }
    // A height of 0 leaves the height open: the bitmap grows with the lines and the text is not
    // clipped for being tall.
    static TextSettings Boxed(int size, int width, int height, TextAlignH h = TextAlignH::Left,
                              TextAlignV v = TextAlignV::Top) {
        TextSettings s = Sized(size);
        s.boxWidth = width;
        s.boxHeight = height;
        s.alignH = h;
        s.alignV = v;
        return s;
    }

    static inline std::unique_ptr<kw::FontLibrary> fonts;
    std::unique_ptr<kw::TextRasterizer> rasterizer;
};

} // namespace

TEST_F(TextRasterizerTest, HudStringsDrawEveryGlyph) {
    const char* hud[] = {
        "添加爆米花",     "1➜2.1",         "1.5aa",   "$12,345",           "每秒 3.2ab",
        "收入 +1.5aa/秒", "Lv.12 ➜ Lv.13", "升级 ×2", "<b>添加</b>爆米花", "<color=#FFD700>$</color>99"};
    for (const char* text : hud) {
        auto b = rasterizer->Render(text, Sized(32));
        EXPECT_EQ(b.missingGlyphs, 0) << text << ": " << b.diagnostics;
        EXPECT_EQ(b.invalidBytes, 0) << text;
        EXPECT_TRUE(b.diagnostics.empty()) << text << ": " << b.diagnostics;
        EXPECT_EQ(b.lineCount, 1) << text;
        EXPECT_EQ(b.fontSize, 32) << text;
        // Four bytes to a pixel and no padding between rows; the tests that index pixels directly
        // rely on this.
        ASSERT_EQ(b.pixels.size(), std::size_t(b.width) * b.height * 4) << text;
        Ink ink = InkOf(b);
        EXPECT_GT(ink.count, 20) << text;
        // The ink spans the string, not one glyph of it: glyphs were placed, not piled up.
        EXPECT_GT(ink.Width(), b.width * 3 / 4) << text;
        // Two font sizes leave room for a tall fallback face but not for a stray second line.
        EXPECT_LE(b.height, 32 * 2) << text;
    }
}

TEST_F(TextRasterizerTest, FallbackGlyphSitsBetweenItsNeighbours) {
    // "1➜2": the arrow comes from the fallback face; it must land between the digits, at text height.
    auto withArrow = rasterizer->Render("1➜2", Sized(40));
    auto digits = rasterizer->Render("12", Sized(40));
    // The arrow must bring an advance of its own, here more than 20 pixels at size 40.
    EXPECT_GT(withArrow.width, digits.width + 20);
    // The first quarter of the width is taken as the "1" and the middle half as the arrow. For a
    // bitmap 80 wide these are columns 0 to 19 and 20 to 59. A digit reaching into the middle
    // would raise mid.top and fail the check below.
    Ink one = InkOf(withArrow, 0, withArrow.width / 4);
    Ink mid = InkOf(withArrow, withArrow.width / 4, withArrow.width * 3 / 4);
    ASSERT_TRUE(one.Any());
    ASSERT_TRUE(mid.Any());
    EXPECT_GT(mid.top, one.top);       // an arrow is lower than a digit's top
    EXPECT_LT(mid.bottom, one.bottom); // and ends above the baseline
}

TEST_F(TextRasterizerTest, GlyphsOfEveryFaceAndSizeShareTheBaseline) {
    // Capitals sit on the baseline, whichever face or size draws them.
    const char* cases[] = {"E\u018E", "\u018EE", "H<size=20>H</size>",
                           "<size=16>E</size><size=60>\u018E</size>",
                           "<size=60>H</size><size=24>\u018E</size>"};
    for (const char* text : cases) {
        auto b = rasterizer->Render(text, Sized(40));
        ASSERT_EQ(b.missingGlyphs, 0) << text;
        auto runs = InkedColumns(b);
        // Exactly two runs are needed before each can be taken as one glyph. Letters that touched
        // would merge into a single run.
        ASSERT_EQ(runs.size(), 2u) << text;
        Ink left = InkOf(b, runs[0].first, runs[0].second + 1),
            right = InkOf(b, runs[1].first, runs[1].second + 1);
        // Ink bottoms are compared because these capitals have nothing below the baseline. One
        // pixel is left for rounding and antialiasing.
        EXPECT_NEAR(left.bottom, right.bottom, 1) << text;
    }
}

TEST_F(TextRasterizerTest, EachGlyphsInkLandsInItsMetricBox) {
    // J and j reach left of their pen, the arrow comes from the fallback face: all must land on the pen
    // positions the layout computed, not shifted by how SDL_ttf pads a glyph's own surface, and a leading
    // J is not cut off at the bitmap's left edge.
    const char* cases[] = {"x J j 7", "1 \u279C 2", "<size=20>J</size> J <size=60>j</size>"};
    const TextSettings s = Sized(40);
    for (const char* text : cases) {
        auto bitmap = rasterizer->Render(text, s);
        // Repeats decoding, parsing and layout outside the rasterizer to learn where the pens
        // should be. The same settings go to both, or the positions would not be comparable.
        auto chars =
            kw::TextMarkup::Parse(kw::TextDecoder::DecodeUtf8(text).text, s.color, s.bold, s.richText);
        auto layout = kw::TextLayout::Build(*fonts, chars, s.fontSize, s);
        layout.Align(0, 0, TextAlignH::Left, TextAlignV::Top);
        ASSERT_EQ(layout.Lines().size(), 1u);
        const int lineX = layout.Lines()[0].x;
        std::vector<kw::TextLayout::Glyph> drawn;
        // A space has a glyph in the layout but no ink. Without blanks the list pairs with the ink
        // runs index by index.
        for (const auto& g : layout.Glyphs())
            if (!g.blank) drawn.push_back(g);
        // The spaces in the test strings keep neighbouring glyphs apart, so each gets its own run.
        auto runs = InkedColumns(bitmap);
        ASSERT_EQ(runs.size(), drawn.size()) << text;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            // minX is the ink's offset from the pen and is negative for a glyph that reaches left.
            // With lineX 4, x 30 and minX -3 the ink should begin at column 31.
            EXPECT_NEAR(runs[i].first, lineX + drawn[i].x + drawn[i].minX, 1) << text << " glyph " << i;
            // maxX is an exclusive end and the run's second is inclusive, hence the + 1.
            EXPECT_NEAR(runs[i].second + 1, lineX + drawn[i].x + drawn[i].maxX, 1) << text << " glyph " << i;
        }
    }
}

TEST_F(TextRasterizerTest, KerningAppliesWithinAFace) {
    // The CJK face has no kerning table; with DejaVu Sans as primary, pairs like "To" tighten.
    auto system = kw::FontLibrary::SystemSources();
    // The two system faces swap places, so Latin letters now come from the face that has kerning
    // pairs.
    auto latin = kw::FontLibrary::Open({system.fallback, system.primary, {}});
    ASSERT_TRUE(latin);
    struct Case {
        const char* text;
        bool kerned;
    };
    const Case cases[] = {{"To", true}, {"AV", true}, {"T\u6DFB", false}, {"\u6DFBT", false}, {"T o", false}};
    for (const auto& c : cases) {
        const TextSettings s = Sized(40);
        auto chars = kw::TextMarkup::Parse(kw::TextDecoder::DecodeUtf8(c.text).text, s.color, false, false);
        auto layout = kw::TextLayout::Build(*latin, chars, s.fontSize, s);
        const auto& g = layout.Glyphs();
        ASSERT_GE(g.size(), 2u);
        // The distance from the end of the first advance to the second pen. With the first glyph
        // at 0, an advance of 24 and the second at 21, the gap is -3 and the pair counts as
        // kerned.
        const int gap = g[1].x - (g[0].x + g[0].advance);
        // Pairs that are not kerned must have a gap of exactly 0. In "T o" the second glyph is the
        // space, and in the mixed pairs the neighbours come from different faces, so no pair table
        // may apply.
        if (c.kerned)
            EXPECT_LT(gap, -1) << c.text;
        else
            EXPECT_EQ(gap, 0) << c.text;
    }
}

TEST_F(TextRasterizerTest, MissingGlyphIsCountedNamedAndBoxed) {
    // The missing glyphs are expected, so their reports are kept out of the test output. The level
    // belongs to the whole process and is put back right after the render.
    kw::Log::SetMinimumLevel(kw::LogLevel::Error);
    auto b = rasterizer->Render("a\u0378b\u0378\U0010FFFD", Sized(30));
    kw::Log::SetMinimumLevel(kw::LogLevel::Message);
    // Each occurrence counts: U+0378 twice and U+10FFFD once.
    EXPECT_EQ(b.missingGlyphs, 3);
    // These code points are well-formed UTF-8 that the fonts cannot draw, so the decoder has
    // nothing to report.
    EXPECT_EQ(b.invalidBytes, 0);
    EXPECT_NE(b.diagnostics.find("U+0378"), std::string::npos) << b.diagnostics;
    EXPECT_NE(b.diagnostics.find("U+10FFFD"), std::string::npos) << b.diagnostics;
    // The box has ink of its own: more than "ab" alone.
    EXPECT_GT(InkOf(b).count, InkOf(rasterizer->Render("ab", Sized(30))).count + 30);
}

TEST_F(TextRasterizerTest, InvalidUtf8IsReportedNotFatal) {
    kw::Log::SetMinimumLevel(kw::LogLevel::Error);
    // In turn: a byte that never occurs in UTF-8, a three-byte sequence cut after two, an overlong
    // encoding, and a stray continuation byte behind an embedded NUL. The last needs the explicit
    // length 3, as a plain C string would end at the NUL.
    const std::string cases[] = {"\xFF", "ab\xE6\xB7", "\xC0\xAF添加", std::string("a\0b", 3) + "\x80"};
    for (const auto& text : cases) {
        auto b = rasterizer->Render(text, Sized(24));
        EXPECT_GT(b.invalidBytes, 0);
        EXPECT_EQ(b.missingGlyphs, 0) << b.diagnostics; // U+FFFD has a glyph
        EXPECT_NE(b.diagnostics.find("invalid UTF-8"), std::string::npos) << b.diagnostics;
        EXPECT_TRUE(InkOf(b).Any());
    }
    auto b = rasterizer->Render("ok\xE6\xB7", Sized(24));
    // "ok" fills bytes 0 and 1, so the cut sequence is bytes 2 and 3. Both are counted, and the
    // report names the first of them.
    EXPECT_EQ(b.invalidBytes, 2);
    EXPECT_NE(b.diagnostics.find("byte 2 (0xE6)"), std::string::npos) << b.diagnostics;
    kw::Log::SetMinimumLevel(kw::LogLevel::Message);
}

TEST_F(TextRasterizerTest, EmptyAndBlankText) {
    auto empty = rasterizer->Render("", Sized(24));
    EXPECT_EQ(empty.lineCount, 0);
    EXPECT_EQ(empty.width * empty.height, 0);
    // A box keeps its full size even with no line to put in it.
    auto boxed = rasterizer->Render("", Boxed(24, 50, 20));
    EXPECT_EQ(boxed.width, 50);
    EXPECT_EQ(boxed.height, 20);
    EXPECT_FALSE(InkOf(boxed).Any());
    // Spaces alone still make one line with a height, unlike the empty string, which has no lines.
    auto blank = rasterizer->Render("   ", Boxed(24, 40, 0));
    EXPECT_EQ(blank.lineCount, 1);
    EXPECT_GT(blank.height, 0);
    EXPECT_FALSE(InkOf(blank).Any());
}

TEST_F(TextRasterizerTest, LineBreaksStackLinesAndSpacingSpreadsThem) {
    auto one = rasterizer->Render("添加", Sized(24));
    auto three = rasterizer->Render("添加\n\n爆米花", Sized(24));
    EXPECT_EQ(three.lineCount, 3);
    EXPECT_GT(three.height, one.height * 2);
    // The empty middle line keeps its height: the last line's ink is in the bottom third.
    EXPECT_GT(InkOf(three).bottom, three.height * 2 / 3);

    TextSettings wide = Sized(24);
    wide.lineSpacing = 2.0f;
    auto spread = rasterizer->Render("添加\n\n爆米花", wide);
    // Doubling the spacing must add more than the height of a whole line over these three.
    EXPECT_GT(spread.height, three.height + one.height);
}

TEST_F(TextRasterizerTest, WrapStaysInsideTheBoxWidth) {
    struct Case {
        const char* name;
        const char* text;
        int boxWidth;
        int minLines;
    };
    const Case cases[] = {
        {"words", "tap to drop popcorn into the machine", 160, 3},
        {"cjk without spaces", "添加爆米花添加爆米花添加爆米花", 100, 4},
        {"mixed", "每秒收入 12.5aa ➜ 升级爆米花机器", 120, 3},
        {"word longer than the box", "Supercalifragilistic", 60, 3},
    };
    for (const auto& c : cases) {
        // Without a box width the text stays on one line, which gives the line height to measure
        // by. For minLines 3 the wrapped bitmap must be taller than two such lines.
        auto single = rasterizer->Render(c.text, Sized(24));
        auto wrapped = rasterizer->Render(c.text, Boxed(24, c.boxWidth, 0));
        EXPECT_EQ(wrapped.width, c.boxWidth) << c.name;
        EXPECT_GE(wrapped.lineCount, c.minLines) << c.name;
        EXPECT_GT(wrapped.height, single.height * (c.minLines - 1)) << c.name;
        EXPECT_FALSE(wrapped.clipped) << c.name;
        EXPECT_EQ(wrapped.missingGlyphs, 0) << c.name;
        Ink ink = InkOf(wrapped);
        EXPECT_LT(ink.right, c.boxWidth - 1) << c.name; // ink never reaches past the box
    }

    TextSettings noWrap = Boxed(24, 100, 0);
    // With wrapping off the line runs past the 100 pixels, and clipped reports it instead of a
    // second line.
    noWrap.wrap = false;
    auto clipped = rasterizer->Render("添加爆米花添加爆米花", noWrap);
    EXPECT_EQ(clipped.lineCount, 1);
    EXPECT_TRUE(clipped.clipped);
}

TEST_F(TextRasterizerTest, WrapBreaksAtSpacesAndKeepsClosingPunctuation) {
    // "aaaa bbbb" in a box that fits one word: the break is at the space, each line holds a whole word.
    auto word = rasterizer->Render("aaaa", Sized(24));
    auto twoWords = rasterizer->Render("aaaa bbbb", Boxed(24, word.width + 4, 0));
    ASSERT_EQ(twoWords.lineCount, 2);
    const int lineHeight = twoWords.height / 2;
    TextBitmap firstLine = twoWords;
    // Lowering height in the copy limits InkOf to the upper line; the pixels stay as they are.
    firstLine.height = lineHeight;
    EXPECT_GE(InkOf(firstLine).Width(), word.width - 4);

    // A box for exactly four ideographs: the fifth character is a full stop, which may not start a line,
    // so the fourth ideograph moves down with it.
    auto four = rasterizer->Render("添加爆米", Sized(24));
    auto punct = rasterizer->Render("添加爆米。花", Boxed(24, four.width, 0));
    auto plain = rasterizer->Render("添加爆米花花", Boxed(24, four.width, 0));
    ASSERT_EQ(punct.lineCount, 2);
    ASSERT_EQ(plain.lineCount, 2);
    TextBitmap punctFirst = punct, plainFirst = plain;
    punctFirst.height = plainFirst.height = punct.height / 2;
    // The punctuated first line ends about one ideograph, some 24 pixels, earlier than the plain
    // one. Asking for 10 leaves room for the blank margins inside the glyphs.
    EXPECT_LT(InkOf(punctFirst).right, InkOf(plainFirst).right - 10);
}

TEST_F(TextRasterizerTest, HorizontalAlignmentMovesInkToItsEdge) {
    const int box = 300;
    auto left = rasterizer->Render("1➜2.1", Boxed(24, box, 0, TextAlignH::Left));
    auto center = rasterizer->Render("1➜2.1", Boxed(24, box, 0, TextAlignH::Center));
    auto right = rasterizer->Render("1➜2.1", Boxed(24, box, 0, TextAlignH::Right));
    for (const auto* b : {&left, &center, &right})
        EXPECT_EQ(b->width, box);
    Ink l = InkOf(left), c = InkOf(center), r = InkOf(right);
    // The few pixels allowed here and at the right edge are for the blank margin a glyph may carry
    // beside its ink.
    EXPECT_LE(l.left, 4);
    EXPECT_NEAR((c.left + c.right) / 2.0, box / 2.0, 4);
    EXPECT_GE(r.right, box - 6);
    EXPECT_EQ(l.Width(), r.Width()); // same glyphs, only moved
    EXPECT_EQ(l.Width(), c.Width());
    // Trailing spaces hang past the edge instead of pushing the ink in.
    auto spaced = rasterizer->Render("1➜2.1   ", Boxed(24, box, 0, TextAlignH::Right));
    EXPECT_EQ(InkOf(spaced).right, r.right);
}

TEST_F(TextRasterizerTest, AlignmentAppliesPerLine) {
    auto right = rasterizer->Render("添加爆米花\n1.5aa", Boxed(24, 200, 0, TextAlignH::Right));
    TextBitmap second = right;
    const int half = right.height / 2;
    // Cutting from the top means removing the rows themselves: half rows of width * 4 bytes go, so
    // row 0 of the copy is the old row half. At height 57, half is 28 and the second line keeps 29
    // rows.
    second.pixels.erase(second.pixels.begin(),
                        second.pixels.begin() + std::ptrdiff_t(half) * right.width * 4);
    second.height -= half;
    TextBitmap first = right;
    first.height = half;
    EXPECT_NEAR(InkOf(first).right, InkOf(second).right, 5);
    // The shorter line must start further right. If the block were moved as a whole, both lines
    // would begin at the same column.
    EXPECT_GT(InkOf(second).left, InkOf(first).left + 20);
}

TEST_F(TextRasterizerTest, VerticalAlignmentPlacesTheBlockInTheBox) {
    const int box = 120;
    auto top = rasterizer->Render("添加", Boxed(24, 100, box, TextAlignH::Left, TextAlignV::Top));
    auto mid = rasterizer->Render("添加", Boxed(24, 100, box, TextAlignH::Left, TextAlignV::Middle));
    auto bottom = rasterizer->Render("添加", Boxed(24, 100, box, TextAlignH::Left, TextAlignV::Bottom));
    for (const auto* b : {&top, &mid, &bottom})
        EXPECT_EQ(b->height, box);
    Ink t = InkOf(top), m = InkOf(mid), b = InkOf(bottom);
    EXPECT_LE(t.top, 8);
    // The ink's middle is compared with row 60 of 120. The tolerance is there because ink does not
    // fill the line height evenly above and below.
    EXPECT_NEAR((m.top + m.bottom) / 2.0, box / 2.0, 6);
    EXPECT_GE(b.bottom, box - 10);
    EXPECT_EQ(t.Height(), b.Height());
}

TEST_F(TextRasterizerTest, BestFitPicksTheLargestSizeThatFits) {
    struct Case {
        const char* text;
        int width, height;
        bool wrap;
    };
    const Case cases[] = {
        {"收入 +1.5aa/秒", 150, 60, false},
        {"tap to drop popcorn into the machine", 200, 80, true},
        {"添加爆米花添加爆米花", 90, 90, true},
    };
    for (const auto& c : cases) {
        // Best fit chooses between minSize and maxSize, so the 24 given here does not decide the
        // result.
        TextSettings s = Boxed(24, c.width, c.height);
        s.wrap = c.wrap;
        s.bestFit = true;
        s.minSize = 6;
        s.maxSize = 80;
        auto fit = rasterizer->Render(c.text, s);
        EXPECT_FALSE(fit.clipped) << c.text << " at " << fit.fontSize;
        // A size strictly between the limits shows that the box decided it and not the range.
        EXPECT_GT(fit.fontSize, s.minSize) << c.text;
        EXPECT_LT(fit.fontSize, s.maxSize) << c.text;
        Ink ink = InkOf(fit);
        EXPECT_LT(ink.right, c.width) << c.text;
        EXPECT_LT(ink.bottom, c.height) << c.text;
        // One size larger would not fit.
        TextSettings larger = s;
        // The copy keeps the box and the wrap setting and fixes the size one step up, so clipped
        // answers for the same conditions.
        larger.bestFit = false;
        larger.fontSize = fit.fontSize + 1;
        EXPECT_TRUE(rasterizer->Render(c.text, larger).clipped) << c.text << " at " << larger.fontSize;
    }
}

TEST_F(TextRasterizerTest, BestFitStaysWithinItsSizeRange) {
    TextSettings s = Boxed(24, 400, 200);
    s.bestFit = true;
    s.minSize = 8;
    s.maxSize = 30;
    EXPECT_EQ(rasterizer->Render("1.5aa", s).fontSize, 30); // room for more, capped at maxSize

    // Ten ideographs at the smallest size, 8, go about two to a line in 20 pixels and need some
    // five lines, far more than 10 pixels of height. The size stops at minSize, the text is
    // clipped and the bitmap keeps the box's size.
    s.boxWidth = 20;
    s.boxHeight = 10;
    auto tooSmall = rasterizer->Render("添加爆米花添加爆米花", s);
    EXPECT_EQ(tooSmall.fontSize, 8);
    EXPECT_TRUE(tooSmall.clipped);
    EXPECT_EQ(tooSmall.width, 20);
    EXPECT_EQ(tooSmall.height, 10);
}

TEST_F(TextRasterizerTest, RichTextColoursBoldensAndResizes) {
    TextSettings s = Sized(40);
    s.color = kw::Color::White();
    auto colored = rasterizer->Render("<color=#FF0000>添加</color>添加", s);
    ASSERT_EQ(colored.missingGlyphs, 0);
    int redOnLeft = 0, whiteOnRight = 0, other = 0;
    for (int y = 0; y < colored.height; ++y) {
        for (int x = 0; x < colored.width; ++x) {
            const std::uint8_t* p = &colored.pixels[(std::size_t(y) * colored.width + x) * 4];
            // Only nearly opaque pixels are judged, which leaves out the antialiased edges.
            if (p[3] < 200) continue;
            const bool red = p[0] > 240 && p[1] < 16 && p[2] < 16;
            const bool white = p[0] > 240 && p[1] > 240 && p[2] > 240;
            // The same two characters stand on both sides, so the colour must change at the
            // middle. The right colour in the wrong half falls through to other, which has to stay
            // 0.
            if (red && x < colored.width / 2)
                ++redOnLeft;
            else if (white && x >= colored.width / 2)
                ++whiteOnRight;
            else
                ++other;
        }
    }
    EXPECT_GT(redOnLeft, 50);
    EXPECT_GT(whiteOnRight, 50);
    EXPECT_EQ(other, 0);

    auto regular = rasterizer->Render("Bold 添加", s);
    auto bold = rasterizer->Render("<b>Bold 添加</b>", s);
    auto boldSetting = rasterizer->Render("Bold 添加", [&] {
        auto b = s;
        b.bold = true;
        return b;
    }());
    // Bold strokes must cover at least a tenth more pixels than regular ones.
    EXPECT_GT(InkOf(bold).count, InkOf(regular).count * 11 / 10);
    // The tag and the setting must lead to the same drawing, byte for byte.
    EXPECT_EQ(bold.pixels, boldSetting.pixels);

    auto small = rasterizer->Render("<size=20>添加</size>", s);
    auto big = rasterizer->Render("添加", s);
    // Size 20 is half of 40, so twice the small height should meet the big one within 4 pixels.
    EXPECT_NEAR(InkOf(small).Height() * 2, InkOf(big).Height(), 4);

    TextSettings plain = s;
    plain.richText = false;
    // With rich text off the tags are drawn as letters: eight characters against the single x.
    EXPECT_GT(rasterizer->Render("<b>x</b>", plain).width, rasterizer->Render("<b>x</b>", s).width * 3);
}

TEST_F(TextRasterizerTest, StraightAlphaKeepsTheTextColourOnEveryPixel) {
    TextSettings s = Sized(30);
    s.color = kw::Color::FromRGB8(10, 200, 90);
    auto b = rasterizer->Render("添加 1.5aa", s);
    int partial = 0;
    for (std::size_t i = 0; i < b.pixels.size(); i += 4) {
        // Antialiased edge pixels keep the full colour, only alpha varies; transparent ones too.
        ASSERT_EQ(b.pixels[i], 10);
        // Transparent pixels are checked as well because texture filtering blends neighbours, and
        // another colour hidden under alpha 0 would show as a fringe around the letters.
        ASSERT_EQ(b.pixels[i + 1], 200);
        ASSERT_EQ(b.pixels[i + 2], 90);
        partial += b.pixels[i + 3] > 0 && b.pixels[i + 3] < 255;
    }
    // Makes sure there were edge pixels at all; otherwise the colour check would have covered only
    // solid and empty ones.
    EXPECT_GT(partial, 20);
}

TEST_F(TextRasterizerTest, OutOfRangeSettingsAreClampedNotFatal) {
    // Each setting here is below its sensible range. The size must come back as the minimum, and
    // the two lines must still have a height.
    TextSettings s = Sized(-5);
    s.lineSpacing = -1.0f;
    s.boxWidth = -10;
    auto tiny = rasterizer->Render("添加\n1", s);
    EXPECT_EQ(tiny.fontSize, kw::FontLibrary::MIN_PIXEL_SIZE);
    EXPECT_GT(tiny.height, 0);
    auto huge = rasterizer->Render("1", Sized(100000));
    EXPECT_EQ(huge.fontSize, kw::FontLibrary::MAX_PIXEL_SIZE);
    EXPECT_TRUE(InkOf(huge).Any());
    // There is no box, so nothing wraps and the line is far wider than a bitmap may be. The width
    // stops at the limit and clipped reports the loss.
    std::string longText(3000, 'W');
    auto capped = rasterizer->Render(longText, Sized(40));
    EXPECT_EQ(capped.width, kw::TextRasterizer::MAX_BITMAP_SIDE);
    EXPECT_TRUE(capped.clipped);
}

// Laid out without pixels, a text has every figure a drawn one has (size, lines, fitted size, clipping,
// missing glyphs and their account) and no pixel storage; drawing comes back when asked again.
TEST_F(TextRasterizerTest, LayoutWithoutPixelsGivesTheDrawnTextsFigures) {
    kw::TextSettings fitted = Boxed(60, 200, 80);
    fitted.bestFit = true;
    fitted.minSize = 10;
    fitted.maxSize = 60;
    // The rows cover an unboxed line, wrapping, a box too low for its text, best fit and a missing
    // glyph, so the compared figures are not all at their defaults.
    const struct {
        const char* text;
        kw::TextSettings settings;
    } rows[] = {
        {"添加爆米花 1.2K", Sized(40)},
        {"a line that wraps in a narrow box", Boxed(30, 120, 400)},
        {"一行太长的文字放不进小盒子里", Boxed(30, 80, 30)},
        {"best fit", fitted},
        {"a\u0378b", Sized(30)},
    };
    kw::Log::SetMinimumLevel(kw::LogLevel::Exception); // the missing glyph's report
    for (const auto& row : rows) {
        // Both renders use one rasterizer, so the switch is set before each. The row before left
        // it off.
        rasterizer->SetDrawsPixels(true);
        const TextBitmap drawn = rasterizer->Render(row.text, row.settings);
        rasterizer->SetDrawsPixels(false);
        const TextBitmap laidOut = rasterizer->Render(row.text, row.settings);
        EXPECT_EQ(laidOut.width, drawn.width) << row.text;
        EXPECT_EQ(laidOut.height, drawn.height) << row.text;
        EXPECT_EQ(laidOut.lineCount, drawn.lineCount) << row.text;
        EXPECT_EQ(laidOut.fontSize, drawn.fontSize) << row.text;
        EXPECT_EQ(laidOut.clipped, drawn.clipped) << row.text;
        EXPECT_EQ(laidOut.missingGlyphs, drawn.missingGlyphs) << row.text;
        EXPECT_EQ(laidOut.diagnostics, drawn.diagnostics) << row.text;
        EXPECT_TRUE(laidOut.pixels.empty()) << row.text;
        EXPECT_FALSE(drawn.pixels.empty()) << row.text;
    }
    kw::Log::SetMinimumLevel(kw::LogLevel::Message);
    // Turned on again to show that layout-only renders leave nothing behind that stops drawing.
    rasterizer->SetDrawsPixels(true);
    EXPECT_GT(InkOf(rasterizer->Render("ab", Sized(30))).count, 0);
}
