#pragma once
// A collider from a named mesh: a convex hull of its points, or the exact triangles for static geometry.
#include "platform/physics/Collider.h"

#include <functional>
#include <string>
#include <vector>

namespace kw {

class MeshCollider : public Collider {
  public:
    const char* TypeName() const override { return "MeshCollider"; }
    const std::string& mesh() const { return _mesh; }
    void SetMesh(std::string mesh) {
        _mesh = std::move(mesh);
        ShapeChanged();
    }
    bool convex() const { return _convex; }
    void SetConvex(bool convex) {
        _convex = convex;
        ShapeChanged();
    }
    ColliderShape Shape() const override;

    // Meshes live in the renderer's folder; the app tells physics how to get their geometry.
    using MeshSource = std::function<bool(const std::string& name, std::vector<Vector3>& vertices,
                                          std::vector<uint32_t>& indices)>;
    static void SetMeshSource(MeshSource source);

  private:
    std::string _mesh;
    bool _convex = true;
};

} // namespace kw
