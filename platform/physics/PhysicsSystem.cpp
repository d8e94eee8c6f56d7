#include "platform/physics/PhysicsSystem.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace kw {

namespace {
uint64_t Pack(uint32_t slot, uint32_t gen) {
    return (uint64_t(gen) << 32) | slot;
}

// Enter, Stay and Exit sit in that order among the trigger bits and among the collision bits.
unsigned EventBit(ContactEvent::Kind kind, bool trigger) {
    const unsigned enter =
        trigger ? unsigned(ComponentEvent::TriggerEnter) : unsigned(ComponentEvent::CollisionEnter);
    return enter << unsigned(kind);
}
} // namespace

PhysicsSystem& PhysicsSystem::Instance() {
    return Engine::Get().Subsystem<PhysicsSystem>([](Engine& engine) {
        std::unique_ptr<PhysicsSystem> physics(new PhysicsSystem());
        engine.Loop().Add(FramePhase::FixedStep, [raw = physics.get()](float dt) { raw->Step(dt); });
        return physics;
    });
}

PhysicsSystem::PhysicsSystem() : _world(std::make_unique<PhysicsWorld>()) {}

void PhysicsSystem::Reset() {
    _world = std::make_unique<PhysicsWorld>();
    _entries.clear();
    _free.clear();
    _slotOf.clear();
    _dirty.clear();
    _withheld.clear();
    _totalStepMs = 0;
}

void PhysicsSystem::MarkDirty(GameObject* go) {
    // An object's collider and rigidbody report one after the other: the second needs no lookup.
    if (go == _lastMarked && _lastMarkedSlot < _entries.size() && _entries[_lastMarkedSlot].owner == go &&
        _entries[_lastMarkedSlot].pending)
        return;
    auto it = _slotOf.find(go);
    // An object on its way out that never had an entry has nothing to take out of the world.
    if (it == _slotOf.end() && go->IsDestroying()) return;
    const uint32_t slot = it != _slotOf.end() ? it->second : NewEntry(go);
    Entry& e = _entries[slot];
    if (!e.pending) {
        e.pending = true;
        _dirty.push_back({go, slot});
    }
    _lastMarked = go;
    _lastMarkedSlot = slot;
}

uint32_t PhysicsSystem::NewEntry(GameObject* go) {
    uint32_t slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        slot = uint32_t(_entries.size());
        _entries.emplace_back();
    }
    // Every entry may come to have a body.
    _world->ReserveBodies(_entries.size());
    Entry& e = _entries[slot];
    e.owner = go;
    // The entry comes with the object, before it has a body, and with room for what the body is made from:
    // a pooled piece made inactive gets its body at its first launch, and that allocates nothing.
    const size_t components = go->Components().size();
    e.colliders.reserve(components);
    e.parts.reserve(components);
    e.handlers.reserve(components);
    _slotOf.emplace(go, slot);
    return slot;
}

bool PhysicsSystem::TakePending(const Dirty& d) {
    // The slot may have gone to another object since; its flag is then its own business.
    if (d.slot >= _entries.size()) return false;
    Entry& e = _entries[d.slot];
    if (e.owner != d.go || !e.pending) return false;
    e.pending = false;
    return true;
}

void PhysicsSystem::Forget(GameObject* go) {
    auto it = _slotOf.find(go);
    if (it == _slotOf.end()) return;
    Entry& e = _entries[it->second];
    if (e.live) _world->DestroyBody(e.body);
    const uint32_t generation = e.generation + 1;
    e = Entry{};
    e.generation = generation;
    _free.push_back(it->second);
    _slotOf.erase(it);
}

PhysicsSystem::Entry* PhysicsSystem::EntryOf(const GameObject* go) {
    auto it = _slotOf.find(go);
    return it == _slotOf.end() ? nullptr : &_entries[it->second];
}

void PhysicsSystem::ComponentDestroyed(Component* c) {
    GameObject* go = c->gameObject();
    if (!go) return;
    if (go->IsDestroying()) {
        Forget(go);
        return;
    }
    if (Entry* e = EntryOf(go)) {
        // Events of the rest of this frame must not hand out the component about to be freed.
        if (e->firstCollider == c) e->firstCollider = nullptr;
        if (e->rigidbody == c) e->rigidbody = nullptr;
        std::replace(e->colliders.begin(), e->colliders.end(), static_cast<Collider*>(c), (Collider*)nullptr);
        e->rebuild = true;
    }
    MarkDirty(go); // the rest of the object's colliders make a new body
}

