// A bin of 1000 pieces stepped through PhysicsWorld (events and the pose read included) against the same
// bodies in bare Bullet; PhysicsWorldVsBareBullet times both in one run and reports the ratio.
// PhysicsComponentsVsBareBullet does the same with the pieces as game objects with rigidbodies, colliders,
// a renderer and a piece behaviour, stepped by the frame loop: physics and the per-piece logic of a frame.
// SpheresVsBareBullet/N drops N spheres into a walled 12 x 12 bin with sleeping off in both worlds, so every
// contact stays awake and the cost that grows with contacts shows; its pieces are the game's (a FixedUpdate
// each, the default spin cap). PoolReactivateVsCreate and StageSwitch
// time what the physics system does when pieces are made, when pooled pieces come back, and when one
// stage's objects give way to another's.
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateDocument.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletShape.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTypes.h"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr float DT = 0.02f;
constexpr int WARMUP_STEPS = 200;
constexpr int TIMED_STEPS = 200;
constexpr uint32_t SEED = 20240611;
constexpr int HULL_KINDS = 4;
constexpr float WALL_HALF = 0.125f;
constexpr float PIECE_MASS = 0.1f;

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

struct Box {
    kw::Vector3 center, halfExtents;
};

struct Piece {
    kw::Vector3 position;
    int hull; // -1 for a sphere
};

// One seed, one layout: every setup of a scene builds from the same numbers.
struct Layout {
    std::vector<Box> bin;
    std::vector<std::vector<kw::Vector3>> hulls;
    std::vector<Piece> pieces;
    float radius = 0.15f;
    // Off: both worlds run with Bullet's deactivation disabled, so nothing ever sleeps.
    bool sleeping = true;
    // On: every piece has a behaviour that listens to its Stay events; off: only the floor listens, to
    // Enter, as the game's fallen-piece floor does.
    bool piecesListen = true;
    // Pieces of the world only: waiting disabled, as a pool's do, beside the bin.
    int parked = 0;
    // On: the pieces are the game's, with a behaviour that has a FixedUpdate and the rigidbody's default
    // spin cap, which the bare bodies then get after each step as a game on bare Bullet would do it; off:
    // the cap out of reach. Either way both worlds simulate the same.
    bool gamePieces = false;

    void AddBin(float innerHalf, float wallHeightHalf) {
        bin.push_back(
            {{0, -WALL_HALF, 0}, {innerHalf + 2 * WALL_HALF, WALL_HALF, innerHalf + 2 * WALL_HALF}});
        const float off = innerHalf + WALL_HALF;
        bin.push_back({{off, wallHeightHalf, 0}, {WALL_HALF, wallHeightHalf, innerHalf}});
        bin.push_back({{-off, wallHeightHalf, 0}, {WALL_HALF, wallHeightHalf, innerHalf}});
        bin.push_back({{0, wallHeightHalf, off}, {innerHalf, wallHeightHalf, WALL_HALF}});
        bin.push_back({{0, wallHeightHalf, -off}, {innerHalf, wallHeightHalf, WALL_HALF}});
    }
};

// 1000 spheres and gem-like hulls in a 3 x 3 bin.
Layout MakeMixedLayout() {
    constexpr int PIECES = 1000;
    Layout l;
    std::mt19937 rng(SEED);
    std::uniform_real_distribution<float> unit(-1, 1);
    l.AddBin(1.5f, 3.0f);
    // Gem-like hulls: a dozen points at 80..100% of the radius in random directions.
    for (int h = 0; h < HULL_KINDS; ++h) {
        std::vector<kw::Vector3> points;
        while (points.size() < 12) {
            kw::Vector3 d{unit(rng), unit(rng), unit(rng)};
            if (d.SqrMagnitude() < 0.05f || d.SqrMagnitude() > 1) continue;
            points.push_back(d.Normalized() * (l.radius * (0.9f + 0.1f * unit(rng))));
        }
        l.hulls.push_back(points);
    }
    // A 9 x 9 grid per layer, a little jitter so the pile does not stack in columns; about half are hulls.
    const float spacing = 0.33f;
    for (int i = 0; i < PIECES; ++i) {
        const int layer = i / 81, cell = i % 81;
        kw::Vector3 p{(cell % 9 - 4) * spacing + 0.02f * unit(rng), 0.2f + layer * spacing,
                      (cell / 9 - 4) * spacing + 0.02f * unit(rng)};
        l.pieces.push_back({p, i % 2 == 0 ? -1 : int(rng() % HULL_KINDS)});
    }
    return l;
}

