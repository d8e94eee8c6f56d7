// The sample figure under a real GL context: idle, walking, idle again, written as PNGs one can open.
#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTypes.h"

#include "support/OnScreen.h"

#include <gtest/gtest.h>

using namespace kw;

namespace {

// Steps the frame loop by hand at a fixed 1/60 s a frame, so a test decides exactly how much
// animation time passes between two pictures.
class AnimatorOnScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Get().Reset(); // before the screen wires its renderer in
        // When no screen can be opened the test is skipped with the reason. The skip leaves SetUp
        // before the types are registered and the test body does not run, but TearDown still does.
        if (std::string why = screen.Open(270, 360); !why.empty()) GTEST_SKIP() << why;
        RegisterRenderTypes();
        RegisterAnimTypes();
    }
    void TearDown() override {
        Engine::Get().Reset(); // while the screen's renderer still exists
        screen.Close();
    }
    // An empty image fails the test without ending it: gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    Image Shot(const std::string& file) {
        std::string error;
        Image img = screen.Shot(file, error);
        EXPECT_FALSE(img.IsEmpty()) << error;
        return img;
    }
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product that falls just short of a whole
        // number does not lose one: 0.75 s gives int(45.5), 45 frames.
        for (int i = 0; i < int(seconds * 60 + 0.5f); ++i)
            loop.RunFrame(1.0f / 60);
    }
    test::OnScreen screen;
    FrameLoop loop;
};

} // namespace

TEST_F(AnimatorOnScreen, TheFigureWalksAndStandsStillAgain) {
    Scene& scene = *SceneManager::GetActiveScene();
    GameObject* cam = scene.CreateGameObject("Camera");
    auto* camera = cam->AddComponent<Camera>();
    camera->backgroundColor = {0.55f, 0.78f, 0.95f};
    cam->transform()->SetPosition({0, 1.2f, -3.3f});
    cam->transform()->SetEulerAngles({8, 0, 0});
    GameObject* sun = scene.CreateGameObject("Sun");
    sun->AddComponent<Light>();
    sun->transform()->SetEulerAngles({50, 30, 0});
    GameObject* floor = scene.CreateGameObject("Floor");
    auto* mr = floor->AddComponent<MeshRenderer>();
    mr->mesh = "Box";
    mr->color = {0.45f, 0.75f, 0.4f};
    floor->transform()->SetPosition({0, -0.05f, 0});
    floor->transform()->SetLocalScale({8, 0.1f, 8});

    GameObject* walker = Resources::Instantiate("Prefab/Sample/Walker");
    ASSERT_NE(walker, nullptr) << Resources::LastError();
    walker->transform()->SetEulerAngles({0, 240, 0}); // three quarters on: legs swing across the picture
    auto* animator = walker->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // Without a controller the figure would stand still, and the failure would show up later as a
    // puzzling pixel count.
    ASSERT_NE(animator->Controller(), nullptr);

    Run(1.0f);
    Image idle = Shot("animator_idle.png");
    animator->SetBool("Walking", true);
    Run(0.75f); // a stride three quarters in: legs far apart
    // Checked before the picture is taken, so that a transition that never happened is reported as
    // such.
    ASSERT_EQ(animator->CurrentStateName(), "Walking");
    Image walking = Shot("animator_walking.png");
    animator->SetBool("Walking", false);
    Run(1.0f); // back, at the idle cycle's other half
    ASSERT_EQ(animator->CurrentStateName(), "Idle");
    Image idleAgain = Shot("animator_idle_again.png");

    int strode = test::OnScreen::PixelsThatDiffer(idle, walking);
    int settled = test::OnScreen::PixelsThatDiffer(idle, idleAgain);
    EXPECT_GT(strode, 800) << "the walk should move legs and arms visibly";
    // The two idle pictures may differ a little, as they catch different moments of the idle
    // cycle. The limit is relative: if 1000 pixels changed for the walk, at most 249 may differ
    // here.
    EXPECT_LT(settled * 4, strode) << "standing again should look like standing: " << settled << " vs "
                                   << strode;
}
