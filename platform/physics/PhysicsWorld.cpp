#include "platform/physics/PhysicsWorld.h"

#include "platform/engine/Log.h"
#include "platform/physics/BulletShape.h"
#include "platform/physics/ContactTracker.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kw {

namespace {

constexpr const char* TAG = "Physics";

btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
Quaternion FromBt(const btQuaternion& q) {
    return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool FactorsValid(Vector3 f) {
    return f.x >= 0 && f.x <= 1 && f.y >= 0 && f.y <= 1 && f.z >= 0 && f.z <= 1;
}

// Normalised into out; false for a non-finite or zero quaternion.
bool ToRotation(Quaternion q, btQuaternion& out) {
    if (!(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w))) return false;
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len < 1e-6f) return false;
    out = btQuaternion(q.x / len, q.y / len, q.z / len, q.w / len);
    return true;
}

std::string IdText(BodyId id) {
    return "body " + std::to_string(id.index) + ":" + std::to_string(id.generation);
}

// A disabled body stays in Bullet's world, out of the simulation and paired with nothing: taking it out and
// putting it back would cost a walk of the pair cache and a new broadphase proxy each time.
bool Parked(const btCollisionObject* o) {
    return o->getActivationState() == DISABLE_SIMULATION;
}

// Pairs that a body had when it was parked go before the narrowphase sees them, so their manifolds end (and
// their Exit comes) at the step after, as if the body had left the world.
struct ParkingDispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;

    void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override {
        struct Visit : btOverlapCallback {
            btCollisionDispatcher* self;
            const btDispatcherInfo* info;
            bool processOverlap(btBroadphasePair& pair) override {
                if (Parked(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject)) ||
                    Parked(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject)))
                    return true; // removed by the pair cache
                self->getNearCallback()(pair, *self, *info);
                return false;
            }
        } visit;
        visit.self = this;
        visit.info = &info;
        pairCache->processAllOverlappingPairs(&visit, dispatcher, info);
    }
};

// Decides which broadphase pairs exist at all: layers must meet, and two bodies the solver never moves only
// pair when one is a trigger (a kinematic sensor still sees scenery), never static with static.
struct PairFilter : btOverlapFilterCallback {
    const uint32_t* layerMasks = nullptr;

    bool Allows(const btCollisionObject* a, const btCollisionObject* b) const {
        if (Parked(a) || Parked(b)) return false;
        if (!((layerMasks[a->getUserIndex2()] >> b->getUserIndex2()) & 1u)) return false;
        if (!a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject()) return true;
        if (a->isStaticObject() && b->isStaticObject()) return false;
        return !a->hasContactResponse() || !b->hasContactResponse();
    }
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return Allows(static_cast<const btCollisionObject*>(p0->m_clientObject),
                      static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

// FNV-1a over every number that decides a shape.
struct ShapeHasher {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
    template <class T> void Add(const T& v) { Bytes(&v, sizeof v); }
};

uint64_t ShapeKey(const std::vector<ColliderShape>& shapes, Vector3 scale) {
    ShapeHasher hash;
    hash.Add(scale);
    for (const ColliderShape& s : shapes) {
        hash.Add(s.kind);
        hash.Add(s.center);
        hash.Add(s.rotation);
        hash.Add(s.halfExtents);
        hash.Add(s.radius);
        hash.Add(s.height);
        hash.Add(s.axis);
        if (!s.points.empty()) hash.Bytes(s.points.data(), s.points.size() * sizeof(Vector3));
        if (!s.indices.empty()) hash.Bytes(s.indices.data(), s.indices.size() * sizeof(uint32_t));
    }
    return hash.h;
}

// Marks our bodies for the manifold hooks, which see every Bullet world in the process.
constexpr int BODY_TAG = 0x6b77;

} // namespace

struct PhysicsWorld::Impl {
    struct Slot {
        std::shared_ptr<BulletShape> shape;
        std::unique_ptr<btRigidBody> body;
        float mass = 0;
        bool live = false, enabled = false, kinematic = false, trigger = false, useGravity = true;
        // The activation state it had when it was parked, and the step count then.
        int restState = ACTIVE_TAG;
        int restFlags = 0;
        uint64_t parkedAtStep = 0;
        // Back from parking and still to be paired with what is around it.
        bool pairsPending = false;

        bool Dynamic() const { return !kinematic && mass > 0; }
    };

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    // Before the dispatcher, which points at them until it goes.
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox, boxSphere;
    std::unique_ptr<ParkingDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    PairFilter filter;
    uint32_t layerMasks[LAYER_COUNT];

    std::vector<Slot> slots;
    std::vector<ContactTracker::BodyInfo> info; // parallel to slots, read by the tracker
    std::vector<uint32_t> freeSlots;
    // Slots of bodies brought back since pairs were last found; PairReturned finds theirs.
    std::vector<uint32_t> returned;
    ContactTracker tracker;
    std::vector<ContactEvent> events;
    std::vector<MovedBody> moved;
    size_t liveCount = 0;
    // Steps begun; the pairs of a body parked before the current count have gone.
    uint64_t steps = 1;
    size_t enabledTriggers = 0;
    double lastStepMicroseconds = 0;
    // Manifolds with at least one point, with the slots of their two bodies; each one's m_companionIdA
    // (unused by Bullet) holds its place + 1. In a pile most broadphase pairs are near misses with empty
    // manifolds, so a step walks this list instead of all of them.
    struct Touching {
        btPersistentManifold* manifold;
        uint32_t indexA, indexB;
    };
    std::vector<Touching> touching;

    // Bodies with the same shapes at the same scale share one Bullet shape (a pool of one piece kind).
    struct CachedShape {
        std::vector<ColliderShape> shapes;
        Vector3 scale;
        std::weak_ptr<BulletShape> shape;
    };
    std::unordered_multimap<uint64_t, CachedShape> shapeCache;

