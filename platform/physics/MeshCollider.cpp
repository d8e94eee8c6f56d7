/*
 * Builds a collider's shape from geometry fetched by name through one callback shared by all mesh
 * colliders.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/engine/Log.h"

namespace kw {

namespace {
MeshCollider::MeshSource g_source;
}

void MeshCollider::SetMeshSource(MeshSource source) {
    g_source = std::move(source);
}

ColliderShape MeshCollider::Shape() const {
    std::vector<Vector3> v;
    std::vector<uint32_t> idx;
    if (!g_source || !g_source(_mesh, v, idx) || v.empty()) {
        Log::Error("Physics", "unknown mesh \"" + _mesh + "\"; using a unit box", Path());
        return ColliderShape::Box({0.5f, 0.5f, 0.5f}, center());
    }
    // The centre is baked into the points, so the hull and mesh factories are given none.
    for (auto& p : v)
        p += center();
    if (_convex) return ColliderShape::ConvexHull(std::move(v));
    return ColliderShape::StaticMesh(std::move(v), std::move(idx));
}

} // namespace kw
