#pragma once
// A cylinder collider (coins, pillars); direction 0, 1, 2 is the x, y or z axis.
#include "platform/physics/RoundCollider.h"

namespace kw {

class CylinderCollider : public RoundCollider {
  public:
    const char* TypeName() const override { return "CylinderCollider"; }
    ColliderShape Shape() const override {
        return ColliderShape::Cylinder(radius(), height(), direction(), center());
    }
};

} // namespace kw