// count spheres of radius 0.25 dropped into a 12 x 12 bin: 22 x 22 per layer, a little apart and jittered.
Layout MakeSphereLayout(int count) {
    Layout l;
    l.radius = 0.25f;
    l.sleeping = false;
    l.piecesListen = false;
    std::mt19937 rng(SEED + uint32_t(count));
    std::uniform_real_distribution<float> unit(-1, 1);
    l.AddBin(6.0f, 4.0f);
    constexpr int SIDE = 22;
    const float spacing = 0.54f;
    for (int i = 0; i < count; ++i) {
        const int layer = i / (SIDE * SIDE), cell = i % (SIDE * SIDE);
        kw::Vector3 p{(cell % SIDE - (SIDE - 1) * 0.5f) * spacing + 0.01f * unit(rng), 0.3f + layer * spacing,
                      (cell / SIDE - (SIDE - 1) * 0.5f) * spacing + 0.01f * unit(rng)};
        l.pieces.push_back({p, -1});
    }
    return l;
}

const Layout& MixedLayout() {
    static const Layout layout = MakeMixedLayout();
    return layout;
}

const Layout& SphereLayout(int count) {
    static std::map<int, Layout> layouts;
    auto it = layouts.find(count);
    if (it == layouts.end()) it = layouts.emplace(count, MakeSphereLayout(count)).first;
    return it->second;
}

// Bullet's process-wide switch, for the scenes that keep every piece awake in both worlds.
class NoSleeping {
  public:
    explicit NoSleeping(bool on) : _was(gDisableDeactivation) { gDisableDeactivation = on || _was; }
    ~NoSleeping() { gDisableDeactivation = _was; }

  private:
    bool _was;
};

// The pieces' angular drag, and the damping fraction the world makes of it, for the bare bodies to match.
constexpr float ANGULAR_DRAG = 0.0513f;
float PieceAngularDamping() {
    kw::Rigidbody probe;
    probe.SetAngularDrag(ANGULAR_DRAG);
    return probe.AngularDamping();
}

// The same bin through the world the game uses, with the work the game does after each step.
class WorldBin {
  public:
    explicit WorldBin(const Layout& l) {
        for (const Box& b : l.bin) {
            kw::BodyDesc d;
            d.shapes = {kw::ColliderShape::Box(b.halfExtents)};
            d.position = b.center;
            d.mass = 0;
            _world.CreateBody(d);
        }
        for (size_t i = 0; i < l.pieces.size(); ++i) {
            const Piece& p = l.pieces[i];
            kw::BodyDesc d;
            d.shapes = {p.hull < 0 ? kw::ColliderShape::Sphere(l.radius)
                                   : kw::ColliderShape::ConvexHull(l.hulls[p.hull])};
            d.position = p.position;
            d.mass = PIECE_MASS;
            d.angularDamping = PieceAngularDamping();
            d.userData = i;
            _pieces.push_back(_world.CreateBody(d));
        }
        _poses.resize(l.pieces.size());
    }

    void Step() {
        _world.Step(DT);
        // Standing in for the game's event dispatch and transform sync.
        for (const kw::ContactEvent& e : _world.ContactEvents())
            _eventSum += uint64_t(e.kind) + e.userA;
        for (const kw::MovedBody& m : _world.MovedBodies())
            _poses[m.userData] = {m.position, m.rotation};
        benchmark::DoNotOptimize(_eventSum);
        benchmark::DoNotOptimize(_poses.data());
    }

