/*
 * Runs whole engine frames over game objects with colliders and rigidbodies, and checks that
 * transforms, callbacks and the number of bodies follow. A test changes objects, Steps runs
 * frames, the callbacks reach Listener, which appends to g_log, and Count then tallies exact
 * entries. Entries pile up through a test unless it clears them, so later counts include earlier
 * events. The engine is one shared instance, so the fixture resets it before and after each test.
 */
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kw;

namespace {

std::vector<std::string> g_log;

// Writes every trigger and collision event it hears as "<self>.<event>:<other>".
class Listener : public Component {
public:
    void OnTriggerEnter(Collider* o) override { Note("TriggerEnter", o->gameObject()->Name()); }
    void OnTriggerExit(Collider* o) override { Note("TriggerExit", o->gameObject()->Name()); }
    void OnCollisionEnter(const Collision& c) override { Note("CollisionEnter", c.gameObject->Name()); }
    void OnCollisionStay(const Collision& c) override { Note("CollisionStay", c.gameObject->Name()); }

private:
    void Note(const char* what, const std::string& other) { g_log.push_back(gameObject()->Name() + "." + what + ":" + other); }
};

class PhysicsComponentTest : public ::testing::Test {
protected:
    // Clears the log after the reset, so anything heard while the old objects go is dropped as
    // well.
    void SetUp() override {
        Engine::Get().Reset();
        g_log.clear();
    }
    void TearDown() override { Engine::Get().Reset(); }
    GameObject* Ball(const char* name, Vector3 at) {
        GameObject* go = SceneManager::GetActiveScene()->CreateGameObject(name);
        go->transform()->SetPosition(at);
        go->AddComponent<SphereCollider>()->SetRadius(0.25f);
        go->AddComponent<Rigidbody>();
        go->AddComponent<Listener>();
        return go;
    }
    int Count(const std::string& entry) { return int(std::count(g_log.begin(), g_log.end(), entry)); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) loop.RunFrame(0.02f);
    }
    // Bound when the fixture is built, before SetUp runs, so it counts on Reset keeping the same
    // FrameLoop object.
    FrameLoop& loop = Engine::Get().Loop();
};

TEST_F(PhysicsComponentTest, BodiesFallAndTheirTransformsFollow) {
    GameObject* floor = SceneManager::GetActiveScene()->CreateGameObject("floor");
    floor->transform()->SetLocalScale({10, 1, 10});
    floor->AddComponent<BoxCollider>();
    floor->AddComponent<Listener>();
    GameObject* ball = Ball("ball", {0, 3, 0});
    // Falling 2.25 takes about 0.7 s, so these 3 s leave time to settle with the centre at 0.5 +
    // 0.25 = 0.75.
    Steps(150);
    EXPECT_NEAR(ball->transform()->position().y, 0.75f, 0.05f); // resting on the floor's top at 0.5
    // Both objects hear the collision, each naming the other.
    EXPECT_EQ(Count("ball.CollisionEnter:floor"), 1);
    EXPECT_EQ(Count("floor.CollisionEnter:ball"), 1);
    // Touching, it hears Stay; once it has gone to sleep on the floor, Stay stops.
    EXPECT_GT(Count("ball.CollisionStay:floor"), 0);
    ball->GetComponent<Rigidbody>()->Sleep();
    // Drops the Stay entries from before the sleep, which would spoil the zero check; the check
    // after waking counts from here as well.
    g_log.clear();
    Steps(5);
    EXPECT_EQ(Count("ball.CollisionStay:floor"), 0);
    ball->GetComponent<Rigidbody>()->WakeUp();
    Steps(2);
    EXPECT_GT(Count("ball.CollisionStay:floor"), 0);
}

