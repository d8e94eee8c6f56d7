#pragma once
// Everything needed to create a body: its shapes, pose, mass and surface.
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/ColliderShape.h"

#include <cstdint>
#include <vector>

namespace kw {

struct BodyDesc {
    std::vector<ColliderShape> shapes;
    Vector3 position;
    Quaternion rotation;
    // Baked into the shapes at creation; a rotated child box or round shape takes the scale along its own
    // axes.
    Vector3 scale{1, 1, 1};
    // > 0 dynamic, 0 static. A kinematic body keeps its mass for when it turns dynamic again.
    float mass = 1.0f;
    bool isKinematic = false;
    bool isTrigger = false;
    bool useGravity = true;
    bool enabled = true;
    float friction = 0.5f;
    float restitution = 0.0f;
    // Fraction of velocity lost per second, 0..1.
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    // Per world axis, 0..1; 0 freezes the axis (see PhysicsWorld::SetFactors).
    Vector3 linearFactor{1, 1, 1};
    Vector3 angularFactor{1, 1, 1};
    uint64_t userData = 0;
    // 0..31; which layers meet is set on the world.
    int layer = 0;
};

} // namespace kw
