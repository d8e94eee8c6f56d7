#pragma once
// A box collider: size is the full extent along each local axis.
#include "platform/physics/Collider.h"

namespace kw {

class BoxCollider : public Collider {
  public:
    const char* TypeName() const override { return "BoxCollider"; }
    Vector3 size() const { return _size; }
    void SetSize(Vector3 size) {
        _size = size;
        ShapeChanged();
    }
    ColliderShape Shape() const override { return ColliderShape::Box(_size * 0.5f, center()); }

  private:
    Vector3 _size{1, 1, 1};
};

} // namespace kw
