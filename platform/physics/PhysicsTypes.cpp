/*
 * Makes the collider and rigidbody types known to the component registry by name, each with typed
 * fields that are read and written through a pair of lambdas. One template adds the fields that
 * every collider type here shares and hands back the builder, so a type's own fields are chained
 * onto it or added by a second template for the round shapes. Fields with a range rule test the
 * value before calling the component's setter and throw FieldError on a bad one; the rest pass the
 * value straight on.
 */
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

// A document value the setter would refuse is a document error, reported with the file and field.
void Check(const std::string& error) {
    // An empty string means the value is accepted. The throw leaves the calling lambda before its
    // Set call, so the component keeps its earlier value.
    if (!error.empty()) throw FieldError(error);
}

// T is the concrete collider, so the lambdas reach its accessors without a cast. The builder is
// returned so that the caller can go on adding fields to the same type.
template <class T> ComponentTypeBuilder<T> ColliderFields(const char* name) {
    auto b = ComponentRegistry::Register<T>(name);
    // The template keyword is needed because the type of b depends on T; without it the compiler
    // would read the < as less-than.
    b.template Property<bool>(
        "isTrigger", [](const T& c) { return c.isTrigger(); }, [](T& c, bool v) { c.SetTrigger(v); });
    b.template Property<Vector3>(
        "center", [](const T& c) { return c.center(); }, [](T& c, Vector3 v) { c.SetCenter(v); });
    b.template Property<float>(
        "friction", [](const T& c) { return c.friction(); },
        [](T& c, float v) {
            // The rule is a static function of Collider, not of T, so one friction limit holds for
            // all the collider types.
            Check(Collider::FrictionError(v));
            c.SetFriction(v);
        });
    b.template Property<float>(
        "bounciness", [](const T& c) { return c.bounciness(); },
        [](T& c, float v) {
            Check(Collider::BouncinessError(v));
            c.SetBounciness(v);
        });
    return b;
}

// Radius, height and direction of the round colliders.
template <class T> void RoundFields(ComponentTypeBuilder<T> b) {
    b.template Property<float>(
        "radius", [](const T& c) { return c.radius(); }, [](T& c, float v) { c.SetRadius(v); });
    b.template Property<float>(
        "height", [](const T& c) { return c.height(); }, [](T& c, float v) { c.SetHeight(v); });
    b.template Property<int>(
        "direction", [](const T& c) { return c.direction(); },
        [](T& c, int v) {
            // Both ends are tested because the field is a plain int: -1 and 3 are refused alike,
            // and SetDirection only sees 0, 1 or 2.
            if (v < 0 || v > 2) throw FieldError("direction must be 0 (x), 1 (y) or 2 (z)");
            c.SetDirection(v);
        });
}

} // namespace

void RegisterPhysicsTypes() {
    ColliderFields<BoxCollider>("BoxCollider")
        .Property<Vector3>(
            "size", [](const BoxCollider& c) { return c.size(); },
            [](BoxCollider& c, Vector3 v) { c.SetSize(v); });
    ColliderFields<SphereCollider>("SphereCollider")
        .Property<float>(
            "radius", [](const SphereCollider& c) { return c.radius(); },
            [](SphereCollider& c, float v) { c.SetRadius(v); });
    // The inner call runs first and registers the shared fields; RoundFields then deduces T from
    // the builder it is given.
    RoundFields(ColliderFields<CapsuleCollider>("CapsuleCollider"));
    RoundFields(ColliderFields<CylinderCollider>("CylinderCollider"));
    ColliderFields<MeshCollider>("MeshCollider")
        .Property<std::string>(
            "mesh", [](const MeshCollider& c) { return c.mesh(); },
            [](MeshCollider& c, std::string v) { c.SetMesh(std::move(v)); })
        .Property<bool>(
            "convex", [](const MeshCollider& c) { return c.convex(); },
            [](MeshCollider& c, bool v) { c.SetConvex(v); });
    // Not a collider, so it starts from Register directly and gets none of the shared collider
    // fields.
    ComponentRegistry::Register<Rigidbody>("Rigidbody")
        .Property<float>(
            "mass", [](const Rigidbody& r) { return r.mass(); },
            [](Rigidbody& r, float v) {
                Check(Rigidbody::MassError(v));
                r.SetMass(v);
            })
        .Property<float>(
            "drag", [](const Rigidbody& r) { return r.drag(); },
            [](Rigidbody& r, float v) {
                Check(Rigidbody::DragError(v));
                r.SetDrag(v);
            })
        .Property<float>(
            "angularDrag", [](const Rigidbody& r) { return r.angularDrag(); },
            [](Rigidbody& r, float v) {
                // Angular drag is held to the same rule as drag, so a change to DragError moves
                // the limits of both fields.
                Check(Rigidbody::DragError(v));
                r.SetAngularDrag(v);
            })
        .Property<bool>(
            "useGravity", [](const Rigidbody& r) { return r.useGravity(); },
            [](Rigidbody& r, bool v) { r.SetUseGravity(v); })
        .Property<bool>(
            "isKinematic", [](const Rigidbody& r) { return r.isKinematic(); },
            [](Rigidbody& r, bool v) { r.SetKinematic(v); })
        .Property<RigidbodyConstraints>(
            "constraints", [](const Rigidbody& r) { return r.constraints(); },
            [](Rigidbody& r, RigidbodyConstraints v) {
                Check(Rigidbody::ConstraintsError(v));
                r.SetConstraints(v);
            })
        .Property<float>(
            "maxAngularVelocity", [](const Rigidbody& r) { return r.maxAngularVelocity(); },
            [](Rigidbody& r, float v) {
                Check(Rigidbody::MaxAngularVelocityError(v));
                r.SetMaxAngularVelocity(v);
            });
}

} // namespace kw
