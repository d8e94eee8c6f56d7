#pragma once
// Binds collider and rigidbody components to the physics world: bodies, pose sync and event delivery.
#include "platform/physics/BodyId.h"
#include "platform/physics/PhysicsWorld.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace kw {

class GameObject;
class Collider;
class Rigidbody;

class PhysicsSystem {
  public:
    static PhysicsSystem& Instance();
    PhysicsWorld& World() { return *_world; }

    // One fixed step: bodies made or changed, kinematic and moved transforms pushed, world stepped,
    // poses pulled back, then trigger and collision events to both objects.
    void Step(float dt);

    void MarkDirty(GameObject* go);
    // The object is going away: its body leaves now and nothing keeps a pointer to it.
    void Forget(GameObject* go);
    // Called from a physics component's OnDestroy.
    void ComponentDestroyed(GameObject* go);
    // Makes or updates the object's body now (forces applied right after activation need it).
    BodyId EnsureBody(GameObject* go);
    BodyId BodyOf(const GameObject* go) const;
    GameObject* ObjectOf(BodyId id) const;
    Collider* ColliderOf(BodyId id) const;

    size_t BodyCount() const { return _world->BodyCount(); }
    double LastStepMilliseconds() const { return _lastStepMs; }
    double TotalStepMilliseconds() const { return _totalStepMs; }
    // Drops every body; tests and scene resets.
    void Reset();

  private:
    PhysicsSystem();
    struct Entry {
        GameObject* owner = nullptr;
        BodyId body;
        uint32_t generation = 1;
        bool dynamic = false;
        bool kinematic = false;
        uint64_t syncedVersion = ~0ull;
        Collider* firstCollider = nullptr;
        Rigidbody* rigidbody = nullptr;
        bool live = false;
    };
    Entry* Find(uint64_t userData);
    void Rebuild(GameObject* go);
    void Deliver(Entry& self, Entry& other, const ContactEvent& ev);
    // Static, or dynamic and asleep.
    bool Resting(const Entry& e) const;

    std::unique_ptr<PhysicsWorld> _world;
    std::vector<Entry> _entries;
    std::vector<uint32_t> _free;
    std::unordered_map<const GameObject*, uint32_t> _slotOf;
    std::vector<GameObject*> _dirty;
    double _lastStepMs = 0;
    double _totalStepMs = 0;
};

} // namespace kw
