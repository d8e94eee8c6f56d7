/*
 * Describes collision primitives as plain values and decides whether they can be built. The
 * factories fill in only the fields their kind uses and check nothing; the rest keep their
 * defaults, so equal arguments give shapes that compare equal. Validate is the gate:
 * BulletShape::Build runs it on each shape before handing any numbers to Bullet, and relies on
 * what it rules out.
 */
#include "platform/physics/ColliderShape.h"

#include <cmath>
#include <utility>

namespace kw {

namespace {

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// True when the points span a volume; a flat or collinear cloud makes a hull the solver cannot use.
bool SpansVolume(const std::vector<Vector3>& points) {
    // Looks for a point away from the first one, then one off the line through both, then one off
    // the plane of all three. (0,0,0), (1,0,0), (0,1,0) and (0,0,1) pass; with (1,1,0) as the
    // fourth, every point lies in the plane and the result is false. The list must not be empty.
    const Vector3 o = points[0];
    float scale = 0;
    for (const Vector3& p : points)
        scale = std::fmax(scale, (p - o).Magnitude());
    if (scale <= 0) return false;
    // The tolerance grows with the cloud: if the farthest point is 10 units away, 0.001 counts as
    // flat.
    const float eps = 1e-4f * scale;
    size_t i = 1;
    while (i < points.size() && (points[i] - o).Magnitude() <= eps)
        ++i;
    if (i == points.size()) return false;
    const Vector3 u = points[i] - o;
    Vector3 n;
    for (++i; i < points.size(); ++i) {
        // The length of this cross product is the length of u times the point's distance from the
        // line, hence a limit with two length factors.
        n = Vector3::Cross(u, points[i] - o);
        if (n.Magnitude() > eps * scale) break;
    }
    if (i >= points.size()) return false;
    // At unit length, the dot product below is the plain distance from the plane.
    const Vector3 normal = n.Normalized();
    for (const Vector3& p : points)
        if (std::fabs(Vector3::Dot(p - o, normal)) > eps) return true;
    return false;
}

} // namespace

ColliderShape ColliderShape::Box(Vector3 halfExtents, Vector3 center, Quaternion rotation) {
    ColliderShape s;
    s.kind = Kind::Box;
    s.halfExtents = halfExtents;
    s.center = center;
    s.rotation = rotation;
    return s;
}

ColliderShape ColliderShape::Sphere(float radius, Vector3 center) {
    ColliderShape s;
    s.kind = Kind::Sphere;
    s.radius = radius;
    s.center = center;
    return s;
}

ColliderShape ColliderShape::Capsule(float radius, float height, int axis, Vector3 center,
                                     Quaternion rotation) {
    ColliderShape s;
    s.kind = Kind::Capsule;
    s.radius = radius;
    s.height = height;
    s.axis = axis;
    s.center = center;
    s.rotation = rotation;
    return s;
}

ColliderShape ColliderShape::Cylinder(float radius, float height, int axis, Vector3 center,
                                      Quaternion rotation) {
    // A cylinder uses the same fields as a capsule; only the kind differs.
    ColliderShape s = Capsule(radius, height, axis, center, rotation);
    s.kind = Kind::Cylinder;
    return s;
}

ColliderShape ColliderShape::ConvexHull(std::vector<Vector3> points, Vector3 center, Quaternion rotation) {
    ColliderShape s;
    s.kind = Kind::ConvexHull;
    s.points = std::move(points);
    s.center = center;
    s.rotation = rotation;
    return s;
}

ColliderShape ColliderShape::StaticMesh(std::vector<Vector3> vertices, std::vector<uint32_t> indices,
                                        Vector3 center, Quaternion rotation) {
    ColliderShape s;
    s.kind = Kind::StaticMesh;
    s.points = std::move(vertices);
    s.indices = std::move(indices);
    s.center = center;
    s.rotation = rotation;
    return s;
}

// Returns the first fault found. Sizes are judged before the body's scale is applied.
std::string ColliderShape::Validate() const {
    if (!Finite(center)) return "centre is not finite";
    if (!Finite(rotation)) return "rotation is not finite";
    const float qLen = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z +
                                 rotation.w * rotation.w);
    // A quaternion this short has no usable direction to normalise; other lengths are accepted.
    if (qLen < 1e-6f) return "rotation is a zero quaternion";
    switch (kind) {
    case Kind::Box:
        if (!Finite(halfExtents) || !(halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0))
            return "box half extents must be positive";
        return {};
    case Kind::Sphere:
        if (!(std::isfinite(radius) && radius > 0)) return "sphere radius must be positive";
        return {};
    case Kind::Capsule:
    case Kind::Cylinder: {
        const char* name = kind == Kind::Capsule ? "capsule" : "cylinder";
        if (!(std::isfinite(radius) && radius > 0)) return std::string(name) + " radius must be positive";
        if (!(std::isfinite(height) && height > 0)) return std::string(name) + " height must be positive";
        // Equality is allowed and describes a sphere: radius 0.5 needs a height of at least 1.
        if (kind == Kind::Capsule && height < 2 * radius)
            return "capsule height is end to end and cannot be less than twice the radius";
        // The axis later indexes the scale and the half extents, so it must be in range.
        if (axis < 0 || axis > 2) return std::string(name) + " axis must be 0, 1 or 2";
        return {};
    }
    case Kind::ConvexHull:
        // Four points are the fewest that can enclose a volume, and SpansVolume reads the first
        // without asking.
        if (points.size() < 4) return "convex hull needs at least 4 points";
        for (const Vector3& p : points)
            if (!Finite(p)) return "convex hull point is not finite";
        if (!SpansVolume(points)) return "convex hull points are flat or collinear";
        return {};
    case Kind::StaticMesh: {
        if (points.size() < 3) return "mesh needs at least 3 vertices";
        if (indices.empty() || indices.size() % 3 != 0)
            return "mesh index count must be a positive multiple of 3";
        for (const Vector3& p : points)
            if (!Finite(p)) return "mesh vertex is not finite";
        bool anyArea = false;
        for (size_t i = 0; i < indices.size(); i += 3) {
            // Must come before the points are read. The loop does not stop at the first triangle
            // with area, so every index gets checked.
            if (indices[i] >= points.size() || indices[i + 1] >= points.size() ||
                indices[i + 2] >= points.size())
                return "mesh index out of range";
            const Vector3 a = points[indices[i]], b = points[indices[i + 1]], c = points[indices[i + 2]];
            // The cross product is twice the triangle's area, so this asks for an area above 5e-7.
            // Thin triangles are tolerated as long as one passes.
            if (Vector3::Cross(b - a, c - a).SqrMagnitude() > 1e-12f) anyArea = true;
        }
        if (!anyArea) return "mesh has no triangle with area";
        return {};
    }
    }
    // Reached only when kind holds a value outside the enum.
    return "unknown shape kind";
}

} // namespace kw
