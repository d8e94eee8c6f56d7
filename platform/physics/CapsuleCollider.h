#pragma once
// A capsule collider; direction 0, 1, 2 is the x, y or z axis; height includes the caps.
#include "platform/physics/RoundCollider.h"

namespace kw {

class CapsuleCollider : public RoundCollider {
  public:
    const char* TypeName() const override { return "CapsuleCollider"; }
    ColliderShape Shape() const override {
        return ColliderShape::Capsule(radius(), height(), direction(), center());
    }
};

} // namespace kw
