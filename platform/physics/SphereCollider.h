#pragma once
// A sphere collider around its centre.
#include "platform/physics/Collider.h"

namespace kw {

class SphereCollider : public Collider {
  public:
    const char* TypeName() const override { return "SphereCollider"; }
    float radius = 0.5f;
    ColliderShape Shape() const override { return ColliderShape::Sphere(radius, center); }
};

} // namespace kw
