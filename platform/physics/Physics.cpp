/*
 * Forwards game code's gravity and overlap calls to the PhysicsSystem's world.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsSystem.h"

namespace kw {

Vector3 Physics::gravity() {
    return PhysicsSystem::Instance().World().GetGravity();
}
void Physics::SetGravity(Vector3 g) {
    PhysicsSystem::Instance().World().SetGravity(g);
}

std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation) {
    auto& sys = PhysicsSystem::Instance();
    std::vector<Collider*> out;
    // Each body is represented by its first collider, however many it has; bodies without one are
    // skipped.
    for (BodyId id : sys.World().OverlapBox(center, halfExtents, rotation, true))
        if (Collider* c = sys.ColliderOf(id)) out.push_back(c);
    return out;
}

} // namespace kw
