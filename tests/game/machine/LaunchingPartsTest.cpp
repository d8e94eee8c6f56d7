#include "game/machine/Bullet.h"
#include "game/machine/Cannon.h"
#include "game/machine/Sling.h"
#include "game/machine/SnakeHead.h"
#include "game/machine/SnakeMovement.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "tests/game/machine/MachinePartsFixture.h"

#include <cmath>
#include <vector>

using game::Cannon;
using game::Sling;
using game::SnakeHead;
using game::SnakeMovement;
using game_test::MachinePartsTest;

namespace {

constexpr float STEP = 0.02f;

class LaunchingPartsTest : public MachinePartsTest {
  protected:
    Cannon* MakeCannon(int bullets) {
        kw::GameObject* go = Object("Cannon", false);
        go->transform()->SetPosition({0, 10, 0});
        Object("Muzzle", true, go)->transform()->SetLocalPosition({0, 0, 1});
        go->AddComponent<kw::LineRenderer>();
        Cannon* cannon = go->AddComponent<Cannon>();
        cannon->Max_Bullet_Count = bullets;
        go->SetActive(true);
        Frame();
        return cannon;
    }
    // Every bullet in play, oldest first; with spent ones when asked.
    std::vector<kw::GameObject*> Bullets(bool spentToo = false) const {
        std::vector<kw::GameObject*> out;
        for (kw::GameObject* go : scene->RootObjects())
            if (go->GetComponent<game::Bullet>() && (spentToo || go->activeSelf())) out.push_back(go);
        return out;
    }
    void Press(kw::Vector2 at) {
        input.MouseButtonDown(0, at);
        Frame();
    }
    void Drag(kw::Vector2 to) {
        input.MouseMove(to);
        Frame();
    }
    void Release(kw::Vector2 at) {
        input.MouseButtonUp(0, at);
        Frame();
    }
    void DragAndRelease(kw::Vector2 from, kw::Vector2 to) {
        Press(from);
        Drag(to);
        Release(to);
    }
};

} // namespace

TEST_F(LaunchingPartsTest, CannonPreviewHasOnePointPerDivisionOfItsTimeSpan) {
    struct Case {
        float span, step;
        int points;
    };
    for (const Case& c : {Case{2, 0.01f, 200}, Case{1, 0.25f, 4}, Case{0.5f, 0.2f, 2}, Case{1, 0, 0}}) {
        Cannon* cannon = MakeCannon(0);
        cannon->Line_MaxTime = c.span;
        cannon->Line_DivisionTime = c.step;
        Press({100, 100});
        Drag({100, 50});
        EXPECT_EQ(cannon->GetComponent<kw::LineRenderer>()->positionCount(), c.points)
            << c.span << " / " << c.step;
        Release({100, 50});
    }
}

TEST_F(LaunchingPartsTest, ADragOfAHundredPixelsDownAimsStraightUpWithForceThreeHundred) {
    Cannon* cannon = MakeCannon(3);
    Press({200, 300});
    Drag({200, 200});
    EXPECT_EQ(cannon->Dir, (kw::Vector3{0, 1, 0}));
    EXPECT_FLOAT_EQ(cannon->_distance, 100);
    EXPECT_EQ(cannon->ShotForce(), (kw::Vector3{0, 300, 0}));
    const kw::Vector3 fwd = cannon->transform()->forward();
    EXPECT_NEAR(fwd.y, 1, 1e-4f);

    // The preview follows the flight: v = Dir × distance × Power × _sense (6 up), under gravity. It is
    // drawn before the cannon turns, so a second held frame draws it from the turned muzzle.
    Drag({200, 200});
    auto* line = cannon->GetComponent<kw::LineRenderer>();
    const kw::Vector3 muzzle = cannon->Bullet_Spawn_Pos->position();
    const kw::Vector3 at1s = line->positions[100];
    EXPECT_NEAR(at1s.x, muzzle.x, 1e-3f);
    EXPECT_NEAR(at1s.y, muzzle.y + 6 - 9.81f / 2, 2e-3f);

    Release({200, 200});
    Run(0.5f);
    const auto bullets = Bullets();
    ASSERT_EQ(bullets.size(), 3u);
    // Force mode on a 1 kg bullet: 300 N over a step is 6 units a second up, as the preview assumed.
    Run(0.1f);
    EXPECT_GT(cannon->Current_Bullet->position().y, muzzle.y + 0.2f);
    EXPECT_NEAR(cannon->Current_Bullet->position().x, muzzle.x, 1e-3f);
}

