// CPU side of a frame: how long batching and sprite building take, and how long piece meshes take to make.
#include "platform/render/FrameCompiler.h"
#include "platform/render/MeshFactory.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A machine full of pieces: n mesh items over four meshes and two materials each, a few transparent,
// plus a HUD of 60 overlay quads with fills.
kw::RenderFrame PiecesFrame(int n) {
    kw::RenderFrame f;
    f.width = 1080;
    f.height = 1920;
    kw::CameraView cam;
    cam.position = {0, 3, -8};
    cam.rotation = kw::Quaternion::Euler(20, 0, 0);
    for (int i = 0; i < n; ++i) {
        kw::Material m;
        m.lit = i % 8 != 0;
        m.transparent = i % 50 == 0;
        m.baseColor = {1, static_cast<float>(i % 7) / 7, 0.5f};
        float a = static_cast<float>(i) * 0.37f;
        cam.meshes.push_back(
            {kw::MeshHandle{static_cast<uint32_t>(1 + i % 4)}, m,
             kw::Matrix4x4::TRS({std::cos(a) * 2, static_cast<float>(i % 40) * 0.1f, std::sin(a) * 2},
                                kw::Quaternion::Euler(a * 30, a * 50, 0), kw::Vector3::One())});
    }
    f.cameras.push_back(cam);
    for (int i = 0; i < 60; ++i) {
        kw::OverlayQuad q;
        q.rect = {static_cast<float>(i % 10) * 100, static_cast<float>(i / 10) * 100, 90, 90};
        q.texture = kw::TextureHandle{static_cast<uint32_t>(1 + i % 3)};
        q.fill = i % 3 == 0 ? kw::OverlayQuad::Fill::Radial360 : kw::OverlayQuad::Fill::None;
        q.fillAmount = 0.7f;
        f.overlay.push_back(q);
    }
    return f;
}

void BM_CompileFrame(benchmark::State& state) {
    kw::RenderFrame frame = PiecesFrame(static_cast<int>(state.range(0)));
    kw::FrameCompiler compiler;
    kw::CompiledFrame out;
    auto lookup = [](kw::MeshHandle) -> std::optional<uint32_t> { return 1280; };
    for (auto _ : state) {
        compiler.Compile(frame, lookup, out);
        benchmark::DoNotOptimize(out.instances.data());
    }
    state.counters["draws"] = out.stats.drawCalls;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CompileFrame)->Arg(1000)->Arg(5000);

void BM_PopcornMesh(benchmark::State& state) {
    uint32_t seed = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(kw::MeshFactory::Popcorn(seed++).positions.data());
}
BENCHMARK(BM_PopcornMesh);

} // namespace