    std::shared_ptr<BulletShape> SharedShape(const std::vector<ColliderShape>& shapes, Vector3 scale,
                                             std::string& error) {
        const uint64_t key = ShapeKey(shapes, scale);
        auto [first, last] = shapeCache.equal_range(key);
        for (auto it = first; it != last; ++it) {
            if (it->second.scale != scale || it->second.shapes != shapes) continue;
            if (std::shared_ptr<BulletShape> kept = it->second.shape.lock()) return kept;
            shapeCache.erase(it);
            break;
        }
        std::shared_ptr<BulletShape> made = BulletShape::Build(shapes, scale, error);
        if (!made) return nullptr;
        // Entries of shapes no body uses any more are swept out once they outnumber the bodies.
        if (shapeCache.size() > 2 * liveCount + 64)
            std::erase_if(shapeCache, [](const auto& entry) { return entry.second.shape.expired(); });
        shapeCache.emplace(key, CachedShape{shapes, scale, made});
        return made;
    }

    // Null for manifolds of other Bullet worlds and of OverlapBox's probe.
    static Impl* Owner(const btPersistentManifold* m) {
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (a->getUserIndex3() != BODY_TAG || b->getUserIndex3() != BODY_TAG) return nullptr;
        return static_cast<Impl*>(a->getUserPointer());
    }
    static void OnManifoldStarted(btPersistentManifold* const& m) {
        Impl* owner = Owner(m);
        if (!owner || m->m_companionIdA != 0) return;
        owner->touching.push_back(
            {m, uint32_t(m->getBody0()->getUserIndex()), uint32_t(m->getBody1()->getUserIndex())});
        m->m_companionIdA = int(owner->touching.size());
    }
    static void OnManifoldEnded(btPersistentManifold* const& m) {
        Impl* owner = Owner(m);
        if (!owner || m->m_companionIdA == 0) return;
        const size_t at = size_t(m->m_companionIdA - 1);
        owner->touching[at] = owner->touching.back();
        owner->touching[at].manifold->m_companionIdA = int(at + 1);
        owner->touching.pop_back();
        m->m_companionIdA = 0;
    }
    // The hooks are process-wide: installed while any world lives, and the previous ones put back after.
    static void InstallHooks(bool install) {
        static std::mutex mutex;
        static int worlds = 0;
        static ContactStartedCallback previousStarted = nullptr;
        static ContactEndedCallback previousEnded = nullptr;
        std::lock_guard lock(mutex);
        if (install && worlds++ == 0) {
            previousStarted = gContactStartedCallback;
            previousEnded = gContactEndedCallback;
            gContactStartedCallback = &OnManifoldStarted;
            gContactEndedCallback = &OnManifoldEnded;
        } else if (!install && --worlds == 0) {
            gContactStartedCallback = previousStarted;
            gContactEndedCallback = previousEnded;
        }
    }

    Impl() {
        config = std::make_unique<btDefaultCollisionConfiguration>();
        dispatcher = std::make_unique<ParkingDispatcher>(config.get());
        // A full machine is mostly round pieces rolling on box parts. Bullet's default gives that pair to
        // the general convex test (GJK, then EPA once the sphere sinks in); the exact sphere-box test finds
        // the same contact on the same margin-rounded box at a fraction of the cost.
        boxSphere.m_swapped = true;
        dispatcher->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
        dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                          config.get());
        world->setGravity(btVector3(0, -9.81f, 0));
        std::fill(std::begin(layerMasks), std::end(layerMasks), ALL_LAYERS);
        filter.layerMasks = layerMasks;
        world->getPairCache()->setOverlapFilterCallback(&filter);
        InstallHooks(true);
    }

    ~Impl() {
        // The world still points at its bodies, parked ones included; take them out before either goes.
        for (Slot& s : slots)
            if (s.live) world->removeRigidBody(s.body.get());
        world.reset();
        InstallHooks(false);
    }

    Slot* Find(BodyId id, const char* op) {
        if (id.generation != 0 && id.index < slots.size() && slots[id.index].live &&
            info[id.index].generation == id.generation)
            return &slots[id.index];
        Log::Error(TAG, std::string(op) + ": the body id is null, destroyed or stale", IdText(id));
        return nullptr;
    }

    // Flags, mass and sleep state follow from mass/kinematic/trigger/gravity; Bullet needs all of them
    // redone.
    void ApplyType(Slot& s) {
        btRigidBody& b = *s.body;
        const bool dynamic = s.Dynamic();
        btVector3 inertia(0, 0, 0);
        if (dynamic) b.getCollisionShape()->calculateLocalInertia(s.mass, inertia);
        // Before the flags: setMassProps marks any zero-mass body static, kinematic ones included.
        b.setMassProps(dynamic ? s.mass : 0, inertia);
        b.updateInertiaTensor();
        int flags = b.getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (s.kinematic)
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        else if (!dynamic)
            flags |= btCollisionObject::CF_STATIC_OBJECT;
        if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        b.setCollisionFlags(flags);
        int bodyFlags = b.getFlags();
        bodyFlags =
            s.useGravity ? (bodyFlags & ~BT_DISABLE_WORLD_GRAVITY) : (bodyFlags | BT_DISABLE_WORLD_GRAVITY);
        b.setFlags(bodyFlags);
        b.setGravity(dynamic && s.useGravity ? world->getGravity() : btVector3(0, 0, 0));
        if (!dynamic) {
            b.setLinearVelocity(btVector3(0, 0, 0));
            b.setAngularVelocity(btVector3(0, 0, 0));
        }
        Activate(s);
        if (!s.enabled) Park(s);
    }

