/*
 * Checks how forces, torques, gravity, sleep and kinematic poses change the motion of bodies in a
 * bare PhysicsWorld, comparing velocities and positions with values worked out by hand. Each test
 * builds its own world, and a fresh one for each case in a table, so no state passes between them.
 * A typical test creates a body from a BodyDesc, applies a change, calls Step and then reads the
 * pose, the velocity or the lists. Waiting forces and gravity take effect only in Step, so reading
 * before and after it is part of what is checked.
 */
#include "platform/physics/PhysicsWorld.h"

#include "LogCapture.h"
#include "PhysicsTestBodies.h"

#include <gtest/gtest.h>

using namespace kw;
using kw::test::BoxBody;
using kw::test::FloorBody;
using kw::test::SphereBody;
using kw::test::VectorNear;

namespace {

// The expected values are worked out for this step length in seconds, so a new value here means
// new literals below.
constexpr float DT = 0.02f;

const char* ModeName(ForceMode m) {
    switch (m) {
    case ForceMode::Force:
        return "Force";
    case ForceMode::Acceleration:
        return "Acceleration";
    case ForceMode::Impulse:
        return "Impulse";
    case ForceMode::VelocityChange:
        return "VelocityChange";
    }
    return "?";
}

// Tells the modes that change velocity inside the call from those that wait for Step; the force
// and torque tests use it to pick the velocity expected before the first step.
bool Immediate(ForceMode m) {
    return m == ForceMode::Impulse || m == ForceMode::VelocityChange;
}

} // namespace

TEST(PhysicsMotion, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        Vector3 force;
        // Velocity gained from rest: Force gives F dt / m = 10 * 0.02 / 2 = 0.1, Acceleration a dt
        // = 0.2, Impulse J / m = 5, and VelocityChange the vector itself.
        Vector3 expected;
    };
    // A 2 kg body, gravity off, one 0.02 s step.
    const Case cases[] = {
        {ForceMode::Force, {10, 0, 0}, {0.1f, 0, 0}},
        {ForceMode::Acceleration, {10, 0, 0}, {0.2f, 0, 0}},
        {ForceMode::Impulse, {10, 0, 0}, {5, 0, 0}},
        {ForceMode::VelocityChange, {10, 0, 0}, {10, 0, 0}},
        {ForceMode::Force, {0, -4, 6}, {0, -0.04f, 0.06f}},
        {ForceMode::Impulse, {0, -4, 6}, {0, -2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ModeName(c.mode));
        PhysicsWorld world;
        BodyDesc d = SphereBody({0, 5, 0}, 0.5f, 2.0f);
        d.useGravity = false;
        // Damping would shave the velocity in each step and break the 1e-5 match.
        d.linearDamping = 0;
        BodyId id = world.CreateBody(d);
        ASSERT_TRUE(world.AddForce(id, c.force, c.mode));
        // Forces wait for the step; impulses and velocity changes do not.
        EXPECT_TRUE(VectorNear(world.GetVelocity(id), Immediate(c.mode) ? c.expected : Vector3{}, 1e-5f));
        world.Step(DT);
        EXPECT_TRUE(VectorNear(world.GetVelocity(id), c.expected, 1e-5f));
        // Nothing carries over into the following step.
        world.Step(DT);
        // A force kept after its step would act again here and take 0.1 to 0.2.
        EXPECT_TRUE(VectorNear(world.GetVelocity(id), c.expected, 1e-5f));
    }
}

