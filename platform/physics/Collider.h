#pragma once
// Base of the collider components: a shape in its object's space that the physics system turns into a body.
// The trigger switch and the surface take effect at once, a new size or centre at the next step; the first
// enabled collider of an object decides trigger and surface for its body.
#include "platform/engine/Component.h"
#include "platform/physics/ColliderShape.h"

#include <string>

namespace kw {

class Rigidbody;

class Collider : public Component {
  public:
    const char* TypeName() const override { return "Collider"; }

    bool isTrigger() const { return _isTrigger; }
    void SetTrigger(bool trigger);
    Vector3 center() const { return _center; }
    void SetCenter(Vector3 center);
    float friction() const { return _friction; }
    void SetFriction(float friction);
    float bounciness() const { return _bounciness; }
    void SetBounciness(float bounciness);

    // What is wrong with a value for the setting, or empty; the setters and documents share these checks.
    static std::string FrictionError(float friction);
    static std::string BouncinessError(float bounciness);

    virtual ColliderShape Shape() const = 0;
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  protected:
    // A subclass's size changed: the body takes the new shape at the next step.
    void ShapeChanged();

  private:
    bool _isTrigger = false;
    Vector3 _center;
    float _friction = 0.5f;
    float _bounciness = 0.0f;
};

} // namespace kw
