#include "platform/physics/PhysicsWorld.h"

#include "PhysicsTestBodies.h"

#include <gtest/gtest.h>

using namespace kw;
using kw::test::FloorBody;
using kw::test::SphereBody;
using kw::test::VectorNear;

namespace {

constexpr float DT = 0.02f;

// Where the body's origin ends up after resting on a floor whose top is y = 0.
float RestingHeight(PhysicsWorld& world, const BodyDesc& floor, const std::vector<ColliderShape>& shapes,
                    Vector3 scale, float startY) {
    world.CreateBody(floor);
    BodyDesc d;
    d.shapes = shapes;
    d.scale = scale;
    d.position = {0, startY, 0};
    BodyId id = world.CreateBody(d);
    EXPECT_FALSE(id.IsNull());
    for (int i = 0; i < 100; ++i)
        world.Step(DT);
    return world.GetPose(id).position.y;
}

} // namespace

TEST(PhysicsShapes, EachShapeRestsAtItsSize) {
    struct Case {
        const char* name;
        std::vector<ColliderShape> shapes;
        Vector3 scale;
        float height;
    };
    const std::vector<Vector3> cube = {
        {-0.25f, -0.25f, -0.25f}, {0.25f, -0.25f, -0.25f}, {-0.25f, 0.25f, -0.25f},
        {0.25f, 0.25f, -0.25f},   {-0.25f, -0.25f, 0.25f}, {0.25f, -0.25f, 0.25f},
        {-0.25f, 0.25f, 0.25f},   {0.25f, 0.25f, 0.25f},   {0, 0, 0}};
    // 0.5 x 0.2 x 0.5: turned a quarter about z it stands 0.5 tall, and only then does the y scale apply.
    std::vector<Vector3> slab;
    for (const Vector3& p : cube)
        slab.push_back({p.x, p.y * 0.4f, p.z});
    const Case cases[] = {
        {"sphere", {ColliderShape::Sphere(0.3f)}, {1, 1, 1}, 0.3f},
        {"box", {ColliderShape::Box({0.2f, 0.4f, 0.3f})}, {1, 1, 1}, 0.4f},
        {"thin box", {ColliderShape::Box({0.5f, 0.01f, 0.5f})}, {1, 1, 1}, 0.01f},
        // Capsule height is end to end: upright it stands half its height tall, lying down its radius.
        {"capsule upright", {ColliderShape::Capsule(0.2f, 1.0f, 1)}, {1, 1, 1}, 0.5f},
        {"capsule along x", {ColliderShape::Capsule(0.2f, 1.0f, 0)}, {1, 1, 1}, 0.2f},
        {"cylinder upright", {ColliderShape::Cylinder(0.3f, 0.8f, 1)}, {1, 1, 1}, 0.4f},
        {"cylinder along z", {ColliderShape::Cylinder(0.3f, 0.8f, 2)}, {1, 1, 1}, 0.3f},
        {"hull", {ColliderShape::ConvexHull(cube)}, {1, 1, 1}, 0.25f + 0.01f},
        {"turned box child",
         {ColliderShape::Box({0.1f, 0.4f, 0.1f}, {}, Quaternion::Euler(0, 0, 90))},
         {1, 1, 1},
         0.1f},
        {"offset child", {ColliderShape::Box({0.2f, 0.2f, 0.2f}, {0, -0.3f, 0})}, {1, 1, 1}, 0.5f},
        {"scaled sphere", {ColliderShape::Sphere(0.2f)}, {2, 2, 2}, 0.4f},
        {"scaled box", {ColliderShape::Box({0.1f, 0.1f, 0.1f})}, {1, 3, 1}, 0.3f},
        {"scaled offset child", {ColliderShape::Sphere(0.1f, {0, -0.1f, 0})}, {2, 2, 2}, 0.4f},
        {"scaled turned hull",
         {ColliderShape::ConvexHull(slab, {}, Quaternion::Euler(0, 0, 90))},
         {1, 2, 1},
         0.5f + 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        const float y = RestingHeight(world, FloorBody(), c.shapes, c.scale, c.height + 0.05f);
        EXPECT_NEAR(y, c.height, 0.015f);
    }
}

TEST(PhysicsShapes, StaticMeshHoldsUpABall) {
    // A 20 m square of two triangles at y = 0, wound either way: the mesh collides from both sides.
    const std::vector<Vector3> vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    for (const std::vector<uint32_t>& indices :
         {std::vector<uint32_t>{0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}}) {
        PhysicsWorld world;
        BodyDesc floor;
        floor.shapes = {ColliderShape::StaticMesh(vertices, indices)};
        floor.mass = 0;
        const float y = RestingHeight(world, floor, {ColliderShape::Sphere(0.25f)}, {1, 1, 1}, 1.0f);
        EXPECT_NEAR(y, 0.25f, 0.015f);
    }
}
