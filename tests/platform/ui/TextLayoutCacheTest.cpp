/*
 * Checks a cache of rendered text bitmaps keyed by text and settings, taking the rasterizer's
 * render counter and the cache's hit, miss and eviction counters as evidence. The fonts are opened
 * once for the suite, while each test builds its own rasterizer and cache. Get returns a shared
 * handle, so comparing two results asks whether they are the same bitmap object, not whether they
 * look alike. Entries age through NextFrame, which the reuse tests call by hand before they ask
 * for a new text.
 */
#include "platform/ui/TextLayoutCache.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/TextRasterizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using kw::TextLayoutCache;
using kw::TextSettings;

namespace {

class TextLayoutCacheTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        fonts = kw::FontLibrary::Open(kw::FontLibrary::SystemSources(), &error);
        ASSERT_TRUE(fonts) << error;
    }
    static void TearDownTestSuite() { fonts.reset(); }
    void SetUp() override {
        // A failed ASSERT merely returns from SetUpTestSuite, so the library is checked again here
        // before it is dereferenced below.
        ASSERT_TRUE(fonts);
        rasterizer = std::make_unique<kw::TextRasterizer>(*fonts);
    }

    static inline std::unique_ptr<kw::FontLibrary> fonts;
    // Refers to the shared fonts and must go before they do. A new one per test lets RenderCount()
    // start from zero.
    std::unique_ptr<kw::TextRasterizer> rasterizer;
};

} // namespace

TEST_F(TextLayoutCacheTest, UnchangedTextIsNotLaidOutAgain) {
    TextLayoutCache cache(*rasterizer);
    TextSettings s;
    s.boxWidth = 200;
    auto first = cache.Get("收入 1➜2.1", s);
    ASSERT_EQ(rasterizer->RenderCount(), 1u);
    for (int frame = 0; frame < 10; ++frame) {
        // The HUD builds its string anew each frame; equal content is enough.
        std::string text = std::string("收入 1➜") + "2.1";
        EXPECT_EQ(cache.Get(text, s), first);
    }
    EXPECT_EQ(rasterizer->RenderCount(), 1u);
    EXPECT_EQ(cache.Hits(), 10u);
    EXPECT_EQ(cache.Misses(), 1u);
    // Rendering directly raises RenderCount() too, so this has to come after the counter checks.
    EXPECT_EQ(first->pixels, rasterizer->Render("收入 1➜2.1", s).pixels);
}

TEST_F(TextLayoutCacheTest, AnyChangeInTextOrSettingsIsANewEntry) {
    TextLayoutCache cache(*rasterizer);
    const TextSettings base;
    auto original = cache.Get("1.5aa", base);
    // Each variant changes one field, so a field left out of the key would show up as a hit on the
    // original. The values have to differ from the defaults, or the variant would equal base.
    // Holding original keeps its address from being given to a later bitmap.
    std::vector<TextSettings> variants(9, base);
    variants[0].fontSize = 25;
    variants[1].bold = true;
    variants[2].color = kw::Color::FromRGB8(255, 0, 0);
    variants[3].boxWidth = 100;
    variants[4].boxHeight = 100;
    variants[5].alignH = kw::TextAlignH::Right;
    variants[6].lineSpacing = 1.5f;
    variants[7].bestFit = true;
    variants[8].richText = false;
    for (const auto& v : variants)
        EXPECT_NE(cache.Get("1.5aa", v), original);
    EXPECT_NE(cache.Get("1.5ab", base), original);
    EXPECT_EQ(cache.Misses(), 1u + variants.size() + 1u);
    EXPECT_EQ(cache.Get("1.5aa", base), original);
    EXPECT_EQ(cache.Hits(), 1u);
}

TEST_F(TextLayoutCacheTest, EvictsTheLeastRecentlyUsedBeyondItsCapacity) {
    TextLayoutCache cache(*rasterizer, 3);
    TextSettings s;
    auto a = cache.Get("a", s);
    cache.Get("b", s);
    cache.Get("c", s);
    EXPECT_EQ(cache.Get("a", s), a); // a is now the most recent; b the least
    cache.Get("d", s);
    EXPECT_EQ(cache.Size(), 3u);
    EXPECT_EQ(cache.Evictions(), 1u);

    const auto renders = rasterizer->RenderCount();
    EXPECT_EQ(cache.Get("a", s), a);
    cache.Get("c", s);
    cache.Get("d", s);
    EXPECT_EQ(rasterizer->RenderCount(), renders); // a, c and d survived
    // Asked for last on purpose: this miss pushes out another entry, which would spoil the checks
    // on a, c and d.
    cache.Get("b", s);
    EXPECT_EQ(rasterizer->RenderCount(), renders + 1); // b did not
}

TEST_F(TextLayoutCacheTest, LongRunsOfChangingTextStayWithinBounds) {
    TextLayoutCache cache(*rasterizer, 64);
    TextSettings s;
    s.fontSize = 20;
    std::size_t peakBytes = 0;
    for (int i = 0; i < 1000; ++i) {
        auto bitmap = cache.Get("收入 " + std::to_string(i) + "aa", s);
        ASSERT_GT(bitmap->width, 0);
        peakBytes = std::max(peakBytes, cache.Bytes());
        ASSERT_LE(cache.Size(), 64u);
    }
    EXPECT_EQ(cache.Size(), 64u);
    // Each of the 1000 texts is new, so each is a miss; 64 stay and 936 are evicted. No frame
    // passes here, so no entry ages.
    EXPECT_EQ(cache.Evictions(), 1000u - 64u);
    EXPECT_LE(peakBytes, cache.Bytes() * 2); // flat: the peak is not far above the steady state

    // A byte budget evicts as well, but keeps the newest entry even when it alone is over.
    TextLayoutCache small(*rasterizer, 512, 1);
    auto x = small.Get("x", s);
    auto y = small.Get("y", s);
    EXPECT_EQ(small.Size(), 1u);
    EXPECT_EQ(small.Get("y", s), y);
    EXPECT_EQ(x->lineCount, 1); // an evicted bitmap stays valid for whoever holds it
}