    static void Activate(Slot& s) {
        if (s.kinematic) {
            s.body->forceActivationState(DISABLE_DEACTIVATION);
        } else if (s.Dynamic()) {
            s.body->forceActivationState(ACTIVE_TAG);
            s.body->setDeactivationTime(0);
        }
    }

    // Static to Bullet, so the island manager, integration and the kinematic pass skip it, and out of the
    // simulation, so nothing wakes it and the pair filter refuses it. Unpark undoes both. Every caller hands
    // it a body whose flags say its kind; a setter used while it waits does ApplyType, which parks it again.
    void Park(Slot& s) {
        btRigidBody& b = *s.body;
        s.restFlags = b.getCollisionFlags();
        if (!Parked(&b)) {
            s.restState = b.getActivationState();
            s.parkedAtStep = steps;
        }
        b.setCollisionFlags((b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT) |
                            btCollisionObject::CF_STATIC_OBJECT);
        b.forceActivationState(DISABLE_SIMULATION);
    }
    // Mass, inertia and gravity were kept up to date while it waited; only its kind and wakefulness return.
    void Unpark(Slot& s) {
        s.enabled = true;
        s.body->setCollisionFlags(s.restFlags);
        s.body->forceActivationState(s.restState);
        Activate(s);
    }

    // Bullet files a body as static or not when it is added, so a change of kind goes out and back in; a
    // parked body is added unparked, to be filed by its kind, and parked again.
    template <class Change> void Readd(Slot& s, Change change) {
        world->removeRigidBody(s.body.get());
        const bool enabled = s.enabled;
        change();
        if (!enabled) Unpark(s);
        ApplyType(s);
        world->addRigidBody(s.body.get());
        s.enabled = enabled;
        if (!enabled) Park(s);
    }

    void Retype(Slot& s) {
        Readd(s, [] {});
    }

    // A parked body back in the simulation, with its pairs found where it is now.
    void Return(Slot& s) {
        btRigidBody& b = *s.body;
        // Whatever pose was set while away is a teleport, not a sweep, even for a kinematic body.
        b.setInterpolationWorldTransform(b.getWorldTransform());
        b.setInterpolationLinearVelocity(b.getLinearVelocity());
        b.setInterpolationAngularVelocity(b.getAngularVelocity());
        // Back before a step took its old pairs away: they go now, so none outlives the move.
        if (s.parkedAtStep == steps)
            world->getPairCache()->removeOverlappingPairsContainingProxy(b.getBroadphaseHandle(),
                                                                         dispatcher.get());
        Unpark(s);
        Refile(b);
        if (s.trigger) ++enabledTriggers;
        if (!s.pairsPending) {
            s.pairsPending = true;
            returned.push_back(uint32_t(b.getUserIndex()));
        }
    }

