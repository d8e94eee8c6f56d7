/*
 * Keeps a collider's settings and reports each change to PhysicsSystem, which owns the body;
 * nothing here touches the physics world directly. Enabling, disabling and shape changes queue the
 * object for the next flush, while trigger and surface changes are passed on immediately.
 */
#include "platform/physics/Collider.h"

#include "platform/engine/Log.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

#include <cmath>

namespace kw {

Rigidbody* Collider::attachedRigidbody() const {
    return GetComponent<Rigidbody>();
}
void Collider::OnEnable() {
    PhysicsSystem::Instance().MarkDirty(gameObject());
}
void Collider::OnDisable() {
    PhysicsSystem::Instance().MarkDirty(gameObject());
}
// Lets the system drop its pointers to this collider before it is freed.
void Collider::OnDestroy() {
    PhysicsSystem::Instance().ComponentDestroyed(this);
}

std::string Collider::FrictionError(float friction) {
    return std::isfinite(friction) && friction >= 0 ? std::string() : "friction must be 0 or positive";
}
std::string Collider::BouncinessError(float bounciness) {
    // NaN fails both comparisons, so no separate finite check is needed.
    return bounciness >= 0 && bounciness <= 1 ? std::string() : "bounciness must be within 0 and 1";
}

void Collider::SetTrigger(bool trigger) {
    if (_isTrigger == trigger) return;
    _isTrigger = trigger;
    PhysicsSystem::Instance().ColliderSettingsChanged(this);
}
void Collider::SetCenter(Vector3 center) {
    // An unchanged centre must not mark the shape stale, which would have it built again.
    if (_center == center) return;
    _center = center;
    ShapeChanged();
}
void Collider::SetFriction(float friction) {
    if (std::string e = FrictionError(friction); !e.empty()) {
        Log::Error("Physics", "friction: " + e + "; the setting is left as it was", Path());
        return;
    }
    _friction = friction;
    PhysicsSystem::Instance().ColliderSettingsChanged(this);
}
void Collider::SetBounciness(float bounciness) {
    if (std::string e = BouncinessError(bounciness); !e.empty()) {
        Log::Error("Physics", "bounciness: " + e + "; the setting is left as it was", Path());
        return;
    }
    _bounciness = bounciness;
    PhysicsSystem::Instance().ColliderSettingsChanged(this);
}
// Shape() is read later, when the body is brought up to date, so several changes before that cost
// one rebuild.
void Collider::ShapeChanged() {
    PhysicsSystem::Instance().ShapeChanged(this);
}

} // namespace kw