TEST_F(TextLayoutCacheTest, ClearDropsEverything) {
    TextLayoutCache cache(*rasterizer);
    auto a = cache.Get("a", {});
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_EQ(cache.Bytes(), 0u);
    // The old handle is still held, so a new bitmap cannot sit at its address and pass for it.
    EXPECT_NE(cache.Get("a", {}), a);
}

namespace {
void ExpectSameBitmap(const kw::TextBitmap& got, const kw::TextBitmap& fresh) {
    EXPECT_EQ(got.width, fresh.width);
    EXPECT_EQ(got.height, fresh.height);
    EXPECT_EQ(got.lineCount, fresh.lineCount);
    EXPECT_EQ(got.fontSize, fresh.fontSize);
    EXPECT_EQ(got.clipped, fresh.clipped);
    EXPECT_EQ(got.missingGlyphs, fresh.missingGlyphs);
    EXPECT_EQ(got.invalidBytes, fresh.invalidBytes);
    EXPECT_EQ(got.diagnostics, fresh.diagnostics);
    EXPECT_TRUE(got.pixels == fresh.pixels) << "pixels differ";
}
} // namespace

TEST_F(TextLayoutCacheTest, AStaleEntryTakesANewTextAndDrawsItAsAFreshRenderWould) {
    // What the old text leaves behind (a larger box, diagnostics, several lines, a fitted size) must not
    // show in the new one.
    struct Case {
        const char* name;
        std::string oldText, newText;
        TextSettings oldSettings, newSettings;
    };
    TextSettings big, small, fit, wrapped;
    big.boxWidth = 300;
    big.boxHeight = 120;
    small.boxWidth = 90;
    small.boxHeight = 40;
    fit = small;
    fit.bestFit = true;
    fit.minSize = 8;
    fit.maxSize = 60;
    wrapped.boxWidth = 120;
    const std::vector<Case> cases = {
        {"to a smaller box", "收入 1234567", "12", big, small},
        {"to a larger box", "1", "升级 99999", small, big},
        {"diagnostics go", "bad \xFF byte \U0010FFFD", "good", big, big},
        {"diagnostics come", "good", "bad \xC3 byte", big, big},
        {"best fit from several lines", "a long line that wraps around", "x", wrapped, fit},
        {"unboxed, shorter", "<color=#FF0000>wide red text</color>", "ok", TextSettings{}, TextSettings{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextLayoutCache cache(*rasterizer);
        // Keeps the bare address and lets the handle go at once, since a held bitmap may not be
        // reused. The pointer is compared later, not dereferenced.
        const kw::TextBitmap* old = cache.Get(c.oldText, c.oldSettings).get();
        for (std::uint64_t f = 0; f < TextLayoutCache::REUSE_AFTER_FRAMES; ++f)
            cache.NextFrame();
        auto got = cache.Get(c.newText, c.newSettings);
        EXPECT_EQ(got.get(), old) << "the stale entry's bitmap was reused";
        EXPECT_EQ(cache.Size(), 1u);
        TextLayoutCache fresh(*rasterizer);
        fresh.Get(c.newText, c.newSettings);
        EXPECT_EQ(cache.Bytes(), fresh.Bytes()) << "the old entry's bytes are no longer counted";
        ExpectSameBitmap(*got, rasterizer->Render(c.newText, c.newSettings));
        // The old text is gone from the index; asking again renders it anew.
        const auto renders = rasterizer->RenderCount();
        // One render comes from the cache miss and one from the direct call, hence the two extra
        // below. The temporary handle lives until the full expression ends, so the reference stays
        // valid during the comparison.
        ExpectSameBitmap(*cache.Get(c.oldText, c.oldSettings), rasterizer->Render(c.oldText, c.oldSettings));
        EXPECT_EQ(rasterizer->RenderCount(), renders + 2);
    }
}

TEST_F(TextLayoutCacheTest, OnlyEntriesNobodyHoldsAndNobodyAskedForLatelyAreReused) {
    TextLayoutCache cache(*rasterizer);
    TextSettings s;
    s.boxWidth = 200;
    s.boxHeight = 50;
    auto held = cache.Get("held 1", s);
    const std::vector<std::uint8_t> heldPixels = held->pixels;
    const kw::TextBitmap* loose = cache.Get("loose 2", s).get();
    const kw::TextBitmap* recent = nullptr;
    for (std::uint64_t f = 0; f < TextLayoutCache::REUSE_AFTER_FRAMES; ++f) {
        cache.NextFrame();
        // Asked for after the first NextFrame, so when the loop ends this entry is one frame
        // younger than the other two, which have reached the limit.
        if (f == 0) recent = cache.Get("recent 3", s).get();
    }
    // "held 1" is the oldest but its owner still draws from it; "loose 2" is next in line.
    auto first = cache.Get("new 4", s);
    EXPECT_EQ(first.get(), loose);
    EXPECT_EQ(held->pixels, heldPixels);
    EXPECT_EQ(cache.Get("held 1", s), held);
    // Nothing else is stale: "recent 3" was asked for one frame short of the limit.
    auto second = cache.Get("new 5", s);
    EXPECT_NE(second.get(), recent);
    EXPECT_NE(second.get(), held.get());
    EXPECT_EQ(cache.Size(), 4u);
    // Reuse counts as an eviction: five texts were asked for, "new 4" took over the place of
    // "loose 2", and four entries remain.
    EXPECT_EQ(cache.Evictions(), 1u);
}