    // Its bounds where it is now, exactly, as a fresh proxy would have them; its pairs come later, from
    // PairReturned. Back inside the bounds its proxy kept (a pool piece placed where it waited, a stage
    // brought back), the leaf shrinks in place: every parent still bounds it, which is all the tree needs,
    // and the walk out and back in that Bullet's update makes is saved. Otherwise Bullet moves the leaf.
    void Refile(btRigidBody& b) {
        auto* proxy = static_cast<btDbvtProxy*>(b.getBroadphaseHandle());
        btVector3 lo, hi;
        b.getCollisionShape()->getAabb(b.getWorldTransform(), lo, hi);
        const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                                  gContactBreakingThreshold);
        lo -= threshold;
        hi += threshold;
        const btDbvtVolume volume = btDbvtVolume::FromMM(lo, hi);
        // A body in the moving set (as every body is while all bounds are updated each step) and not too
        // large for Bullet's own check.
        if (proxy->stage != btDbvtBroadphase::STAGECOUNT && (hi - lo).length2() < btScalar(1e12) &&
            proxy->leaf->volume.Contain(volume)) {
            proxy->leaf->volume = volume;
            proxy->m_aabbMin = lo;
            proxy->m_aabbMax = hi;
            return;
        }
        broadphase->m_deferedcollide = true;
        broadphase->setAabbForceUpdate(proxy, lo, hi, dispatcher.get());
        broadphase->m_deferedcollide = false;
    }

    // What Bullet's broadphase does with two leaves that overlap; with onlyReturned, only for pairs with a
    // returned body.
    struct Pairer : btDbvt::ICollide {
        btDbvtBroadphase* broadphase = nullptr;
        const Impl* world = nullptr;
        bool onlyReturned = false;

        bool Returned(const btDbvtProxy* p) const {
            const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
            return o->getUserIndex3() == BODY_TAG && world->slots[size_t(o->getUserIndex())].pairsPending;
        }
        void Process(const btDbvtNode* a, const btDbvtNode* b) override {
            if (a == b) return;
            auto* pa = static_cast<btDbvtProxy*>(a->data);
            auto* pb = static_cast<btDbvtProxy*>(b->data);
            if (onlyReturned && !Returned(pa) && !Returned(pb)) return;
            if (pa->m_uniqueId > pb->m_uniqueId) std::swap(pa, pb);
            broadphase->m_paircache->addOverlappingPair(pa, pb);
        }
    };

    // Pairs for the bodies brought back since the last call. A few are queried one by one, as Bullet does;
    // half the world or more at once (a pool refilled) are cheaper in one walk of the tree against itself,
    // which in a crowded world costs about as much as half its leaves queried one by one.
    void PairReturned() {
        if (returned.empty()) return;
        size_t kept = 0;
        for (uint32_t index : returned) {
            Slot& s = slots[index];
            if (!s.pairsPending) continue;
            if (s.live && s.enabled)
                returned[kept++] = index;
            else
                s.pairsPending = false;
        }
        returned.resize(kept);
        btDbvt* sets = broadphase->m_sets;
        Pairer pairer;
        pairer.broadphase = broadphase.get();
        pairer.world = this;
        if (2 * returned.size() >= size_t(sets[0].m_leaves + sets[1].m_leaves)) {
            // Every returned proxy is in the moving set: Bullet's update puts it there.
            pairer.onlyReturned = true;
            sets[0].collideTTpersistentStack(sets[0].m_root, sets[0].m_root, pairer);
            sets[0].collideTTpersistentStack(sets[0].m_root, sets[1].m_root, pairer);
        } else {
            for (uint32_t index : returned) {
                const btDbvtNode* leaf =
                    static_cast<btDbvtProxy*>(slots[index].body->getBroadphaseHandle())->leaf;
                sets[1].collideTTpersistentStack(sets[1].m_root, leaf, pairer);
                sets[0].collideTTpersistentStack(sets[0].m_root, leaf, pairer);
            }
        }
        for (uint32_t index : returned)
            slots[index].pairsPending = false;
        returned.clear();
    }

    // Bullet does not wake a sleeping body when what it rests on leaves or moves; without this it would
    // hover.
    void WakeAround(const btRigidBody& body) {
        struct Waker : btBroadphaseAabbCallback {
            const btCollisionObject* self;
            bool process(const btBroadphaseProxy* proxy) override {
                auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (o != self && !o->isStaticOrKinematicObject()) o->activate();
                return true;
            }
        } waker;
        waker.self = &body;
        btVector3 lo, hi;
        body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
        const btVector3 pad(TOUCH_DISTANCE, TOUCH_DISTANCE, TOUCH_DISTANCE);
        broadphase->aabbTest(lo - pad, hi + pad, waker);
    }

    bool RequireDynamic(Slot& s, BodyId id, const char* op) {
        if (s.Dynamic()) return true;
        Log::Error(TAG, std::string(op) + ": only a dynamic body (mass > 0, not kinematic) can take this",
                   IdText(id));
        return false;
    }

    btMatrix3x3 WorldInertia(const btRigidBody& b) const {
        const btVector3 inv = b.getInvInertiaDiagLocal();
        const btVector3 diag(inv.x() != 0 ? 1 / inv.x() : 0, inv.y() != 0 ? 1 / inv.y() : 0,
                             inv.z() != 0 ? 1 / inv.z() : 0);
        const btMatrix3x3& r = b.getWorldTransform().getBasis();
        return r.scaled(diag) * r.transpose();
    }
};

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    auto fail = [](const std::string& why) {
        Log::Error(TAG, "CreateBody: " + why);
        return BodyId{};
    };
    if (!(std::isfinite(desc.mass) && desc.mass >= 0)) return fail("mass must be 0 (static) or positive");
    if (!(std::isfinite(desc.friction) && desc.friction >= 0)) return fail("friction must be 0 or positive");
    if (!(desc.restitution >= 0 && desc.restitution <= 1)) return fail("restitution must be within 0..1");
    if (!(desc.linearDamping >= 0 && desc.linearDamping <= 1 && desc.angularDamping >= 0 &&
          desc.angularDamping <= 1))
        return fail("damping must be within 0..1");
    if (desc.layer < 0 || desc.layer >= LAYER_COUNT) return fail("layer must be within 0..31");
    if (!Finite(desc.position)) return fail("position is not finite");
    btQuaternion rotation;
    if (!ToRotation(desc.rotation, rotation)) return fail("rotation is not a finite, non-zero quaternion");
    if (!FactorsValid(desc.linearFactor) || !FactorsValid(desc.angularFactor))
        return fail("linear and angular factors must be within 0..1");
    std::string error;
    std::shared_ptr<BulletShape> shape = _impl->SharedShape(desc.shapes, desc.scale, error);
    if (!shape) return fail(error);
    if (shape->HasMesh() && (desc.mass > 0 || desc.isKinematic))
        return fail("a static mesh only goes on a static body (mass 0, not kinematic)");
    if (shape->HasMesh() && desc.isTrigger)
        return fail("a static mesh cannot be a trigger: it has no inside to overlap");

    Impl& w = *_impl;
    uint32_t index;
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        index = uint32_t(w.slots.size());
        w.slots.emplace_back();
        w.info.push_back({1, false, 0});
    }
    Impl::Slot& s = w.slots[index];
    ContactTracker::BodyInfo& info = w.info[index];
    info.trigger = desc.isTrigger;
    info.userData = desc.userData;

    btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, shape->Root());
    ci.m_startWorldTransform = btTransform(rotation, ToBt(desc.position));
    ci.m_friction = desc.friction;
    ci.m_restitution = desc.restitution;
    ci.m_linearDamping = desc.linearDamping;
    ci.m_angularDamping = desc.angularDamping;
    s.body = std::make_unique<btRigidBody>(ci);
    s.body->setLinearFactor(ToBt(desc.linearFactor));
    s.body->setAngularFactor(ToBt(desc.angularFactor));
    s.body->setUserIndex(int(index));
    s.body->setUserIndex3(BODY_TAG);
    s.body->setUserPointer(&w);
    s.body->setUserIndex2(desc.layer);
    s.shape = std::move(shape);
    s.mass = desc.mass;
    s.kinematic = desc.isKinematic;
    s.trigger = desc.isTrigger;
    s.useGravity = desc.useGravity;
    s.live = true;
    s.enabled = true;
    w.ApplyType(s);
    w.world->addRigidBody(s.body.get());
    if (!desc.enabled) {
        s.enabled = false;
        w.Park(s);
    } else if (s.trigger) {
        ++w.enabledTriggers;
    }
    ++w.liveCount;
    return {index, info.generation};
}

