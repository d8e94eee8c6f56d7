/*
 * Gives the physics world bad input of three kinds: body descriptions it must not build, ids that
 * name no live body, and wrong arguments for bodies that do exist. Each refusal has to show in two
 * ways, through the returned value where the call has one and through exactly one logged error.
 * The tests then read the world again to show that the refused calls left no trace. Tables of
 * named cases drive most of this, with a new LogCapture per case so that the counts do not add up
 * across cases.
 */
#include "platform/physics/PhysicsWorld.h"

#include "LogCapture.h"
#include "PhysicsTestBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace kw;
using kw::test::BoxBody;
using kw::test::FloorBody;
using kw::test::LogCapture;
using kw::test::SphereBody;
using kw::test::VectorNear;

namespace {

// NaN makes every ordered comparison false, so a check such as "mass < 0" lets it through. That is
// why it gets cases of its own.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Builds a body from a single shape. The mass of 1 suits the convex shapes; mesh cases pass 0,
// since a mesh on a body with mass is refused for that reason alone and would hide the fault under
// test.
BodyDesc WithShape(ColliderShape shape, float mass = 1) {
    BodyDesc d;
    d.shapes = {std::move(shape)};
    d.mass = mass;
    return d;
}

} // namespace

TEST(PhysicsBadInput, InvalidDescriptionsAreRefusedWithAnError) {
    // Four points with y = 0 throughout: enough of them for a hull, but they enclose no volume.
    // The triangle below has three vertices, so its valid indices are 0 to 2.
    const std::vector<Vector3> flat = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    const std::vector<Vector3> tri = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    struct Case {
        const char* name;
        BodyDesc desc;
    };
    // Takes the description by value, so each case starts from the same untouched ball and differs
    // from it in one respect.
    auto edit = [](BodyDesc d, const std::function<void(BodyDesc&)>& f) {
        f(d);
        return d;
    };
    const BodyDesc ball = SphereBody({});
    // Several cases sit just past a limit: layer 32, index 3 into three vertices, two indices
    // where a triangle takes three, and a triangle that names vertex 1 twice and so has no area.
    // The last three use a sound mesh, where the way the body uses it is the fault.
    const Case cases[] = {
        {"no shapes", edit(ball, [](BodyDesc& d) { d.shapes.clear(); })},
        {"negative mass", edit(ball, [](BodyDesc& d) { d.mass = -1; })},
        {"NaN mass", edit(ball, [](BodyDesc& d) { d.mass = NaN; })},
        {"NaN position", edit(ball, [](BodyDesc& d) { d.position.y = NaN; })},
        {"zero rotation", edit(ball,
                               [](BodyDesc& d) {
                                   // A quaternion of length zero cannot be normalised, so it
                                   // describes no rotation.
                                   d.rotation = {0, 0, 0, 0};
                               })},
        {"zero scale", edit(ball,
                            [](BodyDesc& d) {
                                // One zero axis is enough to flatten the shape, even with the
                                // other two at 1.
                                d.scale = {1, 0, 1};
                            })},
        {"negative scale", edit(ball,
                                [](BodyDesc& d) {
                                    d.scale = {-1, 1, 1};
                                })},
        {"restitution above 1", edit(ball, [](BodyDesc& d) { d.restitution = 2; })},
        {"negative friction", edit(ball, [](BodyDesc& d) { d.friction = -0.1f; })},
        {"damping above 1", edit(ball, [](BodyDesc& d) { d.linearDamping = 1.5f; })},
        {"layer out of range", edit(ball, [](BodyDesc& d) { d.layer = 32; })},
        {"zero sphere", WithShape(ColliderShape::Sphere(0))},
        {"flat box", WithShape(ColliderShape::Box({1, 0, 1}))},
        {"short capsule", WithShape(ColliderShape::Capsule(0.5f, 0.5f))},
        {"capsule axis 3", WithShape(ColliderShape::Capsule(0.1f, 1, 3))},
        {"cylinder without height", WithShape(ColliderShape::Cylinder(0.1f, 0))},
        {"hull of 3 points", WithShape(ColliderShape::ConvexHull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}))},
        {"flat hull", WithShape(ColliderShape::ConvexHull(flat))},
        {"hull of one repeated point",
         WithShape(ColliderShape::ConvexHull({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}))},
        {"hull with NaN",
         WithShape(ColliderShape::ConvexHull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, NaN}}))},
        {"mesh index out of range", WithShape(ColliderShape::StaticMesh(tri, {0, 1, 3}), 0)},
        {"mesh index count", WithShape(ColliderShape::StaticMesh(tri, {0, 1}), 0)},
        {"mesh without area", WithShape(ColliderShape::StaticMesh(tri, {0, 1, 1}), 0)},
        {"mesh on a dynamic body", WithShape(ColliderShape::StaticMesh(tri, {0, 1, 2}), 1)},
        {"mesh on a kinematic body", edit(WithShape(ColliderShape::StaticMesh(tri, {0, 1, 2}), 0),
                                          [](BodyDesc& d) { d.isKinematic = true; })},
        {"mesh trigger", edit(WithShape(ColliderShape::StaticMesh(tri, {0, 1, 2}), 0),
                              [](BodyDesc& d) { d.isTrigger = true; })},
    };
    PhysicsWorld world;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_TRUE(world.CreateBody(c.desc).IsNull());
        // Exactly one error: a silent refusal fails here, and so does one fault reported twice.
        EXPECT_EQ(log.ErrorCount(), 1u);
    }
    // A refused description must not leave a half-made body behind in the count.
    EXPECT_EQ(world.BodyCount(), 0u);
    // The same world still takes a valid body afterwards.
    EXPECT_FALSE(world.CreateBody(WithShape(ColliderShape::StaticMesh(tri, {0, 1, 2}), 0)).IsNull());
}

