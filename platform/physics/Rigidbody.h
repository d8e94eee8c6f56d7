#pragma once
// A dynamic or kinematic body for its object; the colliders of the same object give its shape. Settings
// take effect on the body at once; reading them never builds or rebuilds one.
#include "platform/engine/Component.h"
#include "platform/physics/BodyId.h"
#include "platform/physics/ForceMode.h"
#include "platform/physics/RigidbodyConstraints.h"

#include <string>

namespace kw {

class Rigidbody : public Component {
  public:
    const char* TypeName() const override { return "Rigidbody"; }

    float mass() const { return _mass; }
    // 0 or more; a body never gets less than a tenth of a gram, so it stays dynamic.
    void SetMass(float mass);
    float drag() const { return _drag; }
    void SetDrag(float drag);
    float angularDrag() const { return _angularDrag; }
    void SetAngularDrag(float angularDrag);
    bool useGravity() const { return _useGravity; }
    void SetUseGravity(bool g);
    bool isKinematic() const { return _isKinematic; }
    void SetKinematic(bool kinematic);
    RigidbodyConstraints constraints() const { return _constraints; }
    void SetConstraints(RigidbodyConstraints constraints);
    // Spin is capped like the classic engines do (7 rad/s): a hard-launched piece stays on the ramp.
    float maxAngularVelocity() const { return _maxAngularVelocity; }
    void SetMaxAngularVelocity(float radiansPerSecond);

    // What is wrong with a value for the setting, or empty; the setters and documents share these checks.
    static std::string MassError(float mass);
    static std::string DragError(float drag);
    static std::string MaxAngularVelocityError(float w);
    static std::string ConstraintsError(RigidbodyConstraints c);

    // The settings as the world takes them: body mass, damping fractions per second, axis factors.
    float BodyMass() const;
    float LinearDamping() const;
    float AngularDamping() const;
    Vector3 LinearFactor() const;
    Vector3 AngularFactor() const;

    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const; // radians per second
    void SetAngularVelocity(Vector3 w);
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void MovePosition(Vector3 p);
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // Keeps the body's spin within maxAngularVelocity; the body must be dynamic.
    void ClampSpin(BodyId body);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    // The body as it is now, without making one.
    BodyId Body() const;
    bool Rejected(const std::string& error, const char* setting) const;

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    RigidbodyConstraints _constraints = RigidbodyConstraints::None;
    float _maxAngularVelocity = 7.0f;
};

} // namespace kw