void PhysicsWorld::ReserveBodies(size_t n) {
    Impl& w = *_impl;
    if (n <= w.slots.capacity()) return;
    const size_t room = std::max(n, 2 * w.slots.capacity());
    w.slots.reserve(room);
    w.info.reserve(room);
    w.freeSlots.reserve(room);
    w.returned.reserve(room);
    w.moved.reserve(room);
}

bool PhysicsWorld::DestroyBody(BodyId id) {
    Impl::Slot* s = _impl->Find(id, "DestroyBody");
    if (!s) return false;
    if (s->enabled) {
        _impl->WakeAround(*s->body);
        if (s->trigger) --_impl->enabledTriggers;
    }
    _impl->world->removeRigidBody(s->body.get());
    s->body.reset();
    s->shape.reset();
    s->live = false;
    s->enabled = false;
    uint32_t& generation = _impl->info[id.index].generation;
    generation = generation == UINT32_MAX ? 1 : generation + 1;
    _impl->freeSlots.push_back(id.index);
    --_impl->liveCount;
    return true;
}

bool PhysicsWorld::IsValid(BodyId id) const {
    return id.generation != 0 && id.index < _impl->slots.size() && _impl->slots[id.index].live &&
           _impl->info[id.index].generation == id.generation;
}

bool PhysicsWorld::SetEnabled(BodyId id, bool enabled) {
    Impl::Slot* s = _impl->Find(id, "SetEnabled");
    if (!s) return false;
    if (s->enabled == enabled) return true;
    btRigidBody& b = *s->body;
    if (!enabled) {
        _impl->WakeAround(b);
        b.setLinearVelocity(btVector3(0, 0, 0));
        b.setAngularVelocity(btVector3(0, 0, 0));
        b.clearForces();
        s->enabled = false;
        _impl->Park(*s);
        if (s->trigger) --_impl->enabledTriggers;
    } else {
        _impl->Return(*s);
    }
    return true;
}

bool PhysicsWorld::EnableAt(BodyId id, Vector3 position, Quaternion rotation) {
    Impl::Slot* s = _impl->Find(id, "EnableAt");
    if (!s) return false;
    if (s->enabled) return SetPose(id, position, rotation);
    btQuaternion q;
    const bool valid = Finite(position) && ToRotation(rotation, q);
    // Parked, so static to Bullet: the new pose is the interpolation pose as well, and nothing around it
    // needs waking for the move.
    if (valid) {
        btRigidBody& b = *s->body;
        const btTransform pose(q, ToBt(position));
        // Its inertia in world axes changes only with its turn, and a piece mostly comes back as it left.
        const bool turned = !(pose.getBasis() == b.getWorldTransform().getBasis());
        b.setWorldTransform(pose);
        if (turned) b.updateInertiaTensor();
    } else // as SetPose then SetEnabled: it comes back where it waited
        Log::Error(TAG, "EnableAt: position or rotation is not finite, or the rotation is zero", IdText(id));
    _impl->Return(*s);
    return valid;
}

bool PhysicsWorld::IsEnabled(BodyId id) const {
    Impl::Slot* s = _impl->Find(id, "IsEnabled");
    return s && s->enabled;
}

bool PhysicsWorld::SetPose(BodyId id, Vector3 position, Quaternion rotation) {
    Impl::Slot* s = _impl->Find(id, "SetPose");
    if (!s) return false;
    btQuaternion q;
    if (!Finite(position) || !ToRotation(rotation, q)) {
        Log::Error(TAG, "SetPose: position or rotation is not finite, or the rotation is zero", IdText(id));
        return false;
    }
    btRigidBody& b = *s->body;
    const btTransform t(q, ToBt(position));
    if (s->kinematic && s->enabled) {
        // The interpolation transform keeps the old pose, so the step derives the velocity that pushes
        // others.
        b.setWorldTransform(t);
        return true;
    }
    if (s->enabled && !s->Dynamic()) _impl->WakeAround(b);
    b.setCenterOfMassTransform(t);
    if (s->enabled) {
        if (s->Dynamic())
            b.activate(true);
        else {
            _impl->world->updateSingleAabb(&b);
            _impl->WakeAround(b);
        }
    }
    return true;
}

BodyPose PhysicsWorld::GetPose(BodyId id) const {
    Impl::Slot* s = _impl->Find(id, "GetPose");
    if (!s) return {};
    const btTransform& t = s->body->getWorldTransform();
    return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
}

bool PhysicsWorld::SetVelocity(BodyId id, Vector3 velocity) {
    Impl::Slot* s = _impl->Find(id, "SetVelocity");
    if (!s || !_impl->RequireDynamic(*s, id, "SetVelocity")) return false;
    if (!Finite(velocity)) {
        Log::Error(TAG, "SetVelocity: velocity is not finite", IdText(id));
        return false;
    }
    s->body->setLinearVelocity(ToBt(velocity));
    if (s->enabled) s->body->activate(true);
    return true;
}

Vector3 PhysicsWorld::GetVelocity(BodyId id) const {
    Impl::Slot* s = _impl->Find(id, "GetVelocity");
    return s ? FromBt(s->body->getLinearVelocity()) : Vector3{};
}

bool PhysicsWorld::SetAngularVelocity(BodyId id, Vector3 velocity) {
    Impl::Slot* s = _impl->Find(id, "SetAngularVelocity");
    if (!s || !_impl->RequireDynamic(*s, id, "SetAngularVelocity")) return false;
    if (!Finite(velocity)) {
        Log::Error(TAG, "SetAngularVelocity: velocity is not finite", IdText(id));
        return false;
    }
    s->body->setAngularVelocity(ToBt(velocity));
    if (s->enabled) s->body->activate(true);
    return true;
}

