#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/tween/Tweens.h"

#include <gtest/gtest.h>

using namespace kw;

namespace {

class TransformTweenTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Get().Reset(); }
    void TearDown() override { Engine::Get().Reset(); }
    // Bound when the fixture is constructed, which is before SetUp resets the engine, so it relies
    // on Reset keeping the same FrameLoop object.
    FrameLoop& loop = Engine::Get().Loop();
};

TEST_F(TransformTweenTest, MovesOnGameTimeAndEndsQuietlyWhenItsObjectIsDestroyed) {
    GameObject* a = SceneManager::GetActiveScene()->CreateGameObject("a");
    GameObject* b = SceneManager::GetActiveScene()->CreateGameObject("b");
    bool bDone = false;
    Tweens::DOMove(a->transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    // Axis 1 is y, as the check on localPosition().y shows.
    Tweens::DOLocalMoveAxis(b->transform(), 1, 4.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { bDone = true; });
    // Five frames make 0.5 s, so a is at 5 of 10 and b at 2 of 4.
    for (int i = 0; i < 5; ++i) loop.RunFrame(0.1f);
    EXPECT_NEAR(a->transform()->position().x, 5.0f, 1e-4);
    EXPECT_NEAR(b->transform()->localPosition().y, 2.0f, 1e-4);

    Destroy(b);
    loop.RunFrame(0.1f); // b goes at the end of this frame
    // Goes well past the 1 s that b's tween would have needed, so a tween that outlived its object
    // would have completed and set bDone.
    for (int i = 0; i < 10; ++i) loop.RunFrame(0.1f);
    EXPECT_FALSE(bDone);
    EXPECT_NEAR(a->transform()->position().x, 10.0f, 1e-4);
    EXPECT_EQ(Tweens::Manager().Count(), 0);
}

TEST_F(TransformTweenTest, KillByTargetStopsOnlyThatObject) {
    GameObject* a = SceneManager::GetActiveScene()->CreateGameObject("a");
    GameObject* b = SceneManager::GetActiveScene()->CreateGameObject("b");
    Tweens::DOScale(a->transform(), 3.0f, 1.0f);
    Tweens::DORotate(a->transform(), {0, 90, 0}, 1.0f);
    Tweens::DOScale(b->transform(), 3.0f, 1.0f);
    loop.RunFrame(0.1f);
    EXPECT_EQ(Tweens::Kill(a->transform()), 2); // transform tweens belong to the transform
    Vector3 frozen = a->transform()->localScale();
    // Together with the first frame this makes 1.3 s, enough for b to reach its full scale while a
    // must keep the copy taken above.
    for (int i = 0; i < 12; ++i) loop.RunFrame(0.1f);
    EXPECT_EQ(a->transform()->localScale(), frozen);
    EXPECT_NEAR(b->transform()->localScale().x, 3.0f, 1e-5);
}

// Kill on a game object ends the tweens of the object and of its components (its transform among them);
// Kill on a component ends that component's only. A child's or a neighbour's tweens are not the object's.
TEST_F(TransformTweenTest, KillOnTheObjectOrItsTransformFindsTweensStartedOnTheTransform) {
    const struct Row {
        const char* kill;
        int killed;
        bool moverStops, childStops;
    } rows[] = {
        {"object", 2, true, false},
        {"transform", 1, true, false},
        {"child object", 1, false, true},
        {"neighbour", 0, false, false},
    };
    for (const Row& row : rows) {
        SetUp(); // a fresh engine, and with it a fresh scene
        Scene& scene = *SceneManager::GetActiveScene();
        GameObject* mover = scene.CreateGameObject("mover");
        GameObject* child = scene.CreateGameObject("child", mover->transform());
        GameObject* neighbour = scene.CreateGameObject("neighbour");
        Tweens::DOMove(mover->transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
        Tweens::DOFloat(mover, [] { return 0.0f; }, [](float) {}, 1.0f, 1.0f); // on the object itself
        Tweens::DOLocalMove(child->transform(), {0, 5, 0}, 1.0f).SetEase(Ease::Linear);
        for (int i = 0; i < 2; ++i) loop.RunFrame(0.25f); // half way
        const Object* target = std::string(row.kill) == "object"      ? static_cast<const Object*>(mover)
                               : std::string(row.kill) == "transform" ? mover->transform()
                               : std::string(row.kill) == "child object" ? static_cast<const Object*>(child)
                                                                         : neighbour;
        EXPECT_EQ(Tweens::Kill(target), row.killed) << row.kill;
        for (int i = 0; i < 2; ++i) loop.RunFrame(0.25f);
        EXPECT_NEAR(mover->transform()->position().x, row.moverStops ? 5.0f : 10.0f, 1e-4) << row.kill;
        EXPECT_NEAR(child->transform()->localPosition().y, row.childStops ? 2.5f : 5.0f, 1e-4) << row.kill;
    }
}

} // namespace
