// Tween system costs: stepping many live tweens and sequences, and the create-run-release churn of short
// tweens once the pool is warm.
#include "platform/engine/tween/TweenManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// Endless yoyo Vector3 tweens with a liveness token each, as transform moves would be.
void TweenUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    kw::TweenManager tweens;
    std::vector<kw::Vector3> values(count);
    auto owner = std::make_shared<int>(0);
    for (int i = 0; i < count; ++i) {
        kw::Vector3* v = &values[i];
        tweens.To([v] { return *v; }, [v](kw::Vector3 x) { *v = x; }, {1, 2, 3}, 0.5f + 0.001f * i)
            .SetLoops(-1, kw::LoopType::Yoyo)
            .SetTarget(owner, owner.get());
    }
    for (auto _ : state) {
        tweens.Update(FRAME);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(TweenUpdate)->Arg(100)->Arg(1000)->Arg(10000);

// Each iteration: `count` tweens created, run to their end over three frames, released to the pool.
void TweenChurn(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    kw::TweenManager tweens;
    std::vector<float> values(count);
    int completed = 0;
    auto spawn = [&] {
        for (int i = 0; i < count; ++i) {
            float* v = &values[i];
            tweens.To([v] { return *v; }, [v](float x) { *v = x; }, 1, 2 * FRAME).OnComplete([&completed] {
                ++completed;
            });
        }
        for (int f = 0; f < 3; ++f)
            tweens.Update(FRAME);
    };
    spawn(); // warm the pool
    for (auto _ : state)
        spawn();
    if (tweens.Count() != 0) state.SkipWithError("tweens did not finish");
    state.SetItemsProcessed(state.iterations() * count);
    benchmark::DoNotOptimize(completed);
}
BENCHMARK(TweenChurn)->Arg(1000);

// Endless sequences of two tweens and a callback, with the timeline eased.
void SequenceUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    kw::TweenManager tweens;
    std::vector<float> values(2 * count);
    int calls = 0;
    for (int i = 0; i < count; ++i) {
        float* a = &values[2 * i];
        float* b = &values[2 * i + 1];
        tweens.CreateSequence()
            .Append(tweens.To([a] { return *a; }, [a](float x) { *a = x; }, 1, 0.3f))
            .Join(tweens.To([b] { return *b; }, [b](float x) { *b = x; }, 1, 0.2f))
            .AppendCallback([&calls] { ++calls; })
            .AppendInterval(0.1f)
            .SetEase(kw::Ease::InOutSine)
            .SetLoops(-1, kw::LoopType::Yoyo);
    }
    for (auto _ : state) {
        tweens.Update(FRAME);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(SequenceUpdate)->Arg(1000);

} // namespace