TEST(PhysicsBadInput, StaleAndNullIdsAreRejectedAndTouchNothing) {
    PhysicsWorld world;
    BodyId stale = world.CreateBody(SphereBody({0, 5, 0}));
    ASSERT_TRUE(world.DestroyBody(stale));
    // The new body takes over the freed slot. It has no gravity and carries the value 42, so later
    // changes in its pose, velocity or user data can come only from a call that wrongly reached
    // it.
    BodyDesc d = SphereBody({1, 5, 0}, 0.25f, 1.0f, 42);
    d.useGravity = false;
    BodyId tenant = world.CreateBody(d);
    // Both ids now share an index, so an index check alone would accept the stale one. Without the
    // reuse the test would prove much less, so it stops here.
    ASSERT_EQ(tenant.index, stale.index) << "the test needs the slot reused";
    EXPECT_FALSE(world.IsValid(stale));
    EXPECT_TRUE(world.IsValid(tenant));

    // Each entry reduces its call to a bool that must be false for a bad id. The arguments differ
    // plainly from the tenant's state, for instance position 9, 9, 9 or an impulse of 100, so a
    // call that hit the wrong body would show in the checks after the loop.
    const std::pair<const char*, std::function<bool(BodyId)>> calls[] = {
        {"DestroyBody", [&](BodyId id) { return world.DestroyBody(id); }},
        {"SetEnabled", [&](BodyId id) { return world.SetEnabled(id, false); }},
        {"EnableAt", [&](BodyId id) { return world.EnableAt(id, {9, 9, 9}, {}); }},
        {"SetPose",
         [&](BodyId id) {
             return world.SetPose(id, {9, 9, 9}, {});
         }},
        {"SetVelocity",
         [&](BodyId id) {
             return world.SetVelocity(id, {3, 0, 0});
         }},
        {"SetAngularVelocity",
         [&](BodyId id) {
             return world.SetAngularVelocity(id, {3, 0, 0});
         }},
        {"SetKinematic", [&](BodyId id) { return world.SetKinematic(id, true); }},
        {"SetUseGravity", [&](BodyId id) { return world.SetUseGravity(id, true); }},
        {"SetMass", [&](BodyId id) { return world.SetMass(id, 0); }},
        {"Sleep", [&](BodyId id) { return world.Sleep(id); }},
        {"WakeUp", [&](BodyId id) { return world.WakeUp(id); }},
        {"AddForce",
         [&](BodyId id) {
             return world.AddForce(id, {0, 100, 0}, ForceMode::Impulse);
         }},
        {"AddTorque",
         [&](BodyId id) {
             return world.AddTorque(id, {0, 100, 0}, ForceMode::Impulse);
         }},
        {"AddForceAtPosition",
         [&](BodyId id) {
             return world.AddForceAtPosition(id, {0, 100, 0}, {});
         }},
        {"IsEnabled", [&](BodyId id) { return world.IsEnabled(id); }},
        {"GetUserData", [&](BodyId id) { return world.GetUserData(id) != 0; }},
    };
    // Three ways to be invalid: an id whose body is gone, a default-made one, and an index of 999
    // in a world that has held no more than one body at a time.
    for (BodyId bad : {stale, BodyId{}, BodyId{999, 1}}) {
        for (const auto& [name, call] : calls) {
            SCOPED_TRACE(name);
            LogCapture log;
            EXPECT_FALSE(call(bad));
            EXPECT_EQ(log.ErrorCount(), 1u);
        }
        LogCapture log;
        // These getters have no bool to return, so a bad id gives zero vectors, with one error for
        // each of the two calls.
        EXPECT_EQ(world.GetPose(bad).position, Vector3{});
        EXPECT_EQ(world.GetVelocity(bad), Vector3{});
        EXPECT_EQ(log.ErrorCount(), 2u);
    }
    // A force that was wrongly stored would show only as motion once time passes, so the world is
    // stepped before the tenant is checked.
    world.Step(0.02f);
    EXPECT_TRUE(world.IsValid(tenant));
    EXPECT_TRUE(world.IsEnabled(tenant));
    EXPECT_TRUE(VectorNear(world.GetPose(tenant).position, {1, 5, 0}, 1e-6f));
    EXPECT_EQ(world.GetVelocity(tenant), Vector3{});
    EXPECT_EQ(world.GetUserData(tenant), 42u);
    EXPECT_EQ(world.BodyCount(), 1u);
}

