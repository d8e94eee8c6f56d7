// The atlas keeps every entry's pixels where its texture coordinates say, through reuse and packing again.
#include "platform/render/TextureAtlas.h"
#include "platform/render/NullRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>

using namespace kw;

namespace {

struct Picture {
    int w, h;
    std::vector<uint8_t> rgba;
};

// A picture whose every pixel names its entry and its own position, so a shifted copy is caught.
Picture Make(int w, int h, uint8_t tag) {
    Picture p{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &p.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            px[0] = tag;
            px[1] = uint8_t(x);
            px[2] = uint8_t(y);
            px[3] = 255;
        }
    return p;
}

// Reads the entry back through its texture coordinates, the way a quad samples it, gutter included.
::testing::AssertionResult Holds(const TextureAtlas& atlas, int id, const Picture& p) {
    RenderRect uv = atlas.Uv(id);
    const int s = atlas.size();
    int x0 = int(std::lround(uv.x * float(s))), w = int(std::lround(uv.width * float(s)));
    int y0 = int(std::lround((1.0f - uv.YMax()) * float(s))), h = int(std::lround(uv.height * float(s)));
    if (w != p.w || h != p.h)
        return ::testing::AssertionFailure() << "entry " << id << " is " << w << " x " << h;
    const auto& px = atlas.Pixels();
    for (int y = -TextureAtlas::GUTTER; y < h + TextureAtlas::GUTTER; ++y)
        for (int x = -TextureAtlas::GUTTER; x < w + TextureAtlas::GUTTER; ++x) {
            int sx = std::clamp(x, 0, w - 1), sy = std::clamp(y, 0, h - 1);
            const uint8_t* got = &px[(size_t(y0 + y) * size_t(s) + size_t(x0 + x)) * 4];
            const uint8_t* want = &p.rgba[(size_t(sy) * size_t(w) + size_t(sx)) * 4];
            if (std::memcmp(got, want, 4) != 0)
                return ::testing::AssertionFailure() << "entry " << id << " differs at " << x << ", " << y;
        }
    return ::testing::AssertionSuccess();
}

TEST(TextureAtlas, EntriesKeepTheirPixelsThroughReuseUpdatesAndPackingAgain) {
    NullRenderer renderer;
    TextureAtlas atlas(renderer, 256);
    std::mt19937 rng(7);
    std::map<int, Picture> live;
    uint8_t tag = 1;
    uint64_t generation = atlas.Generation();
    // Adds and removes at random until the atlas has had to pack itself again several times.
    for (int round = 0; round < 2000 && atlas.Generation() < generation + 5; ++round) {
        if (!live.empty() && rng() % 3 == 0) {
            auto it = std::next(live.begin(), long(rng() % live.size()));
            atlas.Remove(it->first);
            live.erase(it);
            continue;
        }
        Picture p = Make(4 + int(rng() % 60), 4 + int(rng() % 40), tag++);
        int id = atlas.Add(p.w, p.h, p.rgba.data());
        if (id < 0) continue; // full even after packing: the caller draws it on its own
        ASSERT_EQ(live.count(id), 0u) << "id " << id << " handed out twice";
        live[id] = std::move(p);
        for (auto& [lid, lp] : live)
            ASSERT_TRUE(Holds(atlas, lid, lp));
    }
    EXPECT_GE(atlas.Generation(), generation + 1) << "never had to pack again";
    EXPECT_EQ(atlas.LiveEntries(), int(live.size()) + 1); // the white block is an entry too

    // An update of the same size stays in place; another size moves and still reads back.
    ASSERT_FALSE(live.empty());
    auto& [id, pic] = *live.begin();
    RenderRect before = atlas.Uv(id);
    Picture same = Make(pic.w, pic.h, 250);
    ASSERT_TRUE(atlas.Update(id, same.w, same.h, same.rgba.data()));
    EXPECT_EQ(atlas.Uv(id), before);
    EXPECT_TRUE(Holds(atlas, id, same));
    Picture bigger = Make(pic.w + 9, pic.h + 3, 251);
    if (atlas.Update(id, bigger.w, bigger.h, bigger.rgba.data()))
        EXPECT_TRUE(Holds(atlas, id, bigger));
    else
        EXPECT_FALSE(atlas.Contains(id));
}

TEST(TextureAtlas, RefusesWhatCannotFitAndOffersWhiteForSolidQuads) {
    NullRenderer renderer;
    TextureAtlas atlas(renderer, 64);
    Picture huge = Make(64, 10, 1);
    EXPECT_EQ(atlas.Add(huge.w, huge.h, huge.rgba.data()), -1); // no room for its gutter
    EXPECT_EQ(atlas.Add(0, 5, huge.rgba.data()), -1);
    EXPECT_EQ(atlas.Add(5, 5, nullptr), -1);
    // The white point lies on white pixels.
    RenderRect w = atlas.WhiteUv();
    int x = int(w.x * 64), y = int((1 - w.y) * 64);
    const uint8_t* px = &atlas.Pixels()[(size_t(y) * 64 + size_t(x)) * 4];
    EXPECT_EQ(px[0] + px[1] + px[2] + px[3], 4 * 255);
    // Filling it up refuses the next entry rather than overwriting one.
    std::vector<std::pair<int, Picture>> kept;
    for (uint8_t t = 2;; ++t) {
        Picture p = Make(14, 14, t);
        int id = atlas.Add(p.w, p.h, p.rgba.data());
        if (id < 0) break;
        kept.emplace_back(id, std::move(p));
        ASSERT_LT(t, 100);
    }
    EXPECT_FALSE(kept.empty());
    for (auto& [id, p] : kept)
        EXPECT_TRUE(Holds(atlas, id, p));
}

} // namespace

// A text shown, dropped and shown again, for hours: the place of a removed entry goes to the next one, so
// the atlas's list stays as long as what it holds at once, and the old id no longer reads anything.
TEST(TextureAtlas, ARemovedEntrysPlaceGoesToTheNextUnderANewId) {
    NullRenderer renderer;
    TextureAtlas atlas(renderer, 256);
    const int placeMask = (1 << TextureAtlas::ID_PLACE_BITS) - 1;
    const Picture kept = Make(10, 6, 1);
    const int keptId = atlas.Add(kept.w, kept.h, kept.rgba.data());
    Picture first = Make(20, 8, 2);
    int id = atlas.Add(first.w, first.h, first.rgba.data());
    ASSERT_GE(id, 0);
    const int place = id & placeMask;
    for (int round = 0; round < 2 * TextureAtlas::ID_GENERATIONS + 5; ++round) {
        const Picture next = Make(8 + round % 30, 4 + round % 9, uint8_t(3 + round % 200));
        atlas.Remove(id);
        const int again = atlas.Add(next.w, next.h, next.rgba.data());
        ASSERT_GE(again, 0);
        ASSERT_EQ(again & placeMask, place) << "round " << round;
        ASSERT_NE(again, id) << "round " << round;
        ASSERT_FALSE(atlas.Contains(id)) << "round " << round;
        ASSERT_TRUE(Holds(atlas, again, next)) << "round " << round;
        id = again;
    }
    EXPECT_EQ(atlas.LiveEntries(), 3); // the white block, the kept entry and the last one
    EXPECT_TRUE(Holds(atlas, keptId, kept));
}