PhysicsSystem::Entry* PhysicsSystem::Find(uint64_t userData) {
    uint32_t slot = uint32_t(userData & 0xffffffffu);
    uint32_t gen = uint32_t(userData >> 32);
    if (slot >= _entries.size()) return nullptr;
    Entry& e = _entries[slot];
    return (e.live && e.generation == gen) ? &e : nullptr;
}

BodyId PhysicsSystem::BodyOf(const GameObject* go) const {
    auto it = _slotOf.find(go);
    return it == _slotOf.end() ? BodyId{} : _entries[it->second].body;
}

BodyId PhysicsSystem::RigidbodyBody(const Rigidbody* rb) const {
    // Documents set fields before the component is attached.
    if (!rb->gameObject()) return {};
    auto it = _slotOf.find(rb->gameObject());
    if (it == _slotOf.end()) return {};
    const Entry& e = _entries[it->second];
    return e.live && e.rigidbody == rb ? e.body : BodyId{};
}

GameObject* PhysicsSystem::ObjectOf(BodyId id) const {
    if (!_world->IsValid(id)) return nullptr;
    uint64_t u = _world->GetUserData(id);
    uint32_t slot = uint32_t(u & 0xffffffffu);
    return slot < _entries.size() && _entries[slot].live ? _entries[slot].owner : nullptr;
}

Collider* PhysicsSystem::ColliderOf(BodyId id) const {
    if (!_world->IsValid(id)) return nullptr;
    uint64_t u = _world->GetUserData(id);
    uint32_t slot = uint32_t(u & 0xffffffffu);
    return slot < _entries.size() && _entries[slot].live ? _entries[slot].firstCollider : nullptr;
}

void PhysicsSystem::KinematicChanged(Rigidbody* rb) {
    if (!rb->gameObject()) return;
    Entry* e = EntryOf(rb->gameObject());
    if (!e || !e->live || e->rigidbody != rb) return; // the body is made with it when it comes
    if (_world->SetKinematic(e->body, rb->isKinematic())) e->kinematic = rb->isKinematic();
}

void PhysicsSystem::ColliderSettingsChanged(Collider* c) {
    if (!c->gameObject()) return;
    Entry* e = EntryOf(c->gameObject());
    if (!e || !e->live || e->firstCollider != c) return;
    _world->SetTrigger(e->body, c->isTrigger());
    _world->SetSurface(e->body, c->friction(), c->bounciness());
}

void PhysicsSystem::ShapeChanged(Collider* c) {
    if (!c->gameObject()) return;
    if (Entry* e = EntryOf(c->gameObject())) e->shapesStale = true;
    MarkDirty(c->gameObject());
}

BodyId PhysicsSystem::EnsureBody(GameObject* go) {
    // Its place in _dirty stays; the flush skips objects no longer pending.
    auto it = _slotOf.find(go);
    if (it == _slotOf.end()) return {};
    if (std::exchange(_entries[it->second].pending, false)) Rebuild(go);
    return BodyOf(go);
}

void PhysicsSystem::Reuse(Entry& e, Vector3 scale) {
    Transform* t = e.owner->transform();
    if (e.shapesStale || scale != e.scale) {
        std::vector<ColliderShape> shapes;
        for (Collider* c : e.colliders)
            shapes.push_back(c->Shape());
        if (_world->SetShapes(e.body, shapes, scale))
            e.scale = scale;
        else
            Log::Error("Physics", "the new shape could not be made; the body keeps its old one",
                       e.owner->Path());
        e.shapesStale = false;
    }
    if (!_world->IsEnabled(e.body)) {
        _world->EnableAt(e.body, t->position(), t->rotation());
        e.syncedVersion = t->version();
    }
}

Rigidbody* PhysicsSystem::Gather(GameObject* go, Entry& e) {
    const uint64_t version = ComponentSetVersion();
    std::vector<Part>& parts = e.parts;
    if (e.partsVersion != version) {
        parts.clear();
        for (const auto& owned : go->Components()) {
            Component* c = owned.get();
            if (dynamic_cast<Collider*>(c))
                parts.push_back({c, true});
            else if (dynamic_cast<Rigidbody*>(c))
                parts.push_back({c, false});
        }
        e.partsVersion = version;
    }
    Rigidbody* rb = nullptr;
    for (const Part& p : parts) {
        if (p.component->IsDestroying() || !p.component->enabled()) continue;
        if (p.collider)
            _colliders.push_back(static_cast<Collider*>(p.component));
        else if (!rb)
            rb = static_cast<Rigidbody*>(p.component);
    }
    return rb;
}

