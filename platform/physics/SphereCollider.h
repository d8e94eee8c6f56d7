/*
 * Builds its shape from the current radius and centre on each request, and reports a radius change
 * only after storing it.
 */
#pragma once
// A sphere collider around its centre.
#include "platform/physics/Collider.h"

namespace kw {

class SphereCollider : public Collider {
  public:
    const char* TypeName() const override { return "SphereCollider"; }
    float radius() const { return _radius; }
    void SetRadius(float radius) {
        _radius = radius;
        ShapeChanged();
    }
    ColliderShape Shape() const override { return ColliderShape::Sphere(_radius, center()); }

  private:
    float _radius = 0.5f;
};

} // namespace kw
