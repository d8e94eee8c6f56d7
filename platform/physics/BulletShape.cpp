/*
 * Turns a body's ColliderShapes and its scale into one Bullet shape. Build checks all input first,
 * then makes one Bullet shape per entry with the scale baked into sizes and offsets, so no scale
 * is set on the Bullet side. A single shape that needs no transform becomes the root itself;
 * otherwise a compound holds the children. _parts owns the shapes and _meshes the arrays behind
 * triangle meshes, while _root only points into _parts.
 */
#include "platform/physics/BulletShape.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace kw {

// A triangle mesh keeps pointers into its vertex and index arrays, so they live together.
struct BulletShape::MeshData {
    std::vector<float> vertices;
    std::vector<int> indices;
    // Declared last, so it is destroyed before the two vectors it points into.
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

// _meshes is declared after _parts and would by default be destroyed first, so the shapes are
// released by hand here.
BulletShape::~BulletShape() {
    // The compound (pushed last) goes before its children, and every shape before the mesh arrays it reads.
    while (!_parts.empty())
        _parts.pop_back();
}

namespace {

btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}

// Validate accepts any length from 1e-6 up, so the rotation is brought to unit length here; a zero
// quaternion must be refused beforehand.
btQuaternion ToBt(Quaternion q) {
    return btQuaternion(q.x, q.y, q.z, q.w).normalized();
}

float MaxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

// The round sides of a capsule or cylinder take the larger of the two scales across its axis.
float RadialScale(Vector3 scale, int axis) {
    // With axis 1 and scale (2, 3, 4) this gives 4; the 3 only stretches the height.
    return axis == 0 ? MaxAbs(scale.y, scale.z)
                     : (axis == 1 ? MaxAbs(scale.x, scale.z) : MaxAbs(scale.x, scale.y));
}

// Only when needed: setMargin re-derives the inner extents and may move them by an ulp.
void ShrinkMargin(btCollisionShape& shape, float limit) {
    if (limit < shape.getMargin()) shape.setMargin(limit);
}

} // namespace

