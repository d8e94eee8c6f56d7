#include "platform/physics/PhysicsTypes.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace kw {

namespace {
template <class T> ComponentTypeBuilder<T> ColliderFields(const char* name) {
    auto b = ComponentRegistry::Register<T>(name);
    b.Field("isTrigger", &T::isTrigger).Field("center", &T::center).Field("friction", &T::friction);
    b.Field("bounciness", &T::bounciness);
    return b;
}
} // namespace

void RegisterPhysicsTypes() {
    ColliderFields<BoxCollider>("BoxCollider").Field("size", &BoxCollider::size);
    ColliderFields<SphereCollider>("SphereCollider").Field("radius", &SphereCollider::radius);
    ColliderFields<CapsuleCollider>("CapsuleCollider")
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
    ColliderFields<CylinderCollider>("CylinderCollider")
        .Field("radius", &CylinderCollider::radius)
        .Field("height", &CylinderCollider::height)
        .Field("direction", &CylinderCollider::direction);
    ColliderFields<MeshCollider>("MeshCollider").Field("mesh", &MeshCollider::mesh).Field("convex", &MeshCollider::convex);
    ComponentRegistry::Register<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity);
}

} // namespace kw