    void SleepAll() {
        for (kw::BodyId id : _pieces)
            _world.Sleep(id);
    }

    const kw::PhysicsWorld& World() const { return _world; }
    size_t Awake() const { return _world.ActiveBodyCount(); }
    kw::Vector3 Position(size_t piece) const { return _poses[piece].position; }

  private:
    kw::PhysicsWorld _world;
    std::vector<kw::BodyId> _pieces;
    std::vector<kw::BodyPose> _poses;
    uint64_t _eventSum = 0;
};

// A hull collider from fixed points, as a gem's mesh collider would give.
class HullCollider : public kw::Collider {
  public:
    std::vector<kw::Vector3> points;
    kw::ColliderShape Shape() const override { return kw::ColliderShape::ConvexHull(points); }
};

// What a game piece does every frame and on every contact: a bounds check and a touch count.
class PieceLogic : public kw::Component {
  public:
    void Update() override {
        if (transform()->position().y < -10) gameObject()->SetActive(false);
    }
    void OnCollisionStay(const kw::Collision&) override { ++touches; }
    uint64_t touches = 0;
};

// A piece as the game has it: state that machine parts read, a bounds check, no contact handler.
class QuietPiece : public kw::Component {
  public:
    void Update() override {
        if (transform()->position().y < -10) gameObject()->SetActive(false);
    }
    int state = 0;
};

// The same with a step of its own each fixed step, as a piece that pushes itself would have; the steps of
// all of them are counted, so the bench can show they ran.
class SteppedPiece : public QuietPiece {
  public:
    void FixedUpdate() override {
        if (transform()->position().y > 50) ++state;
        ++steps;
    }
    static inline uint64_t steps = 0;
};

// The floor that hears each piece land, as the fallen-piece floor does.
class FloorLogic : public kw::Component {
  public:
    void OnCollisionEnter(const kw::Collision&) override { ++landings; }
    uint64_t landings = 0;
};

void ResetEngine() { kw::Engine::Get().Reset(); }

// The same bin as scene objects, stepped by the frame loop like the game.
class ComponentBin {
  public:
    explicit ComponentBin(const Layout& l) {
        ResetEngine();
        kw::Scene& scene = *kw::SceneManager::GetActiveScene();
        for (const Box& b : l.bin) {
            kw::GameObject* go = scene.CreateGameObject("wall");
            go->transform()->SetPosition(b.center);
            go->AddComponent<kw::BoxCollider>()->SetSize(b.halfExtents * 2);
            if (!l.piecesListen && _walls.empty()) go->AddComponent<FloorLogic>();
            _walls.push_back(go);
        }
        for (const Piece& p : l.pieces) {
            kw::GameObject* go = scene.CreateGameObject("piece");
            go->transform()->SetPosition(p.position);
            go->AddComponent<kw::MeshRenderer>()->mesh = p.hull < 0 ? "Ball" : "Gem";
            if (p.hull < 0)
                go->AddComponent<kw::SphereCollider>()->SetRadius(l.radius);
            else
                go->AddComponent<HullCollider>()->points = l.hulls[p.hull];
            auto* rb = go->AddComponent<kw::Rigidbody>();
            rb->SetMass(PIECE_MASS);
            rb->SetAngularDrag(ANGULAR_DRAG);
            // The cap is checked every step; out of reach unless the pieces are the game's.
            if (!l.gamePieces) rb->SetMaxAngularVelocity(1e4f);
            if (l.piecesListen)
                go->AddComponent<PieceLogic>();
            else if (l.gamePieces)
                go->AddComponent<SteppedPiece>();
            else
                go->AddComponent<QuietPiece>();
            _pieces.push_back(go);
        }
        for (int i = 0; i < l.parked; ++i) {
            kw::GameObject* go = scene.CreateGameObject("waiting piece");
            go->transform()->SetPosition({20.0f + float(i % 30) * 0.6f, 1, float(i / 30) * 0.6f});
            go->AddComponent<kw::SphereCollider>()->SetRadius(l.radius);
            go->AddComponent<kw::Rigidbody>()->SetMass(PIECE_MASS);
            go->AddComponent<QuietPiece>();
            go->SetActive(false);
        }
    }
    ~ComponentBin() {
        kw::Engine::Get().Reset();
    }
    void Step() { _loop.RunFrame(DT); }
    void SleepAll() {
        for (kw::GameObject* go : _pieces)
            go->GetComponent<kw::Rigidbody>()->Sleep();
    }
    size_t Awake() const { return kw::PhysicsSystem::Instance().World().ActiveBodyCount(); }
    kw::Vector3 Position(size_t piece) const { return _pieces[piece]->transform()->position(); }