TEST(PhysicsBadInput, WrongArgumentsOnALiveBodyAreRefused) {
    PhysicsWorld world;
    // Four bodies for four sets of rules: a static floor, a moving ball, a static mesh, and a body
    // that is valid but disabled.
    BodyId floor = world.CreateBody(FloorBody());
    BodyId ball = world.CreateBody(SphereBody({0, 3, 0}));
    BodyDesc meshDesc;
    meshDesc.shapes = {ColliderShape::StaticMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2})};
    meshDesc.mass = 0;
    BodyId mesh = world.CreateBody(meshDesc);
    BodyDesc offDesc = SphereBody({5, 3, 0});
    offDesc.enabled = false;
    BodyId off = world.CreateBody(offDesc);

    // The ids are all live here, so a refusal must come from the argument or from the kind of
    // body: static ones take no velocity, force, torque or sleep, and the mesh takes neither mass
    // nor kinematic mode.
    const std::pair<const char*, std::function<bool()>> calls[] = {
        {"pose NaN",
         [&] {
             return world.SetPose(ball, {NaN, 0, 0}, {});
         }},
        {"pose zero rotation",
         [&] {
             return world.SetPose(ball, {}, {0, 0, 0, 0});
         }},
        {"velocity NaN",
         [&] {
             return world.SetVelocity(ball, {0, NaN, 0});
         }},
        {"velocity of a static body",
         [&] {
             return world.SetVelocity(floor, {1, 0, 0});
         }},
        {"force NaN",
         [&] {
             return world.AddForce(ball, {NaN, 0, 0});
         }},
        {"force on a static body",
         [&] {
             return world.AddForce(floor, {0, 10, 0});
         }},
        {"force on a disabled body",
         [&] {
             return world.AddForce(off, {0, 10, 0});
         }},
        {"torque on a static body",
         [&] {
             return world.AddTorque(floor, {0, 10, 0});
         }},
        {"negative mass", [&] { return world.SetMass(ball, -2); }},
        {"mass on a mesh", [&] { return world.SetMass(mesh, 1); }},
        {"kinematic mesh", [&] { return world.SetKinematic(mesh, true); }},
        {"sleep a static body", [&] { return world.Sleep(floor); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_FALSE(call());
        EXPECT_EQ(log.ErrorCount(), 1u);
    }
    // The old values must survive, which requires checking an argument before storing it.
    EXPECT_EQ(world.GetMass(ball), 1.0f);
    EXPECT_EQ(world.GetMass(mesh), 0.0f);
    EXPECT_FALSE(world.IsKinematic(mesh));
    EXPECT_EQ(world.GetPose(ball).position, Vector3(0, 3, 0));

    // A step must be positive and finite. The ball hangs at y = 3 under gravity, so a step that
    // ran anyway could show in its position.
    for (float dt : {0.0f, -0.02f, NaN, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(dt);
        LogCapture log;
        world.Step(dt);
        EXPECT_EQ(log.ErrorCount(), 1u);
        EXPECT_EQ(world.GetPose(ball).position, Vector3(0, 3, 0));
    }
    {
        LogCapture log;
        // Both boxes are centred on the ball, so an empty answer comes from the refusal and not
        // from a lack of bodies there. The first has no extent along x, the second a zero
        // rotation.
        EXPECT_TRUE(world.OverlapBox({0, 3, 0}, {0, 1, 1}).empty());
        EXPECT_TRUE(world.OverlapBox({0, 3, 0}, {1, 1, 1}, {0, 0, 0, 0}).empty());
        world.SetLayerCollision(32, 0, false);
        world.SetGravity({0, NaN, 0});
        // One error for each of the two overlap queries, one for the layer and one for the
        // gravity.
        EXPECT_EQ(log.ErrorCount(), 4u);
        EXPECT_EQ(world.GetGravity(), Vector3(0, -9.81f, 0));
        // If layer 32 were wrapped round to 32 % 32 = 0, the refused call would have switched off
        // exactly this pair.
        EXPECT_TRUE(world.GetLayerCollision(0, 0));
    }
}
