// Cost of a HUD text that did not change (cache hit) against laying it out and drawing it again.
#include "platform/ui/FontLibrary.h"
#include "platform/ui/TextLayoutCache.h"
#include "platform/ui/TextRasterizer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

kw::FontLibrary& Fonts() {
    static std::unique_ptr<kw::FontLibrary> fonts = kw::FontLibrary::Open(kw::FontLibrary::SystemSources());
    return *fonts;
}

kw::TextSettings HudSettings() {
    kw::TextSettings s;
    s.fontSize = 36;
    s.boxWidth = 320;
    s.boxHeight = 48;
    s.alignH = kw::TextAlignH::Center;
    s.alignV = kw::TextAlignV::Middle;
    return s;
}

const char* const HUD_TEXT = "收入 <color=#FFD700>1.5aa</color> ➜ 2.1ab/秒";

void BM_TextFreshLayout(benchmark::State& state) {
    kw::TextRasterizer rasterizer(Fonts());
    kw::TextSettings s = HudSettings();
    s.bestFit = state.range(0) != 0;
    s.minSize = 12;
    s.maxSize = 48;
    for (auto _ : state)
        benchmark::DoNotOptimize(rasterizer.Render(HUD_TEXT, s));
}
BENCHMARK(BM_TextFreshLayout)->Arg(0)->Arg(1)->ArgName("bestFit");

void BM_TextCacheHit(benchmark::State& state) {
    kw::TextRasterizer rasterizer(Fonts());
    kw::TextLayoutCache cache(rasterizer);
    const kw::TextSettings s = HudSettings();
    cache.Get(HUD_TEXT, s);
    // The HUD formats its string anew every frame.
    std::string text = HUD_TEXT;
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.Get(text, s));
    state.counters["renders"] = double(rasterizer.RenderCount());
}
BENCHMARK(BM_TextCacheHit);

// A counter that changes every frame: every lookup misses and the oldest entry goes.
void BM_TextCacheChurn(benchmark::State& state) {
    kw::TextRasterizer rasterizer(Fonts());
    kw::TextLayoutCache cache(rasterizer, 64);
    const kw::TextSettings s = HudSettings();
    long frame = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.Get("收入 " + std::to_string(frame++) + "aa", s));
    state.counters["bytes"] = double(cache.Bytes());
}
BENCHMARK(BM_TextCacheChurn);

} // namespace