  private:
    kw::FrameLoop& _loop = kw::Engine::Get().Loop(); // physics steps itself in it
    std::vector<kw::GameObject*> _walls;
    std::vector<kw::GameObject*> _pieces;
};

// The same bodies in Bullet with nothing around it.
class BareBin {
  public:
    explicit BareBin(const Layout& l)
        : _wallCount(l.bin.size()), _spinCap(l.gamePieces ? kw::Rigidbody().maxAngularVelocity() : 0) {
        _world.setGravity(btVector3(0, -9.81f, 0));
        // The same pair tests as PhysicsWorld, so the two sides differ only in what our layer adds.
        _boxSphere.m_swapped = true;
        _dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &_sphereBox);
        _dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &_boxSphere);
        for (const Box& b : l.bin) {
            auto shape =
                std::make_unique<btBoxShape>(btVector3(b.halfExtents.x, b.halfExtents.y, b.halfExtents.z));
            Add(shape.get(), 0, {b.center.x, b.center.y, b.center.z});
            _shapes.push_back(std::move(shape));
        }
        // One shape for the spheres and one per hull kind, shared by the pieces as the world shares them,
        // built as the world builds them.
        std::map<int, btCollisionShape*> shared;
        for (const Piece& p : l.pieces) {
            btCollisionShape*& shape = shared[p.hull];
            if (!shape) {
                if (p.hull < 0) {
                    _shapes.push_back(std::make_unique<btSphereShape>(l.radius));
                } else {
                    auto hull = std::make_unique<btConvexHullShape>();
                    for (const kw::Vector3& v : l.hulls[p.hull])
                        hull->addPoint(btVector3(v.x, v.y, v.z), false);
                    hull->recalcLocalAabb();
                    hull->optimizeConvexHull();
                    hull->setMargin(kw::BulletShape::HULL_MARGIN);
                    _shapes.push_back(std::move(hull));
                }
                shape = _shapes.back().get();
            }
            Add(shape, PIECE_MASS, {p.position.x, p.position.y, p.position.z});
        }
    }

    ~BareBin() {
        for (auto& b : _bodies)
            _world.removeRigidBody(b.get());
    }

    void Step() {
        _world.stepSimulation(DT, 0);
        if (_spinCap <= 0) return;
        for (size_t i = _wallCount; i < _bodies.size(); ++i) {
            btRigidBody& b = *_bodies[i];
            const btVector3 w = b.getAngularVelocity();
            const float m = w.length();
            if (m > _spinCap) b.setAngularVelocity(w * (_spinCap / m));
        }
    }

    void SleepAll() {
        for (auto& b : _bodies) {
            if (b->getInvMass() == 0) continue;
            b->setLinearVelocity(btVector3(0, 0, 0));
            b->setAngularVelocity(btVector3(0, 0, 0));
            b->setActivationState(ISLAND_SLEEPING);
        }
    }

    size_t Awake() const { return 0; }
    kw::Vector3 Position(size_t piece) const {
        const btVector3& p = _bodies[_wallCount + piece]->getWorldTransform().getOrigin();
        return {p.x(), p.y(), p.z()};
    }

  private:
    void Add(btCollisionShape* shape, float mass, btVector3 position) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
        ci.m_startWorldTransform.setOrigin(position);
        ci.m_friction = 0.5f;
        ci.m_restitution = 0;
        ci.m_linearDamping = 0;
        ci.m_angularDamping = PieceAngularDamping();
        _bodies.push_back(std::make_unique<btRigidBody>(ci));
        _world.addRigidBody(_bodies.back().get());
    }

    size_t _wallCount;
    float _spinCap; // radians a second; 0: none
    btDefaultCollisionConfiguration _config;
    btSphereBoxCollisionAlgorithm::CreateFunc _sphereBox, _boxSphere;
    btCollisionDispatcher _dispatcher{&_config};
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    btDiscreteDynamicsWorld _world{&_dispatcher, &_broadphase, &_solver, &_config};
    std::vector<std::unique_ptr<btCollisionShape>> _shapes;
    std::vector<std::unique_ptr<btRigidBody>> _bodies;
};