TEST_F(LaunchingPartsTest, AStillPressFiresAZeroForceVolleyAndAQuickReleaseReusesTheLastDrag) {
    Cannon* cannon = MakeCannon(2);
    // Held for a frame without moving: direction and length are zero, the bullets just drop.
    Press({300, 300});
    Drag({300, 300});
    Release({300, 300});
    EXPECT_EQ(cannon->Dir, (kw::Vector3{0, 0, 0}));
    EXPECT_EQ(cannon->_distance, 0);
    Run(0.5f);
    auto bullets = Bullets();
    ASSERT_EQ(bullets.size(), 2u);
    for (kw::GameObject* b : bullets) {
        const kw::Vector3 v = b->GetComponent<kw::Rigidbody>()->velocity();
        EXPECT_LT(v.y, 0);
        EXPECT_NEAR(v.x, 0, 1e-4f);
    }

    // A drag to the left aims right; a press released on the very next frame keeps that aim and length.
    DragAndRelease({300, 300}, {250, 300});
    EXPECT_EQ(cannon->Dir, (kw::Vector3{1, 0, 0}));
    Press({10, 10});
    Release({10, 10});
    EXPECT_EQ(cannon->Dir, (kw::Vector3{1, 0, 0}));
    EXPECT_FLOAT_EQ(cannon->_distance, 50);
    Run(0.5f);
    bullets = Bullets();
    ASSERT_EQ(bullets.size(), 6u);
    EXPECT_GT(bullets.back()->GetComponent<kw::Rigidbody>()->velocity().x, 0.5f);
}

TEST_F(LaunchingPartsTest, VolleysOverlapAndAZeroCountFiresNothing) {
    Cannon* none = MakeCannon(0);
    DragAndRelease({100, 100}, {100, 0});
    Run(0.3f);
    EXPECT_TRUE(Bullets().empty());
    none->gameObject()->SetActive(false);

    Cannon* cannon = MakeCannon(4);
    cannon->Shoot_Interval = 0.5f;
    cannon->Start(); // the wait is taken from Shoot_Interval on the first frame
    DragAndRelease({100, 100}, {100, 0});
    DragAndRelease({100, 100}, {100, 0}); // a second volley while the first runs
    Run(0.6f);
    EXPECT_EQ(Bullets().size(), 4u); // two of each so far
    Run(1.2f);
    EXPECT_EQ(Bullets().size(), 8u);
}

TEST_F(LaunchingPartsTest, ABulletTakesTheColourOfChangeColorVolumesOnly) {
    struct Case {
        const char* tag;
        bool takes;
    };
    for (const Case& c : {Case{"Change_Color", true}, Case{"Untagged", false}}) {
        kw::GameObject* paint = Object("Paint", false);
        paint->SetTag(c.tag);
        paint->transform()->SetPosition({0, 5, 0});
        auto* box = paint->AddComponent<kw::BoxCollider>();
        box->SetTrigger(true);
        box->SetSize({3, 1, 3});
        paint->AddComponent<kw::MeshRenderer>()->color = {0.1f, 0.9f, 0.2f};
        paint->SetActive(true);
        kw::GameObject* bullet = kw::Resources::Instantiate(Cannon::BULLET_TEMPLATE);
        ASSERT_NE(bullet, nullptr);
        bullet->transform()->SetPosition({0, 7, 0});
        const kw::Color before = bullet->GetComponent<kw::MeshRenderer>()->color;
        Run(1.0f); // falls through the volume
        EXPECT_LT(bullet->transform()->position().y, 4);
        const kw::Color after = bullet->GetComponent<kw::MeshRenderer>()->color;
        EXPECT_EQ(after == (kw::Color{0.1f, 0.9f, 0.2f}), c.takes) << c.tag;
        EXPECT_EQ(after == before, !c.takes) << c.tag;
        paint->SetActive(false);
        bullet->SetActive(false);
    }
}

