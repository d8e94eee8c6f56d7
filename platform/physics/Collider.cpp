#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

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
void Collider::OnDestroy() {
    PhysicsSystem::Instance().ComponentDestroyed(gameObject());
}

} // namespace kw
