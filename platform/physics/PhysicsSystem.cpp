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

namespace kw {

namespace {
uint64_t Pack(uint32_t slot, uint32_t gen) {
    return (uint64_t(gen) << 32) | slot;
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
    _totalStepMs = 0;
}

void PhysicsSystem::MarkDirty(GameObject* go) {
    if (std::find(_dirty.begin(), _dirty.end(), go) == _dirty.end()) _dirty.push_back(go);
}

void PhysicsSystem::Forget(GameObject* go) {
    std::erase(_dirty, go);
    auto it = _slotOf.find(go);
    if (it == _slotOf.end()) return;
    Entry& e = _entries[it->second];
    _world->DestroyBody(e.body);
    e.live = false;
    ++e.generation;
    _free.push_back(it->second);
    _slotOf.erase(it);
}

void PhysicsSystem::ComponentDestroyed(GameObject* go) {
    if (go->IsDestroying())
        Forget(go);
    else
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

BodyId PhysicsSystem::EnsureBody(GameObject* go) {
    auto d = std::find(_dirty.begin(), _dirty.end(), go);
    if (d != _dirty.end()) {
        _dirty.erase(d);
        Rebuild(go);
    }
    return BodyOf(go);
}

void PhysicsSystem::Rebuild(GameObject* go) {
    // What the object should have now: its enabled colliders, and a rigidbody or none.
    std::vector<Collider*> colliders;
    Rigidbody* rb = nullptr;
    bool alive = !go->IsDestroying() && go->activeInHierarchy();
    if (alive) {
        for (Collider* c : go->GetComponents<Collider>())
            if (c->enabled()) colliders.push_back(c);
        rb = go->GetComponent<Rigidbody>();
        if (rb && !rb->enabled()) rb = nullptr;
    }
    auto it = _slotOf.find(go);
    if (colliders.empty()) {
        // Inactive or shapeless: the body leaves the world but is kept for a quick return.
        if (it != _slotOf.end()) {
            Entry& e = _entries[it->second];
            if (go->IsDestroying()) {
                _world->DestroyBody(e.body);
                e.live = false;
                ++e.generation;
                _free.push_back(it->second);
                _slotOf.erase(it);
            } else {
                _world->SetEnabled(e.body, false);
            }
        }
        return;
    }
    Transform* t = go->transform();
    BodyDesc desc;
    for (Collider* c : colliders)
        desc.shapes.push_back(c->Shape());
    desc.position = t->position();
    desc.rotation = t->rotation();
    desc.scale = t->lossyScale();
    desc.isTrigger = colliders.front()->isTrigger;
    desc.friction = colliders.front()->friction;
    desc.restitution = colliders.front()->bounciness;
    desc.layer = go->layer;
    if (rb) {
        desc.mass = std::max(rb->mass, 1e-4f);
        desc.isKinematic = rb->isKinematic;
        desc.useGravity = rb->useGravity;
        // Drag k slows like e^(-k t); the world's damping is the fraction lost per second.
        desc.linearDamping = 1.0f - std::exp(-std::max(rb->drag, 0.0f));
        desc.angularDamping = 1.0f - std::exp(-std::max(rb->angularDrag, 0.0f));
    } else {
        desc.mass = 0;
    }

    uint32_t slot;
    if (it != _slotOf.end()) {
        slot = it->second;
        _world->DestroyBody(_entries[slot].body);
    } else if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        slot = uint32_t(_entries.size());
        _entries.emplace_back();
    }
    Entry& e = _entries[slot];
    desc.userData = Pack(slot, e.generation);
    e.owner = go;
    e.body = _world->CreateBody(desc);
    e.dynamic = rb != nullptr;
    e.kinematic = rb && rb->isKinematic;
    e.rigidbody = rb;
    e.firstCollider = colliders.front();
    e.syncedVersion = t->version();
    e.live = !e.body.IsNull();
    _slotOf[go] = slot;
    if (!e.live) Log::Error("Physics", "the body could not be made", go->Path());
}

void PhysicsSystem::Step(float dt) {
    auto t0 = std::chrono::steady_clock::now();
    // Objects that changed since the last step get their bodies first.
    std::vector<GameObject*> dirty;
    dirty.swap(_dirty);
    for (GameObject* go : dirty)
        Rebuild(go);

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
        if (!a || !b) continue;
        // Like the classic engines, a resting pile whose bodies are all asleep hears no Stay.
        if (ev.kind == ContactEvent::Kind::Stay && Resting(*a) && Resting(*b)) continue;
        Deliver(*a, *b, ev);
        // The first delivery may have destroyed or recycled either one.
        a = Find(ev.userA);
        b = Find(ev.userB);
        if (a && b) Deliver(*b, *a, ev);
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    _lastStepMs = ms;
    _totalStepMs += ms;
}

bool PhysicsSystem::Resting(const Entry& e) const {
    return !e.dynamic || (!e.kinematic && _world->IsSleeping(e.body));
}

void PhysicsSystem::Deliver(Entry& self, Entry& other, const ContactEvent& ev) {
    GameObject* go = self.owner;
    if (go->IsDestroying()) return;
    const auto& comps = go->Components();
    if (ev.trigger) {
        Collider* oc = other.firstCollider;
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (c->IsDestroying() || !c->awoken()) continue;
            switch (ev.kind) {
            case ContactEvent::Kind::Enter:
                c->OnTriggerEnter(oc);
                break;
            case ContactEvent::Kind::Stay:
                c->OnTriggerStay(oc);
                break;
            case ContactEvent::Kind::Exit:
                c->OnTriggerExit(oc);
                break;
            }
        }
        return;
    }
    Collision col;
    col.gameObject = other.owner;
    col.collider = other.firstCollider;
    col.rigidbody = other.rigidbody;
    col.transform = other.owner->transform();
    // The impact speed matters when a contact starts; a resting pile's Stay events skip the lookups.
    if (ev.kind == ContactEvent::Kind::Enter && _world->IsValid(self.body) && _world->IsValid(other.body))
        col.relativeVelocity = _world->GetVelocity(other.body) - _world->GetVelocity(self.body);
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->IsDestroying() || !c->awoken()) continue;
        switch (ev.kind) {
        case ContactEvent::Kind::Enter:
            c->OnCollisionEnter(col);
            break;
        case ContactEvent::Kind::Stay:
            c->OnCollisionStay(col);
            break;
        case ContactEvent::Kind::Exit:
            c->OnCollisionExit(col);
            break;
        }
    }
}

} // namespace kw
