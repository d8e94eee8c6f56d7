#pragma once
// A capsule collider; direction 0, 1, 2 is the x, y or z axis; height includes the caps.
#include "platform/physics/Collider.h"

namespace kw {

class CapsuleCollider : public Collider {
  public:
    const char* TypeName() const override { return "CapsuleCollider"; }
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    ColliderShape Shape() const override { return ColliderShape::Capsule(radius, height, direction, center); }
};

} // namespace kw
