#pragma once
// One collision primitive of a body, placed in the body's local frame.
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kw {

struct ColliderShape {
    enum class Kind : uint8_t { Box, Sphere, Capsule, Cylinder, ConvexHull, StaticMesh };

    Kind kind = Kind::Box;
    Vector3 center;
    Quaternion rotation;
    Vector3 halfExtents{0.5f, 0.5f, 0.5f}; // Box
    float radius = 0.5f;                   // Sphere, Capsule, Cylinder
    float height = 1.0f;                   // Capsule (end to end, caps included), Cylinder
    int axis = 1;                          // Capsule, Cylinder: 0 = x, 1 = y, 2 = z
    std::vector<Vector3> points;           // ConvexHull points, StaticMesh vertices
    std::vector<uint32_t> indices;         // StaticMesh: three per triangle

    static ColliderShape Box(Vector3 halfExtents, Vector3 center = {}, Quaternion rotation = {});
    static ColliderShape Sphere(float radius, Vector3 center = {});
    static ColliderShape Capsule(float radius, float height, int axis = 1, Vector3 center = {},
                                 Quaternion rotation = {});
    static ColliderShape Cylinder(float radius, float height, int axis = 1, Vector3 center = {},
                                  Quaternion rotation = {});
    static ColliderShape ConvexHull(std::vector<Vector3> points, Vector3 center = {},
                                    Quaternion rotation = {});
    // Only for static bodies: a concave mesh cannot be given mass or moved by the solver.
    static ColliderShape StaticMesh(std::vector<Vector3> vertices, std::vector<uint32_t> indices,
                                    Vector3 center = {}, Quaternion rotation = {});

    // Exactly the same numbers: bodies with equal shapes share one built shape.
    bool operator==(const ColliderShape&) const = default;

    // Empty when the shape can be built; otherwise what is wrong with it, for the error log.
    std::string Validate() const;
};

} // namespace kw
