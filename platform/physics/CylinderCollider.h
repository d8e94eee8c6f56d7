#pragma once
// A cylinder collider (coins, pillars); direction 0, 1, 2 is the x, y or z axis.
#include "platform/physics/Collider.h"

namespace kw {

class CylinderCollider : public Collider {
  public:
    const char* TypeName() const override { return "CylinderCollider"; }
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    ColliderShape Shape() const override {
        return ColliderShape::Cylinder(radius, height, direction, center);
    }
};

} // namespace kw