void PhysicsSystem::Rebuild(GameObject* go) {
    // Only objects with an entry wait to be flushed.
    auto it = _slotOf.find(go);
    if (it == _slotOf.end()) return;
    const uint32_t slot = it->second;
    // What the object should have now: its enabled colliders, and a rigidbody or none.
    _colliders.clear();
    Rigidbody* rb = nullptr;
    if (!go->IsDestroying() && go->activeInHierarchy()) rb = Gather(go, _entries[slot]);
    if (_colliders.empty()) {
        if (go->IsDestroying()) {
            Forget(go);
            return;
        }
        // Inactive or shapeless: the body leaves the world but is kept for a quick return.
        Entry& e = _entries[slot];
        if (e.live) _world->SetEnabled(e.body, false);
        return;
    }
    Transform* t = go->transform();
    const Vector3 scale = t->lossyScale();
    {
        Entry& e = _entries[slot];
        if (e.live && !e.rebuild && e.rigidbody == rb && e.layer == go->layer && e.colliders == _colliders) {
            Reuse(e, scale);
            return;
        }
    }

    // Kept between bodies: its shape list keeps its room.
    std::vector<ColliderShape> shapes = std::move(_desc.shapes);
    BodyDesc& desc = _desc = BodyDesc{};
    desc.shapes = std::move(shapes);
    for (Collider* c : _colliders)
        desc.shapes.push_back(c->Shape());
    Collider* first = _colliders.front();
    desc.position = t->position();
    desc.rotation = t->rotation();
    desc.scale = scale;
    desc.isTrigger = first->isTrigger();
    desc.friction = first->friction();
    desc.restitution = first->bounciness();
    desc.layer = go->layer;
    if (rb) {
        desc.mass = rb->BodyMass();
        desc.isKinematic = rb->isKinematic();
        desc.useGravity = rb->useGravity();
        desc.linearDamping = rb->LinearDamping();
        desc.angularDamping = rb->AngularDamping();
        desc.linearFactor = rb->LinearFactor();
        desc.angularFactor = rb->AngularFactor();
    } else {
        desc.mass = 0;
    }

    if (_entries[slot].live) _world->DestroyBody(_entries[slot].body);
    Entry& e = _entries[slot];
    desc.userData = Pack(slot, e.generation);
    e.body = _world->CreateBody(desc);
    // The shapes' meshes are held by the body now, not by the buffer.
    desc.shapes.clear();
    e.dynamic = rb != nullptr;
    e.kinematic = rb && rb->isKinematic();
    e.rigidbody = rb;
    e.firstCollider = first;
    e.colliders = _colliders;
    e.scale = scale;
    e.layer = go->layer;
    e.shapesStale = false;
    e.rebuild = false;
    e.syncedVersion = t->version();
    e.live = !e.body.IsNull();
    if (!e.live) Log::Error("Physics", "the body could not be made", go->Path());
}

void PhysicsSystem::FlushChanges() {
    if (_dirty.empty()) return;
    std::vector<Dirty> dirty;
    dirty.swap(_dirty);
    for (const Dirty& d : dirty)
        if (TakePending(d)) Rebuild(d.go);
    _world->PairReturnedBodies();
    // Handed back so its memory serves the next step.
    dirty.clear();
    if (_dirty.empty()) _dirty.swap(dirty);
}