TEST_F(LaunchingPartsTest, SlingPlacesAWaitingBallAndThrowsItAgainstTheDrag) {
    kw::GameObject* camera = Object("Main Camera", false);
    camera->SetTag("MainCamera");
    camera->transform()->SetPosition({0, 4, -20});
    camera->AddComponent<kw::Camera>();
    camera->SetActive(true);
    kw::GameObject* go = Object("Sling", false);
    go->AddComponent<kw::LineRenderer>();
    Sling* sling = go->AddComponent<Sling>();
    sling->Ball = "Prefab/Sling_Ball";
    go->SetActive(true);
    Frame();

    Press({270, 480});
    ASSERT_TRUE(sling->_ball);
    kw::Transform* ball = sling->_ball.Get();
    EXPECT_EQ(ball->position(), (kw::Vector3{sling->_pos.x, sling->_pos.y, 0}));
    auto* body = ball->gameObject()->GetComponent<kw::Rigidbody>();
    EXPECT_TRUE(body->isKinematic());
    Drag({220, 480}); // 50 pixels left: thrown to the right
    EXPECT_EQ(sling->Dir2, (kw::Vector3{1, 0, 0}));
    EXPECT_FLOAT_EQ(sling->_distance, 50);
    EXPECT_EQ(go->GetComponent<kw::LineRenderer>()->positionCount(), 200);
    Run(0.3f);
    EXPECT_EQ(ball->position(), (kw::Vector3{sling->_pos.x, sling->_pos.y, 0})) << "waits while held";

    Release({220, 480});
    EXPECT_FALSE(body->isKinematic());
    kw::PhysicsSystem::Instance().Step(STEP);
    // 50 N on 1 kg over one step.
    EXPECT_NEAR(body->velocity().x, 50 * STEP, 0.05f);

    // Each press places a new ball; one released without a held frame takes the last drag.
    Press({100, 100});
    kw::Transform* second = sling->_ball.Get();
    ASSERT_NE(second, ball);
    Release({100, 100});
    kw::PhysicsSystem::Instance().Step(STEP);
    EXPECT_NEAR(second->gameObject()->GetComponent<kw::Rigidbody>()->velocity().x, 50 * STEP, 0.05f);
}

namespace {

class SnakeTest : public MachinePartsTest {
  protected:
    SnakeMovement* Snake(int size, bool gravity) {
        kw::GameObject* snake = Object("Snake", false);
        kw::GameObject* head = Object("Head", true, snake);
        head->AddComponent<kw::SphereCollider>()->SetRadius(0.2f);
        auto* body = head->AddComponent<kw::Rigidbody>();
        body->SetUseGravity(gravity);
        head->AddComponent<SnakeHead>()->JumpPower = 5;
        SnakeMovement* m = snake->AddComponent<SnakeMovement>();
        m->BodyParts = {head->transform()};
        m->beginsize = size;
        m->bodyprefab = "Prefab/Snake_Body";
        snake->SetActive(true);
        return m;
    }
};

} // namespace

TEST_F(SnakeTest, FollowersTrailTheHeadInOrderAndTheDeveloperKeysStay) {
    struct Case {
        kw::KeyCode key;
        bool press;
        float headTravel; // in 2 s at speed 1
        size_t parts;
    };
    const Case cases[] = {
        {kw::KeyCode::Space, false, 2, 4}, // no key: straight ahead at speed
        {kw::KeyCode::W, true, 4, 4},      // W runs at double speed
        {kw::KeyCode::Q, true, 2, 5},      // Q adds a part
    };
    for (const Case& c : cases) {
        SnakeMovement* snake = Snake(4, false);
        Frame();
        ASSERT_EQ(snake->BodyParts.size(), 4u);
        for (auto& part : snake->BodyParts)
            EXPECT_EQ(part->parent(), snake->transform());
        kw::Transform* head = snake->BodyParts[0].Get();
        const kw::Vector3 start = head->position();
        if (c.press) input.KeyDown(c.key);
        Frame();
        if (c.press && c.key == kw::KeyCode::Q) input.KeyUp(c.key);
        Run(2 - FRAME);
        if (c.press) input.KeyUp(c.key);
        EXPECT_NEAR((head->position() - start).z, c.headTravel, 0.1f) << int(c.key);
        ASSERT_EQ(snake->BodyParts.size(), c.parts);
        // Each follower is behind the part ahead of it and not further than it would run in a frame's step.
        for (size_t i = 1; i < snake->BodyParts.size(); ++i) {
            const float ahead = snake->BodyParts[i - 1]->position().z;
            const float me = snake->BodyParts[i]->position().z;
            EXPECT_LE(me, ahead + 1e-4f) << "part " << i;
            EXPECT_GT(me, start.z - 1e-4f) << "part " << i;
        }
        EXPECT_GT(snake->BodyParts[1]->position().z, start.z + 0.5f); // the first follower came along
        snake->gameObject()->SetActive(false);
    }

    // The "Horizontal" axis steers the head about its own vertical axis.
    SnakeMovement* snake = Snake(2, false);
    Frame();
    input.KeyDown(kw::KeyCode::RightArrow);
    Run(1);
    input.KeyUp(kw::KeyCode::RightArrow);
    EXPECT_GT(snake->BodyParts[0]->forward().x, 0.2f);
}