std::unique_ptr<BulletShape> BulletShape::Build(const std::vector<ColliderShape>& shapes, Vector3 scale,
                                                std::string& error) {
    if (shapes.empty()) {
        error = "a body needs at least one shape";
        return nullptr;
    }
    if (!(std::isfinite(scale.x) && std::isfinite(scale.y) && std::isfinite(scale.z) && scale.x > 0 &&
          scale.y > 0 && scale.z > 0)) {
        error = "scale must be positive on every axis";
        return nullptr;
    }
    // Checking every shape before building any leaves nothing half made on failure. After the loop
    // error is empty, whatever it held before.
    for (const ColliderShape& s : shapes) {
        error = s.Validate();
        if (!error.empty()) return nullptr;
    }

    std::unique_ptr<BulletShape> out(new BulletShape());
    struct Child {
        btCollisionShape* shape;
        btTransform local;
    };
    std::vector<Child> children;
    const btVector3 btScale = ToBt(scale);

    for (const ColliderShape& s : shapes) {
        // Hull and mesh points go through unscaled and are then scaled one by one. The other kinds
        // use placed, where only the centre is scaled: (1, 0, 0) at scale 2 moves to (2, 0, 0).
        const btTransform unscaled(ToBt(s.rotation), ToBt(s.center));
        const btTransform placed(unscaled.getRotation(), unscaled.getOrigin() * btScale);
        std::unique_ptr<btCollisionShape> shape;
        btTransform local = placed;
        switch (s.kind) {
        case ColliderShape::Kind::Box: {
            // The scale is applied along the box's own axes, so a rotated box under non-uniform
            // scale is only approximated.
            const btVector3 half = ToBt(s.halfExtents) * btScale;
            auto box = std::make_unique<btBoxShape>(half);
            // Bullet keeps the margin inside the box; a thin box must not end up with negative inner extents.
            ShrinkMargin(*box, 0.5f * half[half.minAxis()]);
            shape = std::move(box);
            break;
        }
        case ColliderShape::Kind::Sphere:
            // A sphere cannot become an ellipsoid, so the largest scale wins: radius 0.5 at scale
            // (1, 2, 1) gives 1.
            shape = std::make_unique<btSphereShape>(s.radius * std::max({scale.x, scale.y, scale.z}));
            // Rotation means nothing to a sphere; dropping it lets a centred one do without a
            // compound.
            local.setRotation(btQuaternion::getIdentity());
            break;
        case ColliderShape::Kind::Capsule: {
            const float r = s.radius * RadialScale(scale, s.axis);
            // Bullet measures a capsule between the cap centres, so both radii come off: radius
            // 0.5 and height 2 leave 1. Validate saw only unscaled sizes; at scale (3, 1, 1) the
            // radius is 1.5, and 2 - 3 is clamped to 0, which leaves a sphere.
            const float h = std::max(0.0f, s.height * scale[s.axis] - 2 * r);
            if (s.axis == 0)
                shape = std::make_unique<btCapsuleShapeX>(r, h);
            else if (s.axis == 1)
                shape = std::make_unique<btCapsuleShape>(r, h);
            else
                shape = std::make_unique<btCapsuleShapeZ>(r, h);
            break;
        }
        case ColliderShape::Kind::Cylinder: {
            const float r = s.radius * RadialScale(scale, s.axis);
            const float halfH = 0.5f * s.height * scale[s.axis];
            btVector3 half(r, r, r);
            half[s.axis] = halfH;
            if (s.axis == 0)
                shape = std::make_unique<btCylinderShapeX>(half);
            else if (s.axis == 1)
                shape = std::make_unique<btCylinderShape>(half);
            else
                shape = std::make_unique<btCylinderShapeZ>(half);
            // The margin lies inside a cylinder too. A coin of radius 0.5 and half height 0.05
            // gets at most 0.025.
            ShrinkMargin(*shape, 0.5f * std::min(r, halfH));
            break;
        }
        case ColliderShape::Kind::ConvexHull: {
            // Points go into the body frame, so non-uniform scale on a rotated hull is exact.
            auto hull = std::make_unique<btConvexHullShape>();
            // Passing false puts off the bounds update, which is then done once for all points.
            for (const Vector3& p : s.points)
                hull->addPoint((unscaled * ToBt(p)) * btScale, false);
            hull->recalcLocalAabb();
            hull->optimizeConvexHull();
            hull->setMargin(HULL_MARGIN);
            shape = std::move(hull);
            local.setIdentity();
            break;
        }
        case ColliderShape::Kind::StaticMesh: {
            auto mesh = std::make_unique<MeshData>();
            mesh->vertices.reserve(s.points.size() * 3);
            for (const Vector3& p : s.points) {
                const btVector3 v = (unscaled * ToBt(p)) * btScale;
                mesh->vertices.insert(mesh->vertices.end(), {v.x(), v.y(), v.z()});
            }
            mesh->indices.assign(s.indices.begin(), s.indices.end());
            // Bullet copies neither vector, so both must be complete before this and must not be
            // resized afterwards.
            mesh->array = std::make_unique<btTriangleIndexVertexArray>(
                int(mesh->indices.size() / 3), mesh->indices.data(), int(3 * sizeof(int)),
                int(s.points.size()), mesh->vertices.data(), int(3 * sizeof(float)));
            shape = std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true);
            out->_meshes.push_back(std::move(mesh));
            out->_hasMesh = true;
            local.setIdentity();
            break;
        }
        }
        // The raw pointer is taken before the move empties shape; the shape itself stays where it
        // is.
        children.push_back({shape.get(), local});
        out->_parts.push_back(std::move(shape));
    }

    // The root has no transform of its own, so any offset or rotation needs a compound, even for
    // one shape.
    const bool identity = children.size() == 1 && children[0].local.getOrigin().isZero() &&
                          children[0].local.getRotation() == btQuaternion::getIdentity();
    if (identity) {
        out->_root = children[0].shape;
    } else {
        // The flag gives the compound a bounds tree over its children, from 9 children up.
        auto compound = std::make_unique<btCompoundShape>(children.size() > 8);
        for (const Child& c : children)
            compound->addChildShape(c.local, c.shape);
        out->_root = compound.get();
        out->_parts.push_back(std::move(compound));
    }
    return out;
}

} // namespace kw
