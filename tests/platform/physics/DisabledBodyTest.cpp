// A disabled body waits inside Bullet's world without taking part; these check that nothing there can tell
// it is still around, and that it comes back as the body it is now.
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include "LogCapture.h"
#include "PhysicsSceneTest.h"
#include "PhysicsTestBodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>

using namespace kw;
using kw::test::FloorBody;
using kw::test::SphereBody;
using kw::test::VectorNear;

namespace {

constexpr float DT = 0.02f;

bool Involves(const PhysicsWorld& world, BodyId id) {
    const auto& events = world.ContactEvents();
    return std::any_of(events.begin(), events.end(),
                       [&](const ContactEvent& e) { return e.a == id || e.b == id; });
}

bool Moved(const PhysicsWorld& world, BodyId id) {
    const auto& moved = world.MovedBodies();
    return std::any_of(moved.begin(), moved.end(), [&](const MovedBody& m) { return m.id == id; });
}

bool PairEvent(const PhysicsWorld& world, BodyId x, BodyId y, ContactEvent::Kind kind) {
    const auto& events = world.ContactEvents();
    return std::any_of(events.begin(), events.end(), [&](const ContactEvent& e) {
        return e.kind == kind && ((e.a == x && e.b == y) || (e.a == y && e.b == x));
    });
}

} // namespace

TEST(PhysicsDisabledBody, ItIsNothingWhereItWaitsAndSolidAgainWhereItComesBack) {
    PhysicsWorld world;
    world.CreateBody(FloorBody());
    const Vector3 rest{0, 0.25f, 0};
    BodyId waiting = world.CreateBody(SphereBody(rest));
    for (int i = 0; i < 20; ++i)
        world.Step(DT);
    ASSERT_TRUE(world.SetEnabled(waiting, false));
    const Vector3 parkedAt = world.GetPose(waiting).position;
    world.Step(DT); // its contact with the floor ends here

    // A second ball falls straight through the place and settles in it.
    BodyId faller = world.CreateBody(SphereBody({0, 2, 0}));
    for (int i = 0; i < 80; ++i) {
        world.Step(DT);
        ASSERT_FALSE(Involves(world, waiting)) << "step " << i;
        ASSERT_FALSE(Moved(world, waiting)) << "step " << i;
    }
    EXPECT_TRUE(VectorNear(world.GetPose(faller).position, rest, 0.02f));
    EXPECT_EQ(world.GetPose(waiting).position, parkedAt);
    const std::vector<BodyId> found = world.OverlapBox(rest, {0.1f, 0.1f, 0.1f});
    EXPECT_EQ(std::count(found.begin(), found.end(), waiting), 0);
    EXPECT_EQ(std::count(found.begin(), found.end(), faller), 1);

    // Back in the very place, now taken: the two push apart at the next step, though its bounds hardly moved.
    ASSERT_TRUE(world.SetEnabled(waiting, true));
    world.Step(DT);
    EXPECT_TRUE(PairEvent(world, waiting, faller, ContactEvent::Kind::Enter));
    for (int i = 0; i < 60; ++i)
        world.Step(DT);
    const Vector3 gap = world.GetPose(waiting).position - world.GetPose(faller).position;
    EXPECT_GT(gap.Magnitude(), 0.45f);
}