template <class Bin> std::unique_ptr<Bin> SettledBin(const Layout& l) {
    auto bin = std::make_unique<Bin>(l);
    for (int i = 0; i < WARMUP_STEPS; ++i)
        bin->Step();
    return bin;
}

void PhysicsWorldBin(benchmark::State& state) {
    auto bin = SettledBin<WorldBin>(MixedLayout());
    size_t events = 0, active = 0;
    for (auto _ : state) {
        bin->Step();
        events += bin->World().ContactEvents().size();
        active += bin->World().ActiveBodyCount();
    }
    state.counters["events"] = double(events) / double(state.iterations());
    state.counters["awake"] = double(active) / double(state.iterations());
}

void PhysicsBareBulletBin(benchmark::State& state) {
    auto bin = SettledBin<BareBin>(MixedLayout());
    for (auto _ : state)
        bin->Step();
}

// Both bins in one run, stepped in turn so drift in clock speed hits both alike. With asleep, every piece is
// put to sleep after the warm-up: Bullet then does little, and what the world adds shows most.
template <class Bin> void CompareBins(benchmark::State& state, const Layout& l, bool asleep) {
    NoSleeping noSleeping(!l.sleeping);
    auto world = SettledBin<Bin>(l);
    auto bare = SettledBin<BareBin>(l);
    if (asleep) {
        world->SleepAll();
        bare->SleepAll();
    }
    double worldNs = 0, bareNs = 0;
    const uint64_t pieceSteps = SteppedPiece::steps;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        world->Step();
        const auto t1 = Clock::now();
        bare->Step();
        const auto t2 = Clock::now();
        worldNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bareNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // Identical setups give the same simulation; any drift would mean the two are not doing the same work.
    float drift = 0;
    for (size_t i = 0; i < l.pieces.size(); ++i)
        drift = std::fmax(drift, (world->Position(i) - bare->Position(i)).Magnitude());
    const double n = double(state.iterations());
    state.counters["world_us"] = worldNs / n / 1000;
    state.counters["bare_us"] = bareNs / n / 1000;
    state.counters["ratio"] = worldNs / bareNs;
    state.counters["drift_m"] = drift;
    state.counters["awake"] = double(world->Awake());
    if (l.gamePieces) state.counters["fixed_updates"] = double(SteppedPiece::steps - pieceSteps) / n;
}

void PhysicsWorldVsBareBullet(benchmark::State& state) {
    CompareBins<WorldBin>(state, MixedLayout(), false);
}
void PhysicsWorldVsBareBulletAsleep(benchmark::State& state) {
    CompareBins<WorldBin>(state, MixedLayout(), true);
}
void PhysicsComponentsVsBareBullet(benchmark::State& state) {
    CompareBins<ComponentBin>(state, MixedLayout(), false);
}
void PhysicsComponentsVsBareBulletAsleep(benchmark::State& state) {
    CompareBins<ComponentBin>(state, MixedLayout(), true);
}
// The pieces are the game's here: their own FixedUpdate and the default spin cap.
void SpheresVsBareBullet(benchmark::State& state) {
    Layout l = SphereLayout(int(state.range(0)));
    l.gamePieces = true;
    CompareBins<ComponentBin>(state, l, false);
}

