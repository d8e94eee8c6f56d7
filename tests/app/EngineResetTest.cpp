// One call puts the whole engine back to a fresh start: what the runner's teardown and every fixture rely on.
#include "platform/audio/Audio.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace {

// Gives the subsystems something to hold, confirms that it arrived, then resets and looks for the
// defaults. Without the ASSERT lines in the middle, a subsystem that never took its object would
// pass as well reset.
TEST(EngineReset, EverySubsystemOfARunIsBackToItsStart) {
    kw::Engine& engine = kw::Engine::Get();
    // The engine is shared by the whole test program, so whatever an earlier test left must go
    // first.
    engine.Reset();
    // This reference is used again after the second Reset, so the test also relies on the scene
    // being emptied in place, not replaced.
    kw::Scene& scene = *kw::SceneManager::GetActiveScene();
    scene.CreateGameObject("Main Camera")->AddComponent<kw::Camera>();
    kw::GameObject* ball = scene.CreateGameObject("ball");
    ball->AddComponent<kw::SphereCollider>();
    // Ten seconds long, so the tween is still running after the single 0.02 s frame below.
    kw::Tweens::DOMove(ball->transform(), {1, 0, 0}, 10.0f);
    kw::Camera::SetScreenSize(300, 200);
    kw::GameObject* hud = scene.CreateGameObject("Canvas");
    hud->AddComponent<kw::RectTransform>();
    hud->AddComponent<kw::Canvas>();
    kw::Canvas::SetScreenSize(300, 200);
    kw::InputState touched;
    touched.BeginFrame(0);
    touched.TouchDown(0, {10, 10});
    touched.EndFrame();
    // Input and Audio are handed the addresses of locals; the Reset below must let go of both
    // before the test returns.
    kw::Input::SetCurrent(&touched);
    kw::NullAudioBackend sound;
    kw::Audio::SetBackend(&sound);
    engine.RunFrame(0.02f);
    ASSERT_EQ(kw::PhysicsSystem::Instance().BodyCount(), 1u);
    ASSERT_EQ(kw::Tweens::Manager().Count(), 1);
    ASSERT_EQ(kw::Input::TouchCount(), 1);
    ASSERT_EQ(kw::Camera::AllCameras().size(), 1u);
    ASSERT_EQ(kw::Canvas::All().size(), 1u);

    engine.Reset();
    EXPECT_EQ(scene.ObjectCount(), 0u);
    EXPECT_TRUE(kw::Camera::AllCameras().empty());
    EXPECT_EQ(kw::Camera::ScreenWidth(), 540);
    EXPECT_EQ(kw::Camera::ScreenHeight(), 960);
    EXPECT_TRUE(kw::Canvas::All().empty());
    EXPECT_EQ(kw::Canvas::ScreenSize(), kw::Vector2(540, 960));
    EXPECT_EQ(kw::Input::TouchCount(), 0);
    EXPECT_NE(&kw::Audio::Backend(), &sound);
    EXPECT_EQ(kw::Tweens::Manager().Count(), 0);
    EXPECT_EQ(kw::PhysicsSystem::Instance().BodyCount(), 0u);
    EXPECT_EQ(kw::Time::frameCount, 0);
    // Only what was asked for again is back, each with its own step in the frame.
    EXPECT_EQ(engine.Loop().CallbackCount(kw::FramePhase::FixedStep), 1u);
    // These two are back because the checks above called Tweens::Manager() and
    // PhysicsSystem::Instance(); moving the counts ahead of those calls would change the result.
    EXPECT_EQ(engine.Loop().CallbackCount(kw::FramePhase::Tweens), 1u);
    EXPECT_EQ(engine.Loop().CallbackCount(kw::FramePhase::Render), 0u);
    // Clears what the checks themselves brought back, so the next test starts empty.
    engine.Reset();
}

} // namespace
