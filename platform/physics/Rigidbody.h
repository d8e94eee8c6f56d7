#pragma once
// A dynamic or kinematic body for its object; the colliders of the same object give its shape.
#include "platform/engine/Component.h"
#include "platform/physics/BodyId.h"
#include "platform/physics/ForceMode.h"

namespace kw {

class Rigidbody : public Component {
  public:
    const char* TypeName() const override { return "Rigidbody"; }

    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    // Spin is capped like the classic engines do (7 rad/s): a hard-launched piece stays on the ramp.
    float maxAngularVelocity = 7.0f;

    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const; // radians per second
    void SetAngularVelocity(Vector3 w);
    void SetKinematic(bool kinematic);
    void SetUseGravity(bool g);
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void MovePosition(Vector3 p);
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // Keeps the body's spin within maxAngularVelocity.
    void ClampSpin(BodyId body);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

} // namespace kw
