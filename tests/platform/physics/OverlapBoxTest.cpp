#include "platform/physics/PhysicsWorld.h"

#include "PhysicsTestBodies.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kw;
using kw::test::BoxBody;
using kw::test::SphereBody;

namespace {

std::vector<BodyId> Sorted(std::vector<BodyId> ids) {
    std::sort(ids.begin(), ids.end(), [](BodyId a, BodyId b) { return a.index < b.index; });
    return ids;
}

} // namespace

TEST(PhysicsOverlap, BoxFindsExactlyTheBodiesItOverlaps) {
    PhysicsWorld world;
    world.SetGravity({});
    // Spheres of radius 0.2 along x; a compound with two parts at x = 0.5 on layer 5; a trigger cube above
    // the line at z = 1; the floor's top at y = -1; a disabled sphere in the middle of everything.
    BodyId a = world.CreateBody(SphereBody({0, 0, 0}, 0.2f));
    BodyId b = world.CreateBody(SphereBody({1, 0, 0}, 0.2f));
    BodyId c = world.CreateBody(SphereBody({2, 0, 0}, 0.2f));
    BodyId d = world.CreateBody(SphereBody({3, 0, 0}, 0.2f));
    BodyDesc pairDesc;
    pairDesc.shapes = {ColliderShape::Sphere(0.1f, {0, 0, -0.1f}), ColliderShape::Sphere(0.1f, {0, 0, 0.1f})};
    pairDesc.position = {0.5f, 0, 0};
    pairDesc.layer = 5;
    BodyId pair = world.CreateBody(pairDesc);
    BodyDesc zoneDesc = BoxBody({1, 0, 1}, {0.2f, 0.2f, 0.2f}, 0);
    zoneDesc.isTrigger = true;
    BodyId zone = world.CreateBody(zoneDesc);
    BodyId floor = world.CreateBody(BoxBody({0, -1.5f, 0}, {10, 0.5f, 10}, 0));
    BodyDesc offDesc = SphereBody({1.5f, 0, 0}, 0.2f);
    offDesc.enabled = false;
    world.CreateBody(offDesc);

    struct Case {
        const char* name;
        Vector3 center, halfExtents;
        Quaternion rotation;
        bool triggers;
        uint32_t layers;
        std::vector<BodyId> expected;
    };
    const Case cases[] = {
        {"middle of the line", {1, 0, 0}, {0.7f, 0.5f, 0.5f}, {}, true, PhysicsWorld::ALL_LAYERS, {b, pair}},
        {"layer 5 masked out", {1, 0, 0}, {0.7f, 0.5f, 0.5f}, {}, true, ~(1u << 5), {b}},
        {"reaching the trigger",
         {1, 0, 0.5f},
         {0.5f, 0.5f, 1},
         {},
         true,
         PhysicsWorld::ALL_LAYERS,
         {b, pair, zone}},
        {"triggers left out", {1, 0, 0.5f}, {0.5f, 0.5f, 1}, {}, false, PhysicsWorld::ALL_LAYERS, {b, pair}},
        // A thin bar across the line between b and c hits nothing (the disabled sphere there does not
        // count)...
        {"bar across", {1.5f, 0, 0}, {0.1f, 0.1f, 1.6f}, {}, true, PhysicsWorld::ALL_LAYERS, {}},
        // ...turned a quarter about y it lies along the line and hits all of it.
        {"bar along",
         {1.5f, 0, 0},
         {0.1f, 0.1f, 1.6f},
         Quaternion::Euler(0, 90, 0),
         true,
         PhysicsWorld::ALL_LAYERS,
         {a, b, c, d, pair}},
        {"static floor", {2, -1, 0}, {0.3f, 0.3f, 0.3f}, {}, true, PhysicsWorld::ALL_LAYERS, {floor}},
        {"empty space", {0, 5, 0}, {1, 1, 1}, {}, true, PhysicsWorld::ALL_LAYERS, {}},
    };
    std::vector<BodyId> reused;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Sorted(world.OverlapBox(k.center, k.halfExtents, k.rotation, k.triggers, k.layers)),
                  Sorted(k.expected));
        // The reusing overload must start from an empty list, not append.
        world.OverlapBox(k.center, k.halfExtents, k.rotation, k.triggers, k.layers, reused);
        EXPECT_EQ(Sorted(reused), Sorted(k.expected));
    }
}
