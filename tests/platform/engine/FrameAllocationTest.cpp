// The frame loop itself allocates nothing in steady play: passes, routines, frame callbacks and pooled
// objects going in and out of use. This binary counts the main thread's allocations to check it.
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include "tests/support/AllocationCount.h"

#include <gtest/gtest.h>

using namespace kw;

namespace {

class Busy : public Component {
  public:
    int calls = 0;
    void FixedUpdate() override { ++calls; }
    void Update() override { ++calls; }
    void LateUpdate() override { ++calls; }
};

// Takes a pooled piece out and puts the oldest back, as a spawner does, every frame.
class Pool : public Component {
  public:
    std::vector<GameObject*> pieces;
    size_t next = 0;
    void Update() override {
        pieces[next % pieces.size()]->SetActive(false);
        pieces[(next + pieces.size() / 2) % pieces.size()]->SetActive(true);
        ++next;
    }
};

Routine EveryFrame(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await NextFrame{};
    }
}
Routine EveryTenthOfASecond(int* ticks) {
    for (;;) {
        co_await WaitSeconds(0.1f);
        ++*ticks;
    }
}

TEST(FrameAllocations, SteadyFramesOfTheLoopAllocateNothing) {
    Engine::Get().Reset();
    Scene& scene = *SceneManager::GetActiveScene();
    Pool* pool = scene.CreateGameObject("pool")->AddComponent<Pool>();
    int ticks = 0, slowTicks = 0, callbacks = 0;
    for (int i = 0; i < 200; ++i) {
        GameObject* piece = scene.CreateGameObject("piece", pool->transform());
        piece->AddComponent<Busy>();
        scene.CreateGameObject("part", piece->transform())->AddComponent<Busy>();
        pool->pieces.push_back(piece);
        if (i % 2) piece->SetActive(false);
    }
    for (int i = 0; i < 20; ++i) {
        Busy* b = scene.CreateGameObject("clock")->AddComponent<Busy>();
        b->StartCoroutine(EveryFrame(&ticks));
        b->StartCoroutine(EveryTenthOfASecond(&slowTicks));
    }
    SceneManager::DontDestroyOnLoad(scene.CreateGameObject("kept"));
    for (FramePhase p : {FramePhase::Input, FramePhase::FixedStep, FramePhase::Tweens, FramePhase::Render,
                         FramePhase::EndOfFrame})
        Engine::Get().Loop().Add(p, [&](float) { ++callbacks; });

    for (int i = 0; i < 30; ++i)
        Engine::Get().RunFrame(1.0f / 60); // lists and buffers reach their size
    const int ticksBefore = ticks, callbacksBefore = callbacks;
    const unsigned long long before = kw::test::AllocationsOnThisThread();
    for (int i = 0; i < 300; ++i)
        Engine::Get().RunFrame(1.0f / 60);
    const unsigned long long made = kw::test::AllocationsOnThisThread() - before;

    EXPECT_EQ(made, 0u) << "allocations in 300 frames";
    EXPECT_EQ(ticks - ticksBefore, 20 * 300);
    EXPECT_GT(callbacks - callbacksBefore, 4 * 300);
    EXPECT_GT(slowTicks, 20 * 40);
    Engine::Get().Reset();
}

} // namespace
