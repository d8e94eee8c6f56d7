#pragma once
// Owns the Bullet collision shapes built from one body's ColliderShapes; Bullet types stay behind the .cpp.
#include "platform/engine/Vector3.h"
#include "platform/physics/ColliderShape.h"

#include <memory>
#include <string>
#include <vector>

class btCollisionShape;
class btTriangleIndexVertexArray;

namespace kw {

class BulletShape {
  public:
    // Hulls are rounded outward by this much; Bullet's default 4 cm would swell a 15 cm piece by a quarter.
    static constexpr float HULL_MARGIN = 0.01f;

    // Null and a reason in error when a shape is invalid; scale must be positive.
    static std::unique_ptr<BulletShape> Build(const std::vector<ColliderShape>& shapes, Vector3 scale,
                                              std::string& error);
    ~BulletShape();
    BulletShape(const BulletShape&) = delete;
    BulletShape& operator=(const BulletShape&) = delete;

    btCollisionShape* Root() const { return _root; }
    bool HasMesh() const { return _hasMesh; }

  private:
    BulletShape() = default;

    struct MeshData;
    std::vector<std::unique_ptr<btCollisionShape>> _parts;
    std::vector<std::unique_ptr<MeshData>> _meshes;
    btCollisionShape* _root = nullptr;
    bool _hasMesh = false;
};

} // namespace kw