Vector3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
    Impl::Slot* s = _impl->Find(id, "GetAngularVelocity");
    return s ? FromBt(s->body->getAngularVelocity()) : Vector3{};
}

bool PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    Impl::Slot* s = _impl->Find(id, "SetKinematic");
    if (!s) return false;
    if (kinematic && s->shape->HasMesh()) {
        Log::Error(TAG, "SetKinematic: a body with a static mesh stays static", IdText(id));
        return false;
    }
    if (s->kinematic == kinematic) return true;
    s->kinematic = kinematic;
    _impl->Retype(*s);
    return true;
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
    Impl::Slot* s = _impl->Find(id, "IsKinematic");
    return s && s->kinematic;
}

bool PhysicsWorld::IsDynamic(BodyId id) const {
    Impl::Slot* s = _impl->Find(id, "IsDynamic");
    return s && s->Dynamic();
}

bool PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    Impl::Slot* s = _impl->Find(id, "SetUseGravity");
    if (!s) return false;
    s->useGravity = useGravity;
    _impl->ApplyType(*s);
    return true;
}

bool PhysicsWorld::SetMass(BodyId id, float mass) {
    Impl::Slot* s = _impl->Find(id, "SetMass");
    if (!s) return false;
    if (!(std::isfinite(mass) && mass >= 0)) {
        Log::Error(TAG, "SetMass: mass must be 0 (static) or positive", IdText(id));
        return false;
    }
    if (mass > 0 && s->shape->HasMesh()) {
        Log::Error(TAG, "SetMass: a body with a static mesh stays static", IdText(id));
        return false;
    }
    s->mass = mass;
    _impl->Retype(*s);
    return true;
}

bool PhysicsWorld::SetTrigger(BodyId id, bool trigger) {
    Impl::Slot* s = _impl->Find(id, "SetTrigger");
    if (!s) return false;
    if (trigger && s->shape->HasMesh()) {
        Log::Error(TAG, "SetTrigger: a static mesh cannot be a trigger: it has no inside to overlap",
                   IdText(id));
        return false;
    }
    if (s->trigger == trigger) return true;
    if (s->enabled) trigger ? ++_impl->enabledTriggers : --_impl->enabledTriggers;
    s->trigger = trigger;
    _impl->info[id.index].trigger = trigger;
    // Out and back in: its pairs are found afresh, so the broadphase filter sees the new kind.
    _impl->Retype(*s);
    return true;
}

bool PhysicsWorld::IsTrigger(BodyId id) const {
    Impl::Slot* s = _impl->Find(id, "IsTrigger");
    return s && s->trigger;
}

bool PhysicsWorld::SetDamping(BodyId id, float linear, float angular) {
    Impl::Slot* s = _impl->Find(id, "SetDamping");
    if (!s) return false;
    if (!(linear >= 0 && linear <= 1 && angular >= 0 && angular <= 1)) {
        Log::Error(TAG, "SetDamping: damping must be within 0..1", IdText(id));
        return false;
    }
    s->body->setDamping(linear, angular);
    return true;
}

bool PhysicsWorld::SetFactors(BodyId id, Vector3 linear, Vector3 angular) {
    Impl::Slot* s = _impl->Find(id, "SetFactors");
    if (!s) return false;
    if (!FactorsValid(linear) || !FactorsValid(angular)) {
        Log::Error(TAG, "SetFactors: linear and angular factors must be within 0..1", IdText(id));
        return false;
    }
    btRigidBody& b = *s->body;
    b.setLinearFactor(ToBt(linear));
    b.setAngularFactor(ToBt(angular));
    // A frozen axis stops at once, as it would have had the freeze been there all along.
    b.setLinearVelocity(b.getLinearVelocity() * b.getLinearFactor());
    b.setAngularVelocity(b.getAngularVelocity() * b.getAngularFactor());
    return true;
}

bool PhysicsWorld::SetSurface(BodyId id, float friction, float restitution) {
    Impl::Slot* s = _impl->Find(id, "SetSurface");
    if (!s) return false;
    if (!(std::isfinite(friction) && friction >= 0) || !(restitution >= 0 && restitution <= 1)) {
        Log::Error(TAG, "SetSurface: friction must be 0 or positive and restitution within 0..1", IdText(id));
        return false;
    }
    s->body->setFriction(friction);
    s->body->setRestitution(restitution);
    return true;
}

bool PhysicsWorld::SetShapes(BodyId id, const std::vector<ColliderShape>& shapes, Vector3 scale) {
    Impl::Slot* s = _impl->Find(id, "SetShapes");
    if (!s) return false;
    std::string error;
    std::shared_ptr<BulletShape> shape = _impl->SharedShape(shapes, scale, error);
    if (!shape) {
        Log::Error(TAG, "SetShapes: " + error, IdText(id));
        return false;
    }
    if (shape->HasMesh() && (s->Dynamic() || s->kinematic || s->trigger)) {
        Log::Error(TAG, "SetShapes: a static mesh only goes on a static body that is not a trigger",
                   IdText(id));
        return false;
    }
    if (shape == s->shape) return true;
    // Out of the world while the shape changes: the broadphase keeps the old bounds and the pairs their
    // algorithms for the old shape otherwise. The inertia follows the shape.
    _impl->Readd(*s, [&] {
        s->body->setCollisionShape(shape->Root());
        s->shape = std::move(shape);
    });
    return true;
}

float PhysicsWorld::GetMass(BodyId id) const {
    Impl::Slot* s = _impl->Find(id, "GetMass");
    return s ? s->mass : 0.0f;
}