TEST_F(PhysicsComponentTest, DeactivatedObjectLeavesTheWorldAndComesBackWhereItsTransformSays) {
    GameObject* zone = SceneManager::GetActiveScene()->CreateGameObject("zone");
    zone->transform()->SetLocalScale({2, 2, 2});
    zone->AddComponent<BoxCollider>()->SetTrigger(true);
    zone->AddComponent<Listener>();
    GameObject* ball = Ball("ball", {0, 0, 0});
    // Keeps the ball from falling, so it leaves the zone, which spans -1 to 1 on each axis, only
    // when the test takes it out.
    ball->GetComponent<Rigidbody>()->SetUseGravity(false);
    Steps(2);
    EXPECT_EQ(Count("ball.TriggerEnter:zone"), 1);
    EXPECT_EQ(Count("zone.TriggerEnter:ball"), 1);

    ball->SetActive(false);
    Steps(2);
    EXPECT_EQ(Count("zone.TriggerExit:ball"), 1);
    EXPECT_TRUE(Physics::OverlapBox({0, 0, 0}, {0.1f, 0.1f, 0.1f}).size() == 1u); // only the zone is left

    // Moved while away, it returns at its new place, far from the zone.
    ball->transform()->SetPosition({10, 0, 0});
    ball->SetActive(true);
    Steps(2);
    EXPECT_NEAR(ball->transform()->position().x, 10, 1e-3);
    auto found = Physics::OverlapBox({10, 0, 0}, {0.5f, 0.5f, 0.5f});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject(), ball);
    // The log was not cleared, so this 1 is still the first Enter; a return at the old place would
    // have added a second.
    EXPECT_EQ(Count("zone.TriggerEnter:ball"), 1);

    // Back into the zone by a teleport: a second Enter.
    ball->transform()->SetPosition({0, 0, 0});
    Steps(2);
    EXPECT_EQ(Count("zone.TriggerEnter:ball"), 2);
}

TEST_F(PhysicsComponentTest, ForceRightAfterActivationIsApplied) {
    GameObject* ball = Ball("ball", {0, 0, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    ball->SetActive(false);
    ball->SetActive(true);
    // No frame runs between activation and this call, so the push must not be lost before the
    // first step; 2 m/s for 1 s then gives x = 2.
    rb->AddForce({2, 0, 0}, ForceMode::VelocityChange);
    Steps(50); // one second
    EXPECT_NEAR(ball->transform()->position().x, 2.0f, 0.05f);
}

} // namespace

namespace {

TEST_F(PhysicsComponentTest, DestroyedObjectsAndSceneSwitchesLeaveNoBodyBehind) {
    GameObject* a = Ball("a", {0, 0, 0});
    GameObject* b = Ball("b", {5, 0, 0});
    Steps(1);
    EXPECT_EQ(PhysicsSystem::Instance().BodyCount(), 2u);
    Destroy(a);
    Steps(2); // the step after the destroy must not touch the freed object
    EXPECT_EQ(PhysicsSystem::Instance().BodyCount(), 1u);
    // Taking one collider off keeps the object in the world with what is left.
    b->AddComponent<BoxCollider>();
    // Runs a frame with both colliders on, so the removal below acts on an object already stepped
    // with the two.
    Steps(1);
    Destroy(b->GetComponent<SphereCollider>());
    Steps(2);
    EXPECT_EQ(PhysicsSystem::Instance().BodyCount(), 1u);
    // Gravity is on for b, but it has fallen for only 0.12 s, so its box still covers the query.
    EXPECT_EQ(Physics::OverlapBox({5, 0, 0}, {0.1f, 0.1f, 0.1f}).size(), 1u);
    SceneManager::UnloadAll();
    Steps(1);
    EXPECT_EQ(PhysicsSystem::Instance().BodyCount(), 0u);
}

} // namespace

namespace {

TEST_F(PhysicsComponentTest, SpinIsCappedAtMaxAngularVelocity) {
    struct Case {
        ForceMode mode;
        Vector3 torque;
        float cap;
    };
    const Case cases[] = {
        {ForceMode::VelocityChange, {0, 0, 500}, 7.0f},
        {ForceMode::Impulse, {0, 300, 0}, 7.0f},
        {ForceMode::Force, {0, 0, 5000}, 7.0f},
        {ForceMode::VelocityChange, {50, 0, 0}, 100.0f}, // a raised cap lets it spin faster
    };
    for (const auto& c : cases) {
        // Called by hand so each case starts from a reset engine, without the ball of the case
        // before at the same spot.
        SetUp();
        GameObject* ball = Ball("ball", {0, 0, 0});
        auto* rb = ball->GetComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->SetMaxAngularVelocity(c.cap);
        rb->AddTorque(c.torque, c.mode);
        Steps(2);
        float spin = rb->angularVelocity().Magnitude();
        EXPECT_LE(spin, c.cap + 1e-3f) << "mode " << int(c.mode);
        // Keeps a lost spin from passing: the bound is min(7, 500) * 0.5 = 3.5 in the first case
        // and min(100, 50) * 0.5 = 25 in the last, which a cap left at 7 could not reach.
        EXPECT_GT(spin, std::min(c.cap, c.torque.Magnitude()) * 0.5f) << "mode " << int(c.mode);
    }
}

} // namespace
