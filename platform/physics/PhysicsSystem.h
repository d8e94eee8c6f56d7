#pragma once
// Binds collider and rigidbody components to the physics world: bodies, pose sync and event delivery.
#include "platform/engine/Vector3.h"
#include "platform/physics/BodyId.h"
#include "platform/physics/PhysicsWorld.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kw {

class GameObject;
class Component;
class Collider;
class Rigidbody;

class PhysicsSystem {
  public:
    static PhysicsSystem& Instance();
    PhysicsWorld& World() { return *_world; }

    // One fixed step: bodies made or changed, kinematic and moved transforms pushed, world stepped,
    // poses pulled back, then trigger and collision events to both objects.
    //
    // Events reach only components that handle them, on objects active in the hierarchy whose collider is
    // enabled, checked at the moment of delivery. Enter and Stay also need the other object still in play;
    // an Enter held back that way is never followed by that pair's Exit. An object deactivated (or whose
    // collider is disabled) while touching leaves the world at the next step: the partners still in play
    // hear its Exit then, and it hears nothing. A destroyed object's partners hear no Exit.
    void Step(float dt);
    // Makes, changes and takes out the bodies of objects changed since the last step; Step does it first.
    void FlushChanges();

    void MarkDirty(GameObject* go);
    // The object is going away: its body leaves now and nothing keeps a pointer to it.
    void Forget(GameObject* go);
    // Called from a physics component's OnDestroy: nothing keeps a pointer to it, and its object's body is
    // made again at the next step from what remains.
    void ComponentDestroyed(Component* c);
    // Makes or updates the object's body now (forces applied right after activation need it).
    BodyId EnsureBody(GameObject* go);
    BodyId BodyOf(const GameObject* go) const;
    // The body the rigidbody drives, or null while it has none yet; never makes one.
    BodyId RigidbodyBody(const Rigidbody* rb) const;
    GameObject* ObjectOf(BodyId id) const;
    Collider* ColliderOf(BodyId id) const;

    // Setters of the physics components report here so the body follows at once or at the next step.
    void KinematicChanged(Rigidbody* rb);
    void ColliderSettingsChanged(Collider* c);
    void ShapeChanged(Collider* c);

    size_t BodyCount() const { return _world->BodyCount(); }
    double LastStepMilliseconds() const { return _lastStepMs; }
    double TotalStepMilliseconds() const { return _totalStepMs; }
    // Drops every body; tests and scene resets.
    void Reset();

  private:
    PhysicsSystem();
    // An object changed since the last flush, with its entry's slot if it had one.
    static constexpr uint32_t NO_SLOT = ~0u;
    struct Dirty {
        GameObject* go;
        uint32_t slot;
    };
    struct Part {
        Component* component;
        bool collider; // else a rigidbody
    };
    struct Entry {
        GameObject* owner = nullptr;
        BodyId body;
        uint32_t generation = 1;
        bool dynamic = false;
        bool kinematic = false;
        bool live = false;
        // Changed since the last flush; objects without an entry wait in _pendingNew instead.
        bool pending = false;
        // A shape setter ran, or a physics component went away: the next flush redoes the shape or body.
        bool shapesStale = false;
        bool rebuild = false;
        int layer = 0;
        uint64_t syncedVersion = ~0ull;
        Collider* firstCollider = nullptr;
        Rigidbody* rigidbody = nullptr;
        // What the body was made from, to tell a quick return from a change.
        std::vector<Collider*> colliders;
        Vector3 scale{1, 1, 1};
        // The object's components that handle any contact event, and the union of what they handle;
        // valid while handlersVersion matches ComponentSetVersion().
        std::vector<Component*> handlers;
        unsigned handled = 0;
        uint64_t handlersVersion = ~0ull;
        // Its colliders and rigidbodies in component order, so a return from the pool needs no cast per
        // component; valid while partsVersion matches ComponentSetVersion().
        std::vector<Part> parts;
        uint64_t partsVersion = ~0ull;
    };
    Entry* Find(uint64_t userData);
    Entry* EntryOf(const GameObject* go);
    void Rebuild(GameObject* go);
    // True once for an object that waits to be flushed, which then no longer waits.
    bool TakePending(const Dirty& d);
    // Fills _colliders with the object's enabled colliders and returns its first enabled rigidbody.
    Rigidbody* Gather(GameObject* go, Entry* e);
    // Same parts as before: the body stays, with a new shape only if one changed, and is enabled again.
    void Reuse(Entry& e, Vector3 scale);
    unsigned Handled(Entry& e);
    bool InPlay(const Entry& e) const;
    void Deliver(uint64_t selfUser, uint64_t otherUser, const ContactEvent& ev);
    void Call(Entry& self, Entry& other, ContactEvent::Kind kind, bool trigger);
    // Static, or dynamic and asleep.
    bool Resting(const Entry& e) const;

    std::unique_ptr<PhysicsWorld> _world;
    std::vector<Entry> _entries;
    std::vector<uint32_t> _free;
    std::unordered_map<const GameObject*, uint32_t> _slotOf;
    // In the order they changed, so bodies are made in a repeatable order; the entry's flag or the set says
    // which still wait.
    std::vector<Dirty> _dirty;
    // The entry MarkDirty found last; checked against its owner and pending flag before it is trusted.
    const GameObject* _lastMarked = nullptr;
    uint32_t _lastMarkedSlot = NO_SLOT;
    std::unordered_set<const GameObject*> _pendingNew;
    std::vector<Collider*> _colliders;
    std::vector<Part> _parts; // for an object without an entry yet
    std::vector<Component*> _calling;
    // (receiver, other) pairs whose Enter was held back because the other had left mid-step.
    std::vector<std::pair<uint64_t, uint64_t>> _withheld;
    double _lastStepMs = 0;
    double _totalStepMs = 0;
};

} // namespace kw