// A pooled piece's return: parked by the floor's far end, it comes back where it is told and lands there; a
// pose that is not finite is refused with an error and the body comes back where it waited.
TEST(PhysicsDisabledBody, EnableAtBringsItBackWhereItIsTold) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Vector3 to;
        bool valid;
        Vector3 landsAt;
    };
    const Case cases[] = {
        {"told", {0, 2, 0}, true, {0, 0.25f, 0}},
        {"not finite", {nan, 2, 0}, false, {3, 0.25f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        BodyId floor = world.CreateBody(FloorBody());
        BodyId ball = world.CreateBody(SphereBody({3, 0.25f, 0}));
        world.Step(DT);
        ASSERT_TRUE(world.SetEnabled(ball, false));
        world.Step(DT);
        kw::test::LogCapture log;
        EXPECT_EQ(world.EnableAt(ball, c.to, {}), c.valid);
        EXPECT_EQ(log.ErrorCount(), c.valid ? 0u : 1u);
        EXPECT_TRUE(world.IsEnabled(ball));
        bool landed = false;
        for (int i = 0; i < 60; ++i) {
            world.Step(DT);
            landed = landed || PairEvent(world, ball, floor, ContactEvent::Kind::Enter);
        }
        EXPECT_TRUE(landed) << "it touches the floor again, with an Enter";
        EXPECT_TRUE(VectorNear(world.GetPose(ball).position, c.landsAt, 0.02f));
    }
}

TEST(PhysicsDisabledBody, WhatChangedWhileAwayHoldsWhenItComesBack) {
    struct Case {
        std::string name;
        float mass;
        bool kinematic;
        std::function<void(PhysicsWorld&, BodyId)> change;
        bool falls;
    };
    const Case cases[] = {
        {"dynamic made static", 1, false, [](PhysicsWorld& w, BodyId b) { w.SetMass(b, 0); }, false},
        {"static made dynamic", 0, false, [](PhysicsWorld& w, BodyId b) { w.SetMass(b, 1); }, true},
        {"dynamic made kinematic", 1, false, [](PhysicsWorld& w, BodyId b) { w.SetKinematic(b, true); },
         false},
        {"kinematic made dynamic", 1, true, [](PhysicsWorld& w, BodyId b) { w.SetKinematic(b, false); },
         true},
        {"gravity off", 1, false, [](PhysicsWorld& w, BodyId b) { w.SetUseGravity(b, false); }, false},
        {"new shape", 1, false,
         [](PhysicsWorld& w, BodyId b) {
             w.SetShapes(b, {ColliderShape::Sphere(0.5f)}, {1, 1, 1});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        world.CreateBody(FloorBody());
        BodyDesc desc = SphereBody({0, 3, 0}, 0.25f, c.mass);
        desc.isKinematic = c.kinematic;
        BodyId body = world.CreateBody(desc);
        ASSERT_TRUE(world.SetEnabled(body, false));
        world.Step(DT);
        c.change(world, body);
        world.Step(DT);
        EXPECT_EQ(world.GetPose(body).position.y, 3.0f) << "it moved while away";
        ASSERT_TRUE(world.SetEnabled(body, true));
        for (int i = 0; i < 120; ++i)
            world.Step(DT);
        const float y = world.GetPose(body).position.y;
        if (c.falls)
            EXPECT_LT(y, 1.0f) << "it should have fallen onto the floor";
        else
            EXPECT_NEAR(y, 3.0f, 1e-4f);
    }
    // The larger ball rests on the floor by its new radius.
    PhysicsWorld world;
    world.CreateBody(FloorBody());
    BodyId ball = world.CreateBody(SphereBody({0, 0.25f, 0}));
    world.SetEnabled(ball, false);
    world.SetShapes(ball, {ColliderShape::Sphere(0.5f)}, {1, 1, 1});
    world.SetEnabled(ball, true);
    for (int i = 0; i < 60; ++i)
        world.Step(DT);
    EXPECT_NEAR(world.GetPose(ball).position.y, 0.5f, 0.02f);
}

TEST(PhysicsDisabledBody, OffAndOnBetweenStepsLeavesNoHoldOnTheOldPlace) {
    PhysicsWorld world;
    BodyId floor = world.CreateBody(FloorBody());
    BodyId ball = world.CreateBody(SphereBody({0, 0.25f, 0}));
    for (int i = 0; i < 20; ++i)
        world.Step(DT);
    ASSERT_TRUE(PairEvent(world, floor, ball, ContactEvent::Kind::Stay));

    // Taken away and put back high above before any step, as a pool does with a flush in between.
    ASSERT_TRUE(world.SetEnabled(ball, false));
    ASSERT_TRUE(world.SetPose(ball, {20, 5, 0}, {}));
    ASSERT_TRUE(world.SetEnabled(ball, true));
    world.Step(DT);
    EXPECT_TRUE(PairEvent(world, floor, ball, ContactEvent::Kind::Exit));
    for (int i = 0; i < 10; ++i) {
        world.Step(DT);
        EXPECT_FALSE(Involves(world, ball)) << "step " << i;
    }
    EXPECT_LT(world.GetVelocity(ball).y, -1.0f); // falling freely, off the floor's edge
}

namespace {
class DisabledObjectTest : public kw::test::PhysicsSceneTest {};
} // namespace

// A pooled object's physics parts are remembered between trips; one added or taken away while it waits
// must still count when it comes back.
TEST_F(DisabledObjectTest, PartsAddedOrRemovedWhileItWaitsDecideItsBodyOnReturn) {
    GameObject* gains = S().CreateGameObject("gains a rigidbody");
    gains->transform()->SetPosition({0, 5, 0});
    gains->AddComponent<SphereCollider>()->SetRadius(0.25f);
    GameObject* loses = S().CreateGameObject("loses its rigidbody");
    loses->transform()->SetPosition({3, 5, 0});
    loses->AddComponent<SphereCollider>()->SetRadius(0.25f);
    loses->AddComponent<Rigidbody>()->SetUseGravity(false);
    Steps(2);
    gains->SetActive(false);
    loses->SetActive(false);
    Steps(2);

    gains->AddComponent<Rigidbody>();
    Destroy(loses->GetComponent<Rigidbody>());
    Steps(1);
    gains->SetActive(true);
    loses->SetActive(true);
    Steps(30);
    PhysicsSystem& physics = PhysicsSystem::Instance();
    EXPECT_TRUE(physics.World().IsDynamic(physics.BodyOf(gains)));
    EXPECT_LT(gains->transform()->position().y, 4.0f) << "its new rigidbody did not count";
    EXPECT_FALSE(physics.World().IsDynamic(physics.BodyOf(loses))) << "the rigidbody it lost still counts";
}

// Bodies coming back find what they touch at the first step, whether a few come back (each is looked up on
// its own) or most of the world at once (found together): the floor they rest on, a body that took their
// place while they waited, a body beside the place they are sent to. One sent away again and one destroyed
// before that step have no part in it.
TEST(PhysicsDisabledBody, BodiesComingBackTouchWhatIsThereAtTheFirstStep) {
    constexpr int BALLS = 24, TAKERS = 4, MOVED = 23, SENT_AWAY = 5, DESTROYED = 6;
    const auto place = [](int i) { return Vector3{float(i) * 0.6f - 7, 0.25f, 0}; };
    struct Case {
        const char* name;
        bool all;
    };
    for (const Case& c : {Case{"a few", false}, Case{"all at once", true}}) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        BodyId floor = world.CreateBody(FloorBody());
        std::vector<BodyId> balls;
        for (int i = 0; i < BALLS; ++i)
            balls.push_back(world.CreateBody(SphereBody(place(i))));
        for (int i = 0; i < 20; ++i)
            world.Step(DT);
        for (BodyId b : balls)
            ASSERT_TRUE(world.SetEnabled(b, false));
        world.Step(DT);
        std::vector<BodyId> takers;
        for (int i = 0; i < TAKERS; ++i)
            takers.push_back(world.CreateBody(SphereBody(place(i))));
        for (int i = 0; i < 5; ++i)
            world.Step(DT);

        std::vector<int> back = {0, MOVED, SENT_AWAY, DESTROYED};
        if (c.all) {
            back.clear();
            for (int i = 0; i < BALLS; ++i)
                back.push_back(i);
        }
        for (int i : back) {
            if (i == MOVED)
                ASSERT_TRUE(world.EnableAt(balls[size_t(i)], place(1) + Vector3{0, 0, 0.49f}, {}));
            else
                ASSERT_TRUE(world.SetEnabled(balls[size_t(i)], true));
        }
        ASSERT_TRUE(world.SetEnabled(balls[SENT_AWAY], false));
        ASSERT_TRUE(world.DestroyBody(balls[DESTROYED]));
        world.Step(DT);

        for (int i : back) {
            if (i == SENT_AWAY || i == DESTROYED) continue;
            EXPECT_TRUE(PairEvent(world, balls[size_t(i)], floor, ContactEvent::Kind::Enter)) << "ball " << i;
        }
        EXPECT_TRUE(PairEvent(world, balls[0], takers[0], ContactEvent::Kind::Enter));
        EXPECT_TRUE(PairEvent(world, balls[MOVED], takers[1], ContactEvent::Kind::Enter));
        if (c.all) {
            for (int i = 1; i < TAKERS; ++i)
                EXPECT_TRUE(PairEvent(world, balls[size_t(i)], takers[size_t(i)], ContactEvent::Kind::Enter))
                    << "ball " << i;
        }
        EXPECT_FALSE(Involves(world, balls[SENT_AWAY]));
        EXPECT_FALSE(Involves(world, balls[DESTROYED]));
    }
}