bool PhysicsWorld::Sleep(BodyId id) {
    Impl::Slot* s = _impl->Find(id, "Sleep");
    if (!s || !_impl->RequireDynamic(*s, id, "Sleep")) return false;
    s->body->setLinearVelocity(btVector3(0, 0, 0));
    s->body->setAngularVelocity(btVector3(0, 0, 0));
    s->body->setActivationState(ISLAND_SLEEPING);
    return true;
}

bool PhysicsWorld::WakeUp(BodyId id) {
    Impl::Slot* s = _impl->Find(id, "WakeUp");
    if (!s || !_impl->RequireDynamic(*s, id, "WakeUp")) return false;
    s->body->activate(true);
    return true;
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    Impl::Slot* s = _impl->Find(id, "IsSleeping");
    if (!s || !s->Dynamic()) return false;
    const int state = Parked(s->body.get()) ? s->restState : s->body->getActivationState();
    return state == ISLAND_SLEEPING;
}

uint64_t PhysicsWorld::GetUserData(BodyId id) const {
    return _impl->Find(id, "GetUserData") ? _impl->info[id.index].userData : 0;
}

bool PhysicsWorld::AddForce(BodyId id, Vector3 force, ForceMode mode) {
    Impl::Slot* s = _impl->Find(id, "AddForce");
    if (!s || !_impl->RequireDynamic(*s, id, "AddForce")) return false;
    if (!Finite(force) || !s->enabled) {
        Log::Error(TAG, s->enabled ? "AddForce: force is not finite" : "AddForce: the body is disabled",
                   IdText(id));
        return false;
    }
    btRigidBody& b = *s->body;
    const btVector3 f = ToBt(force);
    switch (mode) {
    case ForceMode::Force:
        b.applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        b.applyCentralForce(f * s->mass);
        break;
    case ForceMode::Impulse:
        b.applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor());
        break;
    }
    b.activate(true);
    return true;
}

bool PhysicsWorld::AddTorque(BodyId id, Vector3 torque, ForceMode mode) {
    Impl::Slot* s = _impl->Find(id, "AddTorque");
    if (!s || !_impl->RequireDynamic(*s, id, "AddTorque")) return false;
    if (!Finite(torque) || !s->enabled) {
        Log::Error(TAG, s->enabled ? "AddTorque: torque is not finite" : "AddTorque: the body is disabled",
                   IdText(id));
        return false;
    }
    btRigidBody& b = *s->body;
    const btVector3 t = ToBt(torque);
    switch (mode) {
    case ForceMode::Force:
        b.applyTorque(t);
        break;
    case ForceMode::Acceleration:
        b.applyTorque(_impl->WorldInertia(b) * t);
        break;
    case ForceMode::Impulse:
        b.applyTorqueImpulse(t);
        break;
    case ForceMode::VelocityChange:
        b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor());
        break;
    }
    b.activate(true);
    return true;
}

bool PhysicsWorld::AddForceAtPosition(BodyId id, Vector3 force, Vector3 worldPoint, ForceMode mode) {
    Impl::Slot* s = _impl->Find(id, "AddForceAtPosition");
    if (!s || !_impl->RequireDynamic(*s, id, "AddForceAtPosition")) return false;
    if (!Finite(force) || !Finite(worldPoint) || !s->enabled) {
        Log::Error(TAG,
                   s->enabled ? "AddForceAtPosition: force or point is not finite"
                              : "AddForceAtPosition: the body is disabled",
                   IdText(id));
        return false;
    }
    btRigidBody& b = *s->body;
    const btVector3 f = ToBt(force);
    const btVector3 arm = ToBt(worldPoint) - b.getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force:
        b.applyForce(f, arm);
        break;
    case ForceMode::Acceleration:
        b.applyForce(f * s->mass, arm);
        break;
    case ForceMode::Impulse:
        b.applyImpulse(f, arm);
        break;
    case ForceMode::VelocityChange:
        b.applyImpulse(f * s->mass, arm);
        break;
    }
    b.activate(true);
    return true;
}

void PhysicsWorld::SetGravity(Vector3 gravity) {
    if (!Finite(gravity)) {
        Log::Error(TAG, "SetGravity: gravity is not finite");
        return;
    }
    _impl->world->setGravity(ToBt(gravity));
    // Bullet only updates awake bodies in the world; sleeping and disabled ones must not keep the old pull.
    for (Impl::Slot& s : _impl->slots)
        if (s.live && s.Dynamic() && s.useGravity) s.body->setGravity(ToBt(gravity));
}

Vector3 PhysicsWorld::GetGravity() const {
    return FromBt(_impl->world->getGravity());
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA >= LAYER_COUNT || layerB < 0 || layerB >= LAYER_COUNT) {
        Log::Error(TAG, "SetLayerCollision: layers must be within 0..31",
                   std::to_string(layerA) + ", " + std::to_string(layerB));
        return;
    }
    uint32_t* masks = _impl->layerMasks;
    if (collide) {
        masks[layerA] |= 1u << layerB;
        masks[layerB] |= 1u << layerA;
        return;
    }
    masks[layerA] &= ~(1u << layerB);
    masks[layerB] &= ~(1u << layerA);
    // The broadphase only asks the filter about new pairs; drop the ones it would now refuse.
    struct Dropper : btOverlapCallback {
        const PairFilter* filter;
        bool processOverlap(btBroadphasePair& pair) override {
            auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            if (filter->Allows(a, b)) return false;
            a->activate();
            b->activate();
            return true;
        }
    } dropper;
    dropper.filter = &_impl->filter;
    _impl->world->getPairCache()->processAllOverlappingPairs(&dropper, _impl->dispatcher.get());
}

