#pragma once
// A box collider: size is the full extent along each local axis.
#include "platform/physics/Collider.h"

namespace kw {

class BoxCollider : public Collider {
  public:
    const char* TypeName() const override { return "BoxCollider"; }
    Vector3 size{1, 1, 1};
    ColliderShape Shape() const override { return ColliderShape::Box(size * 0.5f, center); }
};

} // namespace kw
