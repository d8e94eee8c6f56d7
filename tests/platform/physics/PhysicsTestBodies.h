/*
 * Builds single-shape body descriptions for tests to place in a physics world, and compares
 * vectors within a tolerance, with a failure message that shows both.
 */
#pragma once
// Body descriptions the physics tests build their scenes from.
#include "platform/physics/BodyDesc.h"

#include <gtest/gtest.h>

namespace kw::test {

inline BodyDesc SphereBody(Vector3 position, float radius = 0.25f, float mass = 1.0f, uint64_t user = 0) {
    BodyDesc d;
    d.shapes = {ColliderShape::Sphere(radius)};
    d.position = position;
    d.mass = mass;
    d.userData = user;
    // Zero damping, so spin is not bled away from step to step.
    d.angularDamping = 0;
    return d;
}

inline BodyDesc BoxBody(Vector3 position, Vector3 halfExtents, float mass, uint64_t user = 0) {
    BodyDesc d;
    d.shapes = {ColliderShape::Box(halfExtents)};
    d.position = position;
    d.mass = mass;
    d.userData = user;
    d.angularDamping = 0;
    return d;
}

// A static slab whose top face is at y = 0.
inline BodyDesc FloorBody(uint64_t user = 0) {
    // Mass 0 makes the box static. Centre -0.5 plus half extent 0.5 puts the top at 0.
    return BoxBody({0, -0.5f, 0}, {10, 0.5f, 10}, 0, user);
}

inline testing::AssertionResult VectorNear(Vector3 actual, Vector3 expected, float tolerance) {
    // Limits the straight-line distance, not each axis. A NaN component fails, since the
    // comparison is then false.
    if ((actual - expected).Magnitude() <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within " << tolerance
           << " of (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

} // namespace kw::test