TEST(PhysicsMotion, TorqueModesChangeAngularVelocityAsDocumented) {
    struct Case {
        const char* name;
        BodyDesc desc;
        ForceMode mode;
        Vector3 torque;
        // From rest with I = 0.2: Force gives 1 * 0.02 / 0.2 = 0.1, Acceleration 0.02, Impulse 1 /
        // 0.2 = 5, VelocityChange 1.
        Vector3 expected;
    };
    // Solid sphere r = 0.5, m = 2: I = 0.4 m r^2 = 0.2.
    BodyDesc sphere = SphereBody({0, 5, 0}, 0.5f, 2.0f);
    // A turned, uneven box: its world inertia is not diagonal, so only a correct conversion gives dw = a *
    // dt.
    BodyDesc box = BoxBody({0, 5, 0}, {0.2f, 0.5f, 0.9f}, 3.0f);
    // Without the turn the box's axes would line up with the world's, and mixing up the two frames
    // would go unnoticed.
    box.rotation = Quaternion::Euler(30, 45, 10);
    const Case cases[] = {
        {"sphere Force", sphere, ForceMode::Force, {0, 1, 0}, {0, 0.1f, 0}},
        {"sphere Acceleration", sphere, ForceMode::Acceleration, {0, 1, 0}, {0, 0.02f, 0}},
        {"sphere Impulse", sphere, ForceMode::Impulse, {0, 1, 0}, {0, 5, 0}},
        {"sphere VelocityChange", sphere, ForceMode::VelocityChange, {0, 1, 0}, {0, 1, 0}},
        {"box Acceleration", box, ForceMode::Acceleration, {1, 2, -1}, {0.02f, 0.04f, -0.02f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        BodyDesc d = c.desc;
        d.useGravity = false;
        d.angularDamping = 0;
        BodyId id = world.CreateBody(d);
        ASSERT_TRUE(world.AddTorque(id, c.torque, c.mode));
        EXPECT_TRUE(
            VectorNear(world.GetAngularVelocity(id), Immediate(c.mode) ? c.expected : Vector3{}, 1e-5f));
        world.Step(DT);
        EXPECT_TRUE(VectorNear(world.GetAngularVelocity(id), c.expected, 1e-4f));
    }
}

TEST(PhysicsMotion, ForceAtPositionOffCentreAlsoTurns) {
    PhysicsWorld world;
    BodyDesc d = SphereBody({0, 5, 0}, 0.5f, 2.0f);
    d.useGravity = false;
    // No step follows, so damping, not set here, has no chance to alter the results.
    BodyId id = world.CreateBody(d);
    // An impulse of (0, 0, 1) at the +x surface: dv = J/m, dw = I^-1 (r x J) = (0, -0.5, 0) / 0.2.
    ASSERT_TRUE(world.AddForceAtPosition(id, {0, 0, 1}, {0.5f, 5, 0}, ForceMode::Impulse));
    EXPECT_TRUE(VectorNear(world.GetVelocity(id), {0, 0, 0.5f}, 1e-5f));
    EXPECT_TRUE(VectorNear(world.GetAngularVelocity(id), {0, -2.5f, 0}, 1e-5f));
}

TEST(PhysicsMotion, FreeBodyFallsUnderTheWorldsGravity) {
    PhysicsWorld defaults;
    EXPECT_EQ(defaults.GetGravity(), Vector3(0, -9.81f, 0));

    struct Case {
        bool set;
        Vector3 gravity;
    };
    // The first case leaves gravity unset, so it checks that the default reaches the bodies and
    // not just the getter.
    const Case cases[] = {{false, {0, -9.81f, 0}}, {true, {0, -5, 0}}, {true, {2, 0, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gravity.y);
        PhysicsWorld world;
        if (c.set) world.SetGravity(c.gravity);
        EXPECT_EQ(world.GetGravity(), c.gravity);
        BodyDesc falling = SphereBody({0, 10, 0});
        falling.linearDamping = 0;
        BodyId body = world.CreateBody(falling);
        BodyDesc floating = SphereBody({5, 10, 0});
        floating.useGravity = false;
        BodyId still = world.CreateBody(floating);
        for (int i = 0; i < 50; ++i)
            world.Step(DT);
        // Semi-implicit Euler: v_n = g n dt, x_n = x_0 + g dt^2 n (n + 1) / 2.
        EXPECT_TRUE(VectorNear(world.GetVelocity(body), c.gravity * 1.0f, 1e-3f));
        // With n = 50 and dt = 0.02 the speed factor n dt is 1.0 and the distance factor is 0.0004
        // * 50 * 51 / 2 = 0.51, not the 0.5 of continuous motion.
        EXPECT_TRUE(VectorNear(world.GetPose(body).position, Vector3(0, 10, 0) + c.gravity * 0.51f, 1e-3f));
        EXPECT_TRUE(VectorNear(world.GetPose(still).position, {5, 10, 0}, 1e-6f));
    }
}

TEST(PhysicsMotion, GravityChangedWhileAsleepAppliesOnWaking) {
    PhysicsWorld world;
    BodyDesc d = SphereBody({0, 10, 0});
    d.linearDamping = 0;
    BodyId id = world.CreateBody(d);
    ASSERT_TRUE(world.Sleep(id));
    world.SetGravity({0, -2, 0});
    ASSERT_TRUE(world.WakeUp(id));
    world.Step(DT);
    // The new gravity gives -2 * 0.02 = -0.04 in one step; a body still holding the gravity from
    // before its sleep would reach -0.1962.
    EXPECT_TRUE(VectorNear(world.GetVelocity(id), {0, -0.04f, 0}, 1e-5f));
}

TEST(PhysicsMotion, SleepingBodyStaysUntilWoken) {
    PhysicsWorld world;
    BodyId id = world.CreateBody(SphereBody({0, 10, 0}));
    ASSERT_TRUE(world.Sleep(id));
    for (int i = 0; i < 10; ++i)
        world.Step(DT);
    EXPECT_TRUE(world.IsSleeping(id));
    // Exact equality, since a sleeping body must not be integrated at all, not even by a rounding
    // error.
    EXPECT_EQ(world.GetPose(id).position, Vector3(0, 10, 0));
    EXPECT_TRUE(world.MovedBodies().empty());
    ASSERT_TRUE(world.WakeUp(id));
    world.Step(DT);
    EXPECT_FALSE(world.IsSleeping(id));
    EXPECT_LT(world.GetPose(id).position.y, 10.0f);
    ASSERT_EQ(world.MovedBodies().size(), 1u);
    EXPECT_EQ(world.MovedBodies()[0].id, id);
}

TEST(PhysicsMotion, MovedBodiesListsOnlyAwakeDynamicBodies) {
    PhysicsWorld world;
    world.CreateBody(FloorBody(1));
    BodyId falling = world.CreateBody(SphereBody({0, 3, 0}, 0.25f, 1.0f, 11));
    BodyDesc kinematic = SphereBody({2, 3, 0}, 0.25f, 1.0f, 12);
    kinematic.isKinematic = true;
    BodyId mover = world.CreateBody(kinematic);
    BodyId sleeper = world.CreateBody(SphereBody({4, 3, 0}, 0.25f, 1.0f, 13));
    world.Sleep(sleeper);
    BodyDesc off = SphereBody({6, 3, 0}, 0.25f, 1.0f, 14);
    off.enabled = false;
    world.CreateBody(off);

    // The kinematic body really changes place in this step, so its absence from the list comes
    // from its kind and not from standing still.
    world.SetPose(mover, {2, 3.1f, 0}, {});
    world.Step(DT);
    ASSERT_EQ(world.MovedBodies().size(), 1u);
    const MovedBody& m = world.MovedBodies()[0];
    EXPECT_EQ(m.id, falling);
    EXPECT_EQ(m.userData, 11u);
    const BodyPose pose = world.GetPose(falling);
    EXPECT_EQ(m.position, pose.position);
    EXPECT_EQ(m.rotation, pose.rotation);
    EXPECT_LT(m.position.y, 3.0f);
    EXPECT_EQ(world.ActiveBodyCount(), 1u);
    // The disabled body counts here too, though only the falling one is active.
    EXPECT_EQ(world.BodyCount(), 5u);
    EXPECT_GT(world.LastStepMicroseconds(), 0.0);
}

TEST(PhysicsMotion, KinematicBodyFollowsPoseAndPushesDynamicOne) {
    PhysicsWorld world;
    world.CreateBody(FloorBody());
    BodyId crate = world.CreateBody(BoxBody({0, 0.25f, 0}, {0.25f, 0.25f, 0.25f}, 1.0f));
    BodyDesc pusherDesc = BoxBody({-1, 0.25f, 0}, {0.25f, 0.25f, 0.25f}, 5.0f);
    pusherDesc.isKinematic = true;
    BodyId pusher = world.CreateBody(pusherDesc);
    bool touched = false;
    for (int i = 1; i <= 40; ++i) {
        // Moves 0.05 per step, from x = -1 to 1 after 40 steps. The crate stands at 0 and both
        // reach 0.25 to each side, so the faces meet with the pusher at -0.5, around step 10.
        const Vector3 target{-1 + 0.05f * i, 0.25f, 0};
        world.SetPose(pusher, target, {});
        world.Step(DT);
        // Nothing deflects a kinematic body; it is where it was told to be.
        EXPECT_EQ(world.GetPose(pusher).position, target);
        // A pair may be named in either order, so both are accepted.
        for (const ContactEvent& e : world.ContactEvents())
            if ((e.a == crate && e.b == pusher) || (e.a == pusher && e.b == crate))
                touched = touched || !e.trigger;
    }
    EXPECT_TRUE(touched);
    // The test sets no velocity; it comes from the pose change over one step, 0.05 / 0.02 = 2.5.
    EXPECT_TRUE(VectorNear(world.GetVelocity(pusher), {2.5f, 0, 0}, 1e-3f));
    // The pusher's leading face ended at x = 1.25; the crate is ahead of it, not inside or behind.
    EXPECT_GT(world.GetPose(crate).position.x, 1.45f);
}

TEST(PhysicsMotion, ChangingMassOrKinematicChangesWhatMoves) {
    struct Case {
        const char* name;
        float mass;
        bool kinematic;
        void (*change)(PhysicsWorld&, BodyId);
        bool fallsBefore, fallsAfter;
    };
    const Case cases[] = {
        {"static given mass", 0, false, [](PhysicsWorld& w, BodyId id) { w.SetMass(id, 2); }, false, true},
        {"dynamic made static", 1, false, [](PhysicsWorld& w, BodyId id) { w.SetMass(id, 0); }, true, false},
        {"kinematic released", 1, true, [](PhysicsWorld& w, BodyId id) { w.SetKinematic(id, false); }, false,
         true},
        {"dynamic made kinematic", 1, false, [](PhysicsWorld& w, BodyId id) { w.SetKinematic(id, true); },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        BodyDesc d = SphereBody({0, 10, 0}, 0.25f, c.mass);
        d.isKinematic = c.kinematic;
        BodyId id = world.CreateBody(d);
        for (int i = 0; i < 5; ++i)
            world.Step(DT);
        const float y0 = world.GetPose(id).position.y;
        EXPECT_EQ(y0 < 10.0f, c.fallsBefore);
        c.change(world, id);
        for (int i = 0; i < 5; ++i)
            world.Step(DT);
        // A body made static or kinematic must stop dead: speed kept from its fall would carry it
        // below y0 and fail this.
        EXPECT_EQ(world.GetPose(id).position.y < y0, c.fallsAfter);
    }
}

TEST(PhysicsMotion, UseGravityTogglesAtRuntime) {
    PhysicsWorld world;
    BodyDesc d = SphereBody({0, 10, 0});
    d.linearDamping = 0;
    BodyId id = world.CreateBody(d);
    world.Step(DT);
    ASSERT_TRUE(world.SetUseGravity(id, false));
    // The speed from the one step with gravity, about -0.1962 in y; it must neither grow nor fade
    // over the next five steps.
    const Vector3 coasting = world.GetVelocity(id);
    for (int i = 0; i < 5; ++i)
        world.Step(DT);
    EXPECT_TRUE(VectorNear(world.GetVelocity(id), coasting, 1e-6f));
    ASSERT_TRUE(world.SetUseGravity(id, true));
    world.Step(DT);
    // One step's gain only: the five steps without gravity are not made up for.
    EXPECT_TRUE(VectorNear(world.GetVelocity(id), coasting + Vector3(0, -9.81f * DT, 0), 1e-5f));
}
