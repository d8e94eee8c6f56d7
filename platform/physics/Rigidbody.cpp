#include "platform/physics/Rigidbody.h"

#include "platform/engine/Transform.h"
#include "platform/physics/PhysicsSystem.h"

namespace kw {

namespace {
PhysicsWorld& W() {
    return PhysicsSystem::Instance().World();
}
} // namespace

void Rigidbody::OnEnable() {
    PhysicsSystem::Instance().MarkDirty(gameObject());
}
void Rigidbody::OnDisable() {
    PhysicsSystem::Instance().MarkDirty(gameObject());
}
void Rigidbody::OnDestroy() {
    PhysicsSystem::Instance().ComponentDestroyed(gameObject());
}

Vector3 Rigidbody::velocity() const {
    BodyId b = PhysicsSystem::Instance().EnsureBody(gameObject());
    return b.IsNull() ? Vector3{} : W().GetVelocity(b);
}
void Rigidbody::SetVelocity(Vector3 v) {
    BodyId b = PhysicsSystem::Instance().EnsureBody(gameObject());
    if (!b.IsNull()) W().SetVelocity(b, v);
}
Vector3 Rigidbody::angularVelocity() const {
    BodyId b = PhysicsSystem::Instance().EnsureBody(gameObject());
    return b.IsNull() ? Vector3{} : W().GetAngularVelocity(b);
}
void Rigidbody::SetAngularVelocity(Vector3 w) {
    BodyId b = PhysicsSystem::Instance().EnsureBody(gameObject());
    if (b.IsNull()) return;
    W().SetAngularVelocity(b, w);
    ClampSpin(b);
}
void Rigidbody::SetKinematic(bool k) {
    isKinematic = k;
    PhysicsSystem::Instance().MarkDirty(gameObject());
}
void Rigidbody::SetUseGravity(bool g) {
    useGravity = g;
    BodyId b = PhysicsSystem::Instance().EnsureBody(gameObject());
    if (!b.IsNull()) W().SetUseGravity(b, g);
}
void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
    BodyId b = PhysicsSystem::Instance().EnsureBody(gameObject());
    if (!b.IsNull()) W().AddForce(b, f, mode);
}
void Rigidbody::AddRelativeForce(Vector3 f, ForceMode mode) {
    AddForce(transform()->rotation() * f, mode);
}
void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
    BodyId b = PhysicsSystem::Instance().EnsureBody(gameObject());
    if (b.IsNull()) return;
    W().AddTorque(b, t, mode);
    if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange) ClampSpin(b);
}

void Rigidbody::ClampSpin(BodyId b) {
    Vector3 w = W().GetAngularVelocity(b);
    float m = w.Magnitude();
    if (m > maxAngularVelocity && m > 0) W().SetAngularVelocity(b, w * (maxAngularVelocity / m));
}
void Rigidbody::MovePosition(Vector3 p) {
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
    BodyId b = PhysicsSystem::Instance().BodyOf(gameObject());
    return !b.IsNull() && W().IsSleeping(b);
}

} // namespace kw
