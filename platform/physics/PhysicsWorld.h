#pragma once
// Rigid-body simulation over Bullet: bodies by handle, one fixed step at a time, contact events and moved
// poses.
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/BodyDesc.h"
#include "platform/physics/BodyId.h"
#include "platform/physics/BodyPose.h"
#include "platform/physics/ContactEvent.h"
#include "platform/physics/ForceMode.h"
#include "platform/physics/MovedBody.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kw {

class PhysicsWorld {
  public:
    static constexpr int LAYER_COUNT = 32;
    static constexpr uint32_t ALL_LAYERS = 0xffffffffu;
    // A manifold point this close (metres) counts as touching, so a resting contact does not flicker.
    static constexpr float TOUCH_DISTANCE = 0.01f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // A null id and a logged error when the description is invalid.
    BodyId CreateBody(const BodyDesc& desc);
    // Room for n bodies in the world's own lists (doubling past what it had), so making them allocates
    // nothing of ours; Bullet's own arrays still grow as they need.
    void ReserveBodies(size_t n);
    // Its contacts end with Exit events on the next step.
    bool DestroyBody(BodyId id);
    // False for null, destroyed and stale ids; logs nothing.
    bool IsValid(BodyId id) const;

    // Every call below logs an error and does nothing (returning false or a zero value) for an invalid id.

    // A disabled body is out of the world: no contacts, no events, and at rest when it comes back.
    bool SetEnabled(BodyId id, bool enabled);
    bool IsEnabled(BodyId id) const;
    // Back in the world at this pose: SetPose then SetEnabled(true), in one call (a pooled piece's return).
    // A pose that is not finite is logged and the body comes back where it waited.
    bool EnableAt(BodyId id, Vector3 position, Quaternion rotation);

    // Teleports a dynamic or static body; a kinematic body moves there over the next step and pushes what it
    // meets.
    bool SetPose(BodyId id, Vector3 position, Quaternion rotation);
    BodyPose GetPose(BodyId id) const;
    bool SetVelocity(BodyId id, Vector3 velocity);
    Vector3 GetVelocity(BodyId id) const;
    // Radians per second.
    bool SetAngularVelocity(BodyId id, Vector3 velocity);
    Vector3 GetAngularVelocity(BodyId id) const;

    bool SetKinematic(BodyId id, bool kinematic);
    bool IsKinematic(BodyId id) const;
    // Has mass and is not kinematic: the solver moves it.
    bool IsDynamic(BodyId id) const;
    bool SetUseGravity(BodyId id, bool useGravity);
    // 0 makes the body static.
    bool SetMass(BodyId id, float mass);
    float GetMass(BodyId id) const;
    // A trigger overlaps and pushes nothing; its touching pairs end and start again as the new kind.
    bool SetTrigger(BodyId id, bool trigger);
    bool IsTrigger(BodyId id) const;
    // Fractions of velocity lost per second, 0..1.
    bool SetDamping(BodyId id, float linear, float angular);
    // Per world axis, 0..1: how much of the solver's push moves (linear) or turns (angular) the body; 0
    // freezes that axis.
    bool SetFactors(BodyId id, Vector3 linear, Vector3 angular);
    bool SetSurface(BodyId id, float friction, float restitution);
    // New shapes for the same body: its velocity, mass, kind and touching pairs are kept.
    bool SetShapes(BodyId id, const std::vector<ColliderShape>& shapes, Vector3 scale);
    bool Sleep(BodyId id);
    bool WakeUp(BodyId id);
    bool IsSleeping(BodyId id) const;
    uint64_t GetUserData(BodyId id) const;

    // Dynamic bodies only.
    bool AddForce(BodyId id, Vector3 force, ForceMode mode = ForceMode::Force);
    bool AddTorque(BodyId id, Vector3 torque, ForceMode mode = ForceMode::Force);
    // Also turns the body: the torque is (point - centre) x force.
    bool AddForceAtPosition(BodyId id, Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);

    void SetGravity(Vector3 gravity);
    Vector3 GetGravity() const;
    // Symmetric; pairs already touching across a layer pair that stops colliding end with Exit on the next
    // step.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool GetLayerCollision(int layerA, int layerB) const;

    // Bodies brought back (SetEnabled, EnableAt) find what they overlap here, all at once, or else at the
    // next Step: many at a time cost less together than one by one.
    void PairReturnedBodies();

    // One step of dt seconds, no substeps. Afterwards ContactEvents and MovedBodies describe this step.
    void Step(float dt);
    const std::vector<ContactEvent>& ContactEvents() const;
    // Dynamic bodies that were awake this step; sleeping, static and kinematic bodies are left out.
    const std::vector<MovedBody>& MovedBodies() const;

    // Bodies whose shapes overlap the box, each once, in no particular order.
    std::vector<BodyId> OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation = {},
                                   bool includeTriggers = true, uint32_t layerMask = ALL_LAYERS) const;
    // Same, into a caller-owned vector so repeated queries do not allocate.
    void OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, bool includeTriggers,
                    uint32_t layerMask, std::vector<BodyId>& out) const;

    // Live bodies, enabled or not.
    size_t BodyCount() const;
    // Distinct built shapes that live bodies use; bodies with equal shapes share one.
    size_t ShapeCount() const;
    // Dynamic bodies awake after the last step.
    size_t ActiveBodyCount() const;
    double LastStepMicroseconds() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace kw
