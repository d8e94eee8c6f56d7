/*
 * Stores a rigidbody's settings in the component and passes them on to its body in the physics
 * world. A checked setter first validates, then stores, then updates the body if one exists, so a
 * setting can be changed before there is a body. Calls that act on motion, such as forces and
 * velocities, ask EnsureBody for a body instead of only looking one up. Both routes test for a
 * null id first, because the world logs an error for an invalid one.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {
constexpr float MIN_BODY_MASS = 1e-4f;

PhysicsWorld& W() {
    return PhysicsSystem::Instance().World();
}

// Drag k slows like e^(-k t); the world's damping is the fraction lost per second.
float Damping(float drag) {
    // The clamp keeps the result within the 0..1 the world expects: drag 0 gives 0, and drag 0.05
    // gives 1 - e^-0.05, about 0.049.
    return 1.0f - std::exp(-std::max(drag, 0.0f));
}
} // namespace

void Rigidbody::OnEnable() {
    PhysicsSystem::Instance().MarkDirty(gameObject());
}
void Rigidbody::OnDisable() {
    PhysicsSystem::Instance().MarkDirty(gameObject());
}
void Rigidbody::OnDestroy() {
    PhysicsSystem::Instance().ComponentDestroyed(this);
}

BodyId Rigidbody::Body() const {
    return PhysicsSystem::Instance().RigidbodyBody(this);
}

// True means the value was refused and logged, so a setter must return before it stores anything.
bool Rigidbody::Rejected(const std::string& error, const char* setting) const {
    if (error.empty()) return false;
    Log::Error("Physics", std::string(setting) + ": " + error + "; the setting is left as it was", Path());
    return true;
}

std::string Rigidbody::MassError(float mass) {
    // NaN would already fail the comparison; isfinite is what also turns away positive infinity.
    return std::isfinite(mass) && mass >= 0 ? std::string() : "mass must be 0 or positive";
}
std::string Rigidbody::DragError(float drag) {
    return std::isfinite(drag) && drag >= 0 ? std::string() : "drag must be 0 or positive";
}
std::string Rigidbody::MaxAngularVelocityError(float w) {
    return std::isfinite(w) && w >= 0 ? std::string() : "maxAngularVelocity must be 0 or positive";
}
std::string Rigidbody::ConstraintsError(RigidbodyConstraints c) {
    // Masks out the known flags and accepts the value only if nothing is left: 6 passes, while 1
    // and 128 each leave a bit over.
    return (uint32_t(c) & ~uint32_t(RigidbodyConstraints::FreezeAll)) == 0
               ? std::string()
               : "constraints must combine FreezePosition and FreezeRotation flags (2 to 64)";
}

float Rigidbody::BodyMass() const {
    // The world makes a body of mass 0 static, so a stored 0 goes out as 0.0001 while mass() still
    // reports 0.
    return std::max(_mass, MIN_BODY_MASS);
}
float Rigidbody::LinearDamping() const {
    return Damping(_drag);
}
float Rigidbody::AngularDamping() const {
    return Damping(_angularDrag);
}
Vector3 Rigidbody::LinearFactor() const {
    using C = RigidbodyConstraints;
    // With only FreezePositionY set this gives (1, 0, 1), so the solver's push has no effect along
    // y.
    return {HasFlag(_constraints, C::FreezePositionX) ? 0.0f : 1.0f,
            HasFlag(_constraints, C::FreezePositionY) ? 0.0f : 1.0f,
            HasFlag(_constraints, C::FreezePositionZ) ? 0.0f : 1.0f};
}
Vector3 Rigidbody::AngularFactor() const {
    using C = RigidbodyConstraints;
    return {HasFlag(_constraints, C::FreezeRotationX) ? 0.0f : 1.0f,
            HasFlag(_constraints, C::FreezeRotationY) ? 0.0f : 1.0f,
            HasFlag(_constraints, C::FreezeRotationZ) ? 0.0f : 1.0f};
}

void Rigidbody::SetMass(float mass) {
    if (Rejected(MassError(mass), "mass")) return;
    _mass = mass;
    if (BodyId b = Body(); !b.IsNull()) W().SetMass(b, BodyMass());
}
void Rigidbody::SetDrag(float drag) {
    if (Rejected(DragError(drag), "drag")) return;
    _drag = drag;
    // The world takes both fractions in one call, so the unchanged angular one is sent again.
    if (BodyId b = Body(); !b.IsNull()) W().SetDamping(b, LinearDamping(), AngularDamping());
}
void Rigidbody::SetAngularDrag(float angularDrag) {
    if (Rejected(DragError(angularDrag), "angularDrag")) return;
    _angularDrag = angularDrag;
    if (BodyId b = Body(); !b.IsNull()) W().SetDamping(b, LinearDamping(), AngularDamping());
}
void Rigidbody::SetUseGravity(bool g) {
    _useGravity = g;
    if (BodyId b = Body(); !b.IsNull()) W().SetUseGravity(b, g);
}
void Rigidbody::SetKinematic(bool k) {
    _isKinematic = k;
    // The flag is stored first, so isKinematic() already gives the new value during this call.
    PhysicsSystem::Instance().KinematicChanged(this);
}
void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    if (Rejected(ConstraintsError(c), "constraints")) return;
    _constraints = c;
    if (BodyId b = Body(); !b.IsNull()) W().SetFactors(b, LinearFactor(), AngularFactor());
}
void Rigidbody::SetMaxAngularVelocity(float w) {
    if (Rejected(MaxAngularVelocityError(w), "maxAngularVelocity")) return;
    _maxAngularVelocity = w;
    // A lowered cap must also slow a body that is already spinning faster; ClampSpin needs a
    // dynamic body, hence the test.
    if (BodyId b = Body(); !b.IsNull() && W().IsDynamic(b)) ClampSpin(b);
}

Vector3 Rigidbody::velocity() const {
    BodyId b = Body();
    return b.IsNull() ? Vector3{} : W().GetVelocity(b);
}
void Rigidbody::SetVelocity(Vector3 v) {
    BodyId b = PhysicsSystem::Instance().EnsureBody(gameObject());
    if (!b.IsNull()) W().SetVelocity(b, v);
}
Vector3 Rigidbody::angularVelocity() const {
    BodyId b = Body();
    return b.IsNull() ? Vector3{} : W().GetAngularVelocity(b);
}
void Rigidbody::SetAngularVelocity(Vector3 w) {
    BodyId b = PhysicsSystem::Instance().EnsureBody(gameObject());
    if (!b.IsNull() && W().SetAngularVelocity(b, w)) ClampSpin(b);
}
void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
    BodyId b = PhysicsSystem::Instance().EnsureBody(gameObject());
    if (!b.IsNull()) W().AddForce(b, f, mode);
}
void Rigidbody::AddRelativeForce(Vector3 f, ForceMode mode) {
    // Turns the force from the object's own axes to world axes: on an object turned 180 degrees
    // about y, a push along local x acts along world -x.
    AddForce(transform()->rotation() * f, mode);
}
void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
    BodyId b = PhysicsSystem::Instance().EnsureBody(gameObject());
    if (b.IsNull() || !W().AddTorque(b, t, mode)) return;
    // These two modes change the spin at once, so the cap is applied now; the other modes act over
    // the step's time.
    if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange) ClampSpin(b);
}

void Rigidbody::ClampSpin(BodyId b) {
    Vector3 w = W().GetAngularVelocity(b);
    float m = w.Magnitude();
    // Scales the whole vector so the spin axis is kept: (0, 0, 14) with a cap of 7 is multiplied
    // by 0.5 and becomes (0, 0, 7).
    if (m > _maxAngularVelocity && m > 0) W().SetAngularVelocity(b, w * (_maxAngularVelocity / m));
}
void Rigidbody::MovePosition(Vector3 p) {
    // Writes the transform, with no direct call to the world.
    transform()->SetPosition(p);
}
void Rigidbody::Sleep() {
    BodyId b = PhysicsSystem::Instance().EnsureBody(gameObject());
    if (!b.IsNull()) W().Sleep(b);
}
void Rigidbody::WakeUp() {
    BodyId b = PhysicsSystem::Instance().EnsureBody(gameObject());
    if (!b.IsNull()) W().WakeUp(b);
}
bool Rigidbody::IsSleeping() const {
    BodyId b = Body();
    return !b.IsNull() && W().IsSleeping(b);
}

} // namespace kw
