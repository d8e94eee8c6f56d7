#pragma once
// Base of the collider components: a shape in its object's space that the physics system turns into a body.
#include "platform/engine/Component.h"
#include "platform/physics/ColliderShape.h"

namespace kw {

class Rigidbody;

class Collider : public Component {
  public:
    const char* TypeName() const override { return "Collider"; }

    bool isTrigger = false;
    Vector3 center;
    float friction = 0.5f;
    float bounciness = 0.0f;

    virtual ColliderShape Shape() const = 0;
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

} // namespace kw