void PhysicsSystem::Step(float dt) {
    auto t0 = std::chrono::steady_clock::now();
    // Objects that changed since the last step get their bodies first.
    FlushChanges();

    // Transforms moved by game code win over the simulation (teleports, kinematic movers).
    for (Entry& e : _entries) {
        if (!e.live || !_world->IsEnabled(e.body)) continue;
        Transform* t = e.owner->transform();
        uint64_t v = t->version();
        if (v != e.syncedVersion) {
            _world->SetPose(e.body, t->position(), t->rotation());
            e.syncedVersion = v;
        }
    }

    _world->Step(dt);

    for (const MovedBody& m : _world->MovedBodies()) {
        Entry* e = Find(m.userData);
        if (!e || e->kinematic) continue;
        Transform* t = e->owner->transform();
        t->SetPositionAndRotation(m.position, m.rotation);
        e->syncedVersion = t->version();
        if (e->rigidbody) e->rigidbody->ClampSpin(m.id); // torques in force mode land during the step
    }

    for (const ContactEvent& ev : _world->ContactEvents()) {
        Entry* a = Find(ev.userA);
        Entry* b = Find(ev.userB);
        if (!a || !b) {
            if (!_withheld.empty())
                std::erase_if(_withheld, [&](const auto& w) {
                    return (w.first == ev.userA && w.second == ev.userB) ||
                           (w.first == ev.userB && w.second == ev.userA);
                });
            continue;
        }
        // Most pairs have no listener on either side; a held-back Enter may still be owed, though.
        const unsigned bit = EventBit(ev.kind, ev.trigger);
        if (_withheld.empty() && !(Handled(*a) & bit) && !(Handled(*b) & bit)) continue;
        // Like the classic engines, a resting pile whose bodies are all asleep hears no Stay.
        if (ev.kind == ContactEvent::Kind::Stay && Resting(*a) && Resting(*b)) continue;
        Deliver(ev.userA, ev.userB, ev);
        Deliver(ev.userB, ev.userA, ev);
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    _lastStepMs = ms;
    _totalStepMs += ms;
}

bool PhysicsSystem::Resting(const Entry& e) const {
    return !e.dynamic || (!e.kinematic && _world->IsSleeping(e.body));
}

unsigned PhysicsSystem::Handled(Entry& e) {
    const uint64_t version = ComponentSetVersion();
    if (e.handlersVersion == version) return e.handled;
    e.handlers.clear();
    e.handled = 0;
    for (const auto& owned : e.owner->Components()) {
        const unsigned mask = owned->eventMask() & (TRIGGER_EVENTS | COLLISION_EVENTS);
        if (mask == 0) continue;
        e.handlers.push_back(owned.get());
        e.handled |= mask;
    }
    e.handlersVersion = version;
    return e.handled;
}

bool PhysicsSystem::InPlay(const Entry& e) const {
    const GameObject* go = e.owner;
    const Collider* c = e.firstCollider;
    return c && c->enabled() && !c->IsDestroying() && !go->IsDestroying() && go->activeInHierarchy();
}

void PhysicsSystem::Deliver(uint64_t selfUser, uint64_t otherUser, const ContactEvent& ev) {
    // Looked up again for each side: the other side's handlers may have changed either one.
    Entry* self = Find(selfUser);
    Entry* other = Find(otherUser);
    if (!self || !other || !InPlay(*self)) return;
    ContactEvent::Kind kind = ev.kind;
    if (!_withheld.empty()) {
        auto w = std::find(_withheld.begin(), _withheld.end(), std::make_pair(selfUser, otherUser));
        if (w != _withheld.end()) {
            if (kind == ContactEvent::Kind::Exit) {
                _withheld.erase(w); // it never heard the Enter
                return;
            }
            if (kind == ContactEvent::Kind::Stay) {
                if (!InPlay(*other)) return;
                _withheld.erase(w);
                kind = ContactEvent::Kind::Enter; // the other came back while still touching
            }
        }
    }
    const unsigned handled = Handled(*self);
    if (kind != ContactEvent::Kind::Exit && !InPlay(*other)) {
        if (kind == ContactEvent::Kind::Enter && (handled & (ev.trigger ? TRIGGER_EVENTS : COLLISION_EVENTS)))
            _withheld.emplace_back(selfUser, otherUser);
        return;
    }
    if (!(handled & EventBit(kind, ev.trigger))) return;
    if (!other->firstCollider) return; // its collider was destroyed: there is nothing to name
    Call(*self, *other, kind, ev.trigger);
}

void PhysicsSystem::Call(Entry& self, Entry& other, ContactEvent::Kind kind, bool trigger) {
    // A handler may add bodies and so move the entries; these pointers stay put.
    GameObject* go = self.owner;
    const ComponentEvent which = ComponentEvent(EventBit(kind, trigger));
    _calling.assign(self.handlers.begin(), self.handlers.end());
    Collider* otherCollider = other.firstCollider;
    Collision col;
    if (!trigger) {
        col.gameObject = other.owner;
        col.collider = other.firstCollider;
        col.rigidbody = other.rigidbody;
        col.transform = other.owner->transform();
        // The impact speed matters when a contact starts; Stay and Exit skip the lookups.
        if (kind == ContactEvent::Kind::Enter)
            col.relativeVelocity = _world->GetVelocity(other.body) - _world->GetVelocity(self.body);
    }
    for (Component* c : _calling) {
        if (!c->Handles(which) || c->IsDestroying() || !c->awoken() || !c->enabled()) continue;
        if (!go->activeInHierarchy()) return; // an earlier handler took the object out of play
        switch (which) {
        case ComponentEvent::TriggerEnter:
            c->OnTriggerEnter(otherCollider);
            break;
        case ComponentEvent::TriggerStay:
            c->OnTriggerStay(otherCollider);
            break;
        case ComponentEvent::TriggerExit:
            c->OnTriggerExit(otherCollider);
            break;
        case ComponentEvent::CollisionEnter:
            c->OnCollisionEnter(col);
            break;
        case ComponentEvent::CollisionStay:
            c->OnCollisionStay(col);
            break;
        case ComponentEvent::CollisionExit:
            c->OnCollisionExit(col);
            break;
        default:
            break;
        }
    }
}

} // namespace kw
