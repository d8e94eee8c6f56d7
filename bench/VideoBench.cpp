// What a playing clip costs the main thread per picture (the decoding runs on the player's own thread),
// against decoding the same pictures on the calling thread.
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/RawImage.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoPlayer.h"

#include <benchmark/benchmark.h>

using namespace kw;

namespace {

constexpr const char* CLIP = "Video/PopPile";

// One game frame per picture (24 fps): each Update takes a finished picture and uploads it. The loop asks
// for pictures faster than real time, so its wall time is the decoder's pace; its CPU time is what the
// main thread itself spends.
void BM_VideoPlayerMainThreadPerPicture(benchmark::State& state) {
    NullRenderer renderer;
    RenderSystem::Instance().SetRenderer(&renderer);
    GameObject* go = SceneManager::GetActiveScene()->CreateGameObject("Screen");
    go->AddComponent<UI::RawImage>();
    auto* player = go->AddComponent<VideoPlayer>();
    player->muted = true;
    player->playOnAwake = false;
    player->clip = CLIP;
    if (!player->Play()) {
        state.SkipWithError("the clip does not play");
        return;
    }
    Time::deltaTime = 1.0f / 24;
    for (auto _ : state)
        player->Update();
    state.SetItemsProcessed(state.iterations());
    SceneManager::UnloadAll();
    RenderSystem::Instance().SetRenderer(nullptr);
}
BENCHMARK(BM_VideoPlayerMainThreadPerPicture)->Unit(benchmark::kMicrosecond);

void BM_VideoDecodeOnTheCallingThread(benchmark::State& state) {
    std::string error;
    auto clip = VideoClip::Load(CLIP, error);
    auto decoder = clip ? VideoDecoder::Open(clip->file(), error) : nullptr;
    if (!decoder) {
        state.SkipWithError(error.c_str());
        return;
    }
    Image img;
    for (auto _ : state)
        if (!decoder->NextFrame(img, error)) decoder->Rewind(error);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VideoDecodeOnTheCallingThread)->Unit(benchmark::kMicrosecond);

} // namespace