bool PhysicsWorld::GetLayerCollision(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= LAYER_COUNT || layerB < 0 || layerB >= LAYER_COUNT) {
        Log::Error(TAG, "GetLayerCollision: layers must be within 0..31",
                   std::to_string(layerA) + ", " + std::to_string(layerB));
        return false;
    }
    return (_impl->layerMasks[layerA] >> layerB) & 1u;
}

void PhysicsWorld::PairReturnedBodies() {
    _impl->PairReturned();
}

void PhysicsWorld::Step(float dt) {
    if (!(std::isfinite(dt) && dt > 0)) {
        Log::Error(TAG, "Step: dt must be positive", std::to_string(dt));
        return;
    }
    Impl& w = *_impl;
    const auto start = std::chrono::steady_clock::now();
    if (w.enabledTriggers > 0) {
        // A trigger lets bodies sink deep inside, and Bullet keeps a point while it only gets deeper, so a
        // body leaving through the far side would still look inside. Fresh points each step make overlap
        // exact. Backwards, because clearing a manifold takes it out of the list by swapping in the last one.
        for (size_t i = w.touching.size(); i-- > 0;) {
            btPersistentManifold* m = w.touching[i].manifold;
            const btCollisionObject* a = m->getBody0();
            const btCollisionObject* b = m->getBody1();
            // Only pairs the narrowphase will visit again; a sleeping pair keeps its points and stays inside.
            if ((!a->hasContactResponse() || !b->hasContactResponse()) && (a->isActive() || b->isActive()))
                m->clearManifold();
        }
    }
    w.PairReturned();
    ++w.steps;
    w.world->stepSimulation(dt, 0);

    // A pair touches when any point of one of its manifolds is within TOUCH_DISTANCE. The list is in no
    // useful memory order, so the manifolds a few places ahead are fetched while this one is read.
    w.tracker.Begin(w.info, w.events);
    constexpr size_t AHEAD = 16;
    const size_t count = w.touching.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + AHEAD < count) {
            // The point count sits just before the companion ids; the first distance is in the first point.
            const btPersistentManifold* next = w.touching[i + AHEAD].manifold;
            __builtin_prefetch(reinterpret_cast<const char*>(&next->m_companionIdA) - 16);
            __builtin_prefetch(&next->getContactPoint(0).m_distance1);
        }
        const Impl::Touching& t = w.touching[i];
        const int points = t.manifold->getNumContacts();
        for (int p = 0; p < points; ++p) {
            if (t.manifold->getContactPoint(p).getDistance() <= TOUCH_DISTANCE) {
                w.tracker.Add(t.indexA, t.indexB);
                break;
            }
        }
    }
    w.tracker.End();

    w.moved.clear();
    const btAlignedObjectArray<btRigidBody*>& bodies = w.world->getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i) {
        const btRigidBody* b = bodies[i];
        if (b->isKinematicObject() || !b->isActive()) continue;
        const uint32_t index = uint32_t(b->getUserIndex());
        const btTransform& t = b->getWorldTransform();
        w.moved.push_back({{index, w.info[index].generation},
                           w.info[index].userData,
                           FromBt(t.getOrigin()),
                           FromBt(t.getRotation())});
    }
    w.lastStepMicroseconds =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

const std::vector<ContactEvent>& PhysicsWorld::ContactEvents() const {
    return _impl->events;
}

const std::vector<MovedBody>& PhysicsWorld::MovedBodies() const {
    return _impl->moved;
}

std::vector<BodyId> PhysicsWorld::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation,
                                             bool includeTriggers, uint32_t layerMask) const {
    std::vector<BodyId> out;
    OverlapBox(center, halfExtents, rotation, includeTriggers, layerMask, out);
    return out;
}

void PhysicsWorld::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, bool includeTriggers,
                              uint32_t layerMask, std::vector<BodyId>& out) const {
    out.clear();
    btQuaternion q;
    if (!Finite(center) || !ToRotation(rotation, q) || !Finite(halfExtents) ||
        !(halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0)) {
        Log::Error(TAG, "OverlapBox: needs a finite centre, a non-zero rotation and positive half extents");
        return;
    }
    btBoxShape box(ToBt(halfExtents));
    box.setMargin(std::min(box.getMargin(), 0.5f * std::min({halfExtents.x, halfExtents.y, halfExtents.z})));
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(btTransform(q, ToBt(center)));

    struct Collector : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe;
        const std::vector<ContactTracker::BodyInfo>* info;
        std::vector<BodyId>* out;
        bool triggers;
        uint32_t layers;

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (Parked(o) || (!triggers && !o->hasContactResponse())) return false;
            return (layers >> o->getUserIndex2()) & 1u;
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            if (cp.getDistance() > 0) return 0;
            const btCollisionObject* other =
                w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
            const uint32_t index = uint32_t(other->getUserIndex());
            out->push_back({index, (*info)[index].generation});
            return 0;
        }
    } collector;
    collector.probe = &probe;
    collector.info = &_impl->info;
    collector.out = &out;
    collector.triggers = includeTriggers;
    collector.layers = layerMask;
    _impl->world->contactTest(&probe, collector);

    std::sort(out.begin(), out.end(), [](BodyId a, BodyId b) { return a.index < b.index; });
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

size_t PhysicsWorld::BodyCount() const {
    return _impl->liveCount;
}

size_t PhysicsWorld::ShapeCount() const {
    std::vector<const BulletShape*> shapes;
    for (const Impl::Slot& s : _impl->slots)
        if (s.live) shapes.push_back(s.shape.get());
    std::sort(shapes.begin(), shapes.end());
    return size_t(std::unique(shapes.begin(), shapes.end()) - shapes.begin());
}

size_t PhysicsWorld::ActiveBodyCount() const {
    return _impl->moved.size();
}

double PhysicsWorld::LastStepMicroseconds() const {
    return _impl->lastStepMicroseconds;
}

} // namespace kw