// The same with 1000 pooled pieces waiting disabled in the world: they must not slow the awake pile.
void SpheresVsBareBulletWithParked(benchmark::State& state) {
    Layout l = SphereLayout(int(state.range(0)));
    l.gamePieces = true;
    l.parked = 1000;
    CompareBins<ComponentBin>(state, l, false);
}

// Pooled pieces as the game's templates make them: a renderer, a sphere or cylinder collider, a rigidbody
// and the piece's own state.
constexpr int POOL = 1000;

// 0.4 m apart on a grid: the widest piece's bounds, with Bullet's contact margin, span 0.34 m, so no pairs
// form (Bullet's pair cache stays empty, in our world and in bare Bullet).
kw::Vector3 PiecePosition(int i) {
    return {float(i % 40) * 0.4f, 1.0f + float(i / 1600) * 0.4f, float(i / 40 % 40) * 0.4f};
}

// Where a pooled piece ended its play and went to wait (as at a goal), away from where it comes back.
kw::Vector3 WaitingPosition(int i) {
    return PiecePosition(i) + kw::Vector3{0, -3, 30};
}

kw::GameObject* MakePiece(kw::Scene& scene, kw::Transform* parent, int i) {
    kw::GameObject* go = scene.CreateGameObject("piece", parent);
    go->transform()->SetPosition(PiecePosition(i));
    go->AddComponent<kw::MeshRenderer>()->mesh = i % 2 ? "Gem" : "Popcorn";
    if (i % 2) {
        auto* c = go->AddComponent<kw::CylinderCollider>();
        c->SetRadius(0.12f);
        c->SetHeight(0.08f);
    } else {
        go->AddComponent<kw::SphereCollider>()->SetRadius(0.15f);
    }
    go->AddComponent<kw::Rigidbody>()->SetMass(PIECE_MASS);
    go->AddComponent<QuietPiece>();
    return go;
}

// The piece template as the spawner's pool growth instantiates it, with the same parts as MakePiece.
std::shared_ptr<kw::TemplateDocument> PieceTemplate() {
    static std::shared_ptr<kw::TemplateDocument> doc = [] {
        kw::RegisterPhysicsTypes();
        kw::RegisterRenderTypes();
        kw::ComponentRegistry::Register<QuietPiece>("QuietPiece").Field("state", &QuietPiece::state);
        std::string error;
        auto d = kw::TemplateDocument::FromJson(nlohmann::json::parse(R"({
            "name": "Popcorn", "tag": "Popcorn",
            "components": [
                {"type": "MeshRenderer", "mesh": "Popcorn", "color": [1, 1, 1]},
                {"type": "SphereCollider", "radius": 0.15, "friction": 0.5, "bounciness": 0.1},
                {"type": "Rigidbody", "mass": 0.1, "angularDrag": 0.5},
                {"type": "QuietPiece", "state": 0}
            ]})"),
                                                "bench piece", "Prefab/Popcorn", error);
        if (!d) throw std::runtime_error(error);
        return d;
    }();
    return doc;
}