TEST_F(SnakeTest, TheHeadHopsWheneverItLandsOnGround) {
    struct Case {
        const char* tag;
        bool hops;
    };
    for (const Case& c : {Case{"Ground", true}, Case{"Untagged", false}}) {
        kw::GameObject* floor = Object("Floor", false);
        floor->SetTag(c.tag);
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<kw::BoxCollider>()->SetSize({40, 1, 40});
        floor->SetActive(true);
        SnakeMovement* snake = Snake(1, true);
        snake->speed = 0;
        kw::Transform* head = snake->BodyParts[0].Get();
        head->SetPosition({0, 1, 0});
        // Watch after the first landing: a hop of 5 units a second lifts the head over a unit each time.
        Run(1.0f);
        float highest = 0;
        int rises = 0;
        bool rising = false;
        for (int i = 0; i < 180; ++i) {
            Frame();
            highest = std::max(highest, head->position().y);
            const bool up = head->gameObject()->GetComponent<kw::Rigidbody>()->velocity().y > 1;
            rises += up && !rising;
            rising = up;
        }
        EXPECT_EQ(highest > 1.0f, c.hops) << c.tag << " highest " << highest;
        EXPECT_EQ(rises >= 2, c.hops) << c.tag << " rises " << rises;
        snake->gameObject()->SetActive(false);
        floor->SetActive(false);
    }
}

TEST_F(LaunchingPartsTest, BulletsGoAwayAfterTheirLifetimeSoVolleysLeaveNothingBehind) {
    Cannon* cannon = MakeCannon(3);
    DragAndRelease({100, 100}, {100, 60});
    Run(1);
    ASSERT_EQ(Bullets().size(), 3u);
    Run(game::Bullet::LIFETIME - 1.2f);
    EXPECT_EQ(Bullets().size(), 3u) << "still flying before their time";
    Run(1.0f);
    EXPECT_TRUE(Bullets().empty());
    EXPECT_FALSE(cannon->Current_Bullet) << "the cannon's reference reads empty once its bullet is gone";

    // The next volley fires the spent bullets again, from the muzzle and in the colour they were made with.
    const std::vector<kw::GameObject*> spent = Bullets(true);
    ASSERT_EQ(spent.size(), 3u);
    kw::GameObject* fresh = kw::Resources::Instantiate(Cannon::BULLET_TEMPLATE);
    const kw::Color made = fresh->GetComponent<kw::MeshRenderer>()->color;
    kw::Destroy(fresh);
    for (kw::GameObject* b : spent)
        b->GetComponent<kw::MeshRenderer>()->SetColor({0.1f, 0.9f, 0.2f}); // as a dye volume leaves it
    DragAndRelease({100, 100}, {100, 60});
    ASSERT_EQ(Bullets().size(), 1u);
    kw::GameObject* again = Bullets().front();
    EXPECT_NE(std::find(spent.begin(), spent.end(), again), spent.end()) << "a new bullet was made";
    EXPECT_TRUE(cannon->Current_Bullet == again->transform());
    EXPECT_EQ(again->GetComponent<kw::MeshRenderer>()->color, made);
    EXPECT_LT((again->transform()->position() - cannon->Bullet_Spawn_Pos->position()).Magnitude(), 0.1f);
    Run(1);
    EXPECT_EQ(Bullets().size(), 3u);
    EXPECT_EQ(Bullets(true).size(), 3u) << "only spent ones were fired";

    // A bullet no cannon keeps still goes for good.
    kw::Destroy(cannon->gameObject());
    Run(game::Bullet::LIFETIME + 0.5f);
    EXPECT_TRUE(Bullets(true).empty()) << "bullets of a cannon that is gone linger";
}