// What a way back into the world costs in bare Bullet by its own calls: adding the same 1000 bodies again,
// or, for bodies kept in the world, putting each one's bounds back in the broadphase one by one, each moved
// through the tree and queried for its neighbours.
struct BareReturn {
    double readdUs = 0, reinsertUs = 0;
};
BareReturn BareReturnMicroseconds() {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    btSphereShape sphere(0.15f);
    btCylinderShape cylinder(btVector3(0.12f, 0.04f, 0.12f));
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < POOL; ++i) {
        btCollisionShape* shape = i % 2 ? static_cast<btCollisionShape*>(&cylinder) : &sphere;
        btVector3 inertia;
        shape->calculateLocalInertia(PIECE_MASS, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(PIECE_MASS, nullptr, shape, inertia);
        const kw::Vector3 p = PiecePosition(i);
        ci.m_startWorldTransform.setOrigin({p.x, p.y, p.z});
        bodies.push_back(std::make_unique<btRigidBody>(ci));
        world.addRigidBody(bodies.back().get());
    }
    for (auto& b : bodies)
        world.removeRigidBody(b.get());
    BareReturn r;
    const auto t0 = Clock::now();
    for (auto& b : bodies)
        world.addRigidBody(b.get());
    r.readdUs = Microseconds(t0, Clock::now());
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    const auto t1 = Clock::now();
    for (auto& b : bodies) {
        btVector3 lo, hi;
        b->getCollisionShape()->getAabb(b->getWorldTransform(), lo, hi);
        broadphase.setAabbForceUpdate(b->getBroadphaseHandle(), lo - threshold, hi + threshold, &dispatcher);
    }
    r.reinsertUs = Microseconds(t1, Clock::now());
    for (auto& b : bodies)
        world.removeRigidBody(b.get());
    return r;
}

// Making 1000 pieces with their bodies, from the template as the game's pool grows and built in code,
// against bringing the same 1000 back from the pool after they have played and waited a step, each placed
// with the same call creation places it with.
void PoolReactivateVsCreate(benchmark::State& state) {
    auto& physics = kw::PhysicsSystem::Instance();
    auto doc = PieceTemplate();
    double codeUs = 0, templateUs = 0, reactivateUs = 0, activateUs = 0, movedUs = 0, bareUs = 0,
           bareReinsertUs = 0;
    for (auto _ : state) {
        const BareReturn bare = BareReturnMicroseconds();
        bareUs += bare.readdUs;
        bareReinsertUs += bare.reinsertUs;
        ResetEngine();
        kw::Scene* scene = kw::SceneManager::GetActiveScene();
        kw::Transform* pool = scene->CreateGameObject("pool")->transform();
        std::vector<kw::GameObject*> pieces;
        pieces.reserve(POOL);
        const auto t0 = Clock::now();
        for (int i = 0; i < POOL; ++i)
            pieces.push_back(MakePiece(*scene, pool, i));
        physics.FlushChanges();
        const auto t1 = Clock::now();

        ResetEngine();
        scene = kw::SceneManager::GetActiveScene();
        pool = scene->CreateGameObject("pool")->transform();
        pieces.clear();
        const auto t2 = Clock::now();
        for (int i = 0; i < POOL; ++i) {
            kw::GameObject* go = doc->Instantiate(*scene, pool);
            go->transform()->SetPosition(PiecePosition(i));
            pieces.push_back(go);
        }
        physics.FlushChanges();
        const auto t3 = Clock::now();

        scene->RunStarts(); // pooled pieces have played before they wait in the pool
        const auto returnFrom = [&](bool waitedElsewhere) {
            if (waitedElsewhere)
                for (int i = 0; i < POOL; ++i)
                    pieces[size_t(i)]->transform()->SetPosition(WaitingPosition(i));
            physics.Step(DT);
            for (kw::GameObject* go : pieces)
                go->SetActive(false);
            physics.Step(DT); // they wait a while
            // Placed as creation places them, then back in play.
            const auto from = Clock::now();
            for (int i = 0; i < POOL; ++i) {
                kw::GameObject* go = pieces[size_t(i)];
                go->transform()->SetPosition(PiecePosition(i));
                go->SetActive(true);
            }
            const auto placed = Clock::now();
            physics.FlushChanges();
            return std::make_pair(Microseconds(from, placed), Microseconds(from, Clock::now()));
        };
        const auto [placedUs, backUs] = returnFrom(false);
        movedUs += returnFrom(true).second;
        activateUs += placedUs;
        codeUs += Microseconds(t0, t1);
        templateUs += Microseconds(t2, t3);
        reactivateUs += backUs;
        benchmark::DoNotOptimize(physics.BodyCount());
    }
    ResetEngine();
    const double n = double(state.iterations());
    state.counters["create_template_us"] = templateUs / n;
    state.counters["create_code_us"] = codeUs / n;
    state.counters["reactivate_us"] = reactivateUs / n;
    state.counters["ratio"] = reactivateUs / templateUs;
    state.counters["ratio_code"] = reactivateUs / codeUs;
    // The same return after the pieces waited 30 m away: Bullet also moves each one's broadphase bounds
    // across its tree, which costs more than the rest of the return.
    state.counters["reactivate_moved_us"] = movedUs / n;
    state.counters["ratio_moved"] = movedUs / templateUs;
    state.counters["bare_readd_us"] = bareUs / n;
    state.counters["bare_reinsert_us"] = bareReinsertUs / n;
    // Of reactivate_us, the part spent placing the pieces and in SetActive, before the physics system
    // catches up.
    state.counters["reactivate_objects_us"] = activateUs / n;
}

// Two stages of 20 static walls and 500 pieces each, 300 in play and 200 waiting in the pool; one switch
// deactivates the stage on screen and activates the other, and the physics system catches up.
void StageSwitch(benchmark::State& state) {
    ResetEngine();
    auto& physics = kw::PhysicsSystem::Instance();
    kw::Scene& scene = *kw::SceneManager::GetActiveScene();
    kw::GameObject* stages[2];
    for (int s = 0; s < 2; ++s) {
        stages[s] = scene.CreateGameObject("stage");
        kw::Transform* root = stages[s]->transform();
        for (int w = 0; w < 20; ++w) {
            kw::GameObject* wall = scene.CreateGameObject("wall", root);
            wall->transform()->SetPosition({float(w % 5) * 3.0f, -1.0f - float(w / 5), 0});
            wall->AddComponent<kw::BoxCollider>()->SetSize({2.5f, 0.2f, 2.5f + 0.1f * float(w)});
        }
        kw::Transform* using_ = scene.CreateGameObject("using", root)->transform();
        kw::Transform* waiting = scene.CreateGameObject("waiting", root)->transform();
        for (int i = 0; i < 500; ++i) {
            kw::GameObject* piece = MakePiece(scene, i < 300 ? using_ : waiting, i);
            if (i >= 300) piece->SetActive(false);
        }
        if (s == 1) stages[s]->SetActive(false);
    }
    physics.FlushChanges();
    int on = 0;
    double us = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        stages[on]->SetActive(false);
        stages[1 - on]->SetActive(true);
        physics.FlushChanges();
        us += Microseconds(t0, Clock::now());
        on = 1 - on;
    }
    ResetEngine();
    state.counters["switch_us"] = us / double(state.iterations());
}

} // namespace

BENCHMARK(PhysicsWorldBin)->Unit(benchmark::kMillisecond)->Iterations(TIMED_STEPS);
BENCHMARK(PhysicsBareBulletBin)->Unit(benchmark::kMillisecond)->Iterations(TIMED_STEPS);
BENCHMARK(PhysicsWorldVsBareBullet)->Unit(benchmark::kMillisecond)->Iterations(TIMED_STEPS);
BENCHMARK(PhysicsWorldVsBareBulletAsleep)->Unit(benchmark::kMillisecond)->Iterations(TIMED_STEPS);
BENCHMARK(PhysicsComponentsVsBareBullet)->Unit(benchmark::kMillisecond)->Iterations(TIMED_STEPS);
BENCHMARK(PhysicsComponentsVsBareBulletAsleep)->Unit(benchmark::kMillisecond)->Iterations(TIMED_STEPS);
BENCHMARK(SpheresVsBareBullet)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(TIMED_STEPS);
BENCHMARK(SpheresVsBareBulletWithParked)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(TIMED_STEPS);
BENCHMARK(PoolReactivateVsCreate)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(StageSwitch)->Unit(benchmark::kMillisecond)->Iterations(100);
