// A bin of 1000 pieces stepped through PhysicsWorld (events and the pose read included) against the same
// bodies in bare Bullet; PhysicsWorldVsBareBullet times both in one run and reports the ratio.
// PhysicsComponentsVsBareBullet does the same with the pieces as game objects with rigidbodies, colliders,
// a renderer and a piece behaviour, stepped by the frame loop: physics and the per-piece logic of a frame.
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletShape.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int PIECES = 1000;
constexpr float RADIUS = 0.15f;
constexpr float DT = 0.02f;
constexpr int WARMUP_STEPS = 200;
constexpr int TIMED_STEPS = 200;
constexpr uint32_t SEED = 20240611;
constexpr int HULL_KINDS = 4;
constexpr float BIN_HALF = 1.5f; // inner half width of the bin
constexpr float WALL_HALF = 0.125f;
constexpr float WALL_HEIGHT_HALF = 3.0f;

struct Box {
    kw::Vector3 center, halfExtents;
};

struct Piece {
    kw::Vector3 position;
    int hull; // -1 for a sphere
};

// One seed, one layout: both setups build from the same numbers.
struct Layout {
    std::vector<Box> bin;
    std::vector<std::vector<kw::Vector3>> hulls;
    std::vector<Piece> pieces;

    Layout() {
        std::mt19937 rng(SEED);
        std::uniform_real_distribution<float> unit(-1, 1);
        bin.push_back({{0, -WALL_HALF, 0}, {BIN_HALF + 2 * WALL_HALF, WALL_HALF, BIN_HALF + 2 * WALL_HALF}});
        const float off = BIN_HALF + WALL_HALF;
        bin.push_back({{off, WALL_HEIGHT_HALF, 0}, {WALL_HALF, WALL_HEIGHT_HALF, BIN_HALF}});
        bin.push_back({{-off, WALL_HEIGHT_HALF, 0}, {WALL_HALF, WALL_HEIGHT_HALF, BIN_HALF}});
        bin.push_back({{0, WALL_HEIGHT_HALF, off}, {BIN_HALF, WALL_HEIGHT_HALF, WALL_HALF}});
        bin.push_back({{0, WALL_HEIGHT_HALF, -off}, {BIN_HALF, WALL_HEIGHT_HALF, WALL_HALF}});
        // Gem-like hulls: a dozen points at 80..100% of the radius in random directions.
        for (int h = 0; h < HULL_KINDS; ++h) {
            std::vector<kw::Vector3> points;
            while (points.size() < 12) {
                kw::Vector3 d{unit(rng), unit(rng), unit(rng)};
                if (d.SqrMagnitude() < 0.05f || d.SqrMagnitude() > 1) continue;
                points.push_back(d.Normalized() * (RADIUS * (0.9f + 0.1f * unit(rng))));
            }
            hulls.push_back(points);
        }
        // A 9 x 9 grid per layer, a little jitter so the pile does not stack in columns; about half are
        // hulls.
        const float spacing = 0.33f;
        for (int i = 0; i < PIECES; ++i) {
            const int layer = i / 81, cell = i % 81;
            kw::Vector3 p{(cell % 9 - 4) * spacing + 0.02f * unit(rng), 0.2f + layer * spacing,
                          (cell / 9 - 4) * spacing + 0.02f * unit(rng)};
            pieces.push_back({p, i % 2 == 0 ? -1 : int(rng() % HULL_KINDS)});
        }
    }
};

const Layout& SharedLayout() {
    static const Layout layout;
    return layout;
}

// The same bin through the world the game uses, with the work the game does after each step.
class WorldBin {
  public:
    WorldBin() {
        const Layout& l = SharedLayout();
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
            d.shapes = {p.hull < 0 ? kw::ColliderShape::Sphere(RADIUS)
                                   : kw::ColliderShape::ConvexHull(l.hulls[p.hull])};
            d.position = p.position;
            d.mass = 0.1f;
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

// The same bin as scene objects, stepped by the frame loop like the game.
class ComponentBin {
  public:
    ComponentBin() {
        kw::Engine::Get().Reset();
        kw::Scene& scene = *kw::SceneManager::GetActiveScene();
        const Layout& l = SharedLayout();
        for (const Box& b : l.bin) {
            kw::GameObject* go = scene.CreateGameObject("wall");
            go->transform()->SetPosition(b.center);
            go->AddComponent<kw::BoxCollider>()->size = b.halfExtents * 2;
        }
        for (const Piece& p : l.pieces) {
            kw::GameObject* go = scene.CreateGameObject("piece");
            go->transform()->SetPosition(p.position);
            go->AddComponent<kw::MeshRenderer>()->mesh = p.hull < 0 ? "Ball" : "Gem";
            if (p.hull < 0)
                go->AddComponent<kw::SphereCollider>()->radius = RADIUS;
            else
                go->AddComponent<HullCollider>()->points = l.hulls[p.hull];
            auto* rb = go->AddComponent<kw::Rigidbody>();
            rb->mass = 0.1f;
            rb->angularDrag = -std::log(1.0f - 0.05f); // the bare bodies' damping of 0.05
            go->AddComponent<PieceLogic>();
            _pieces.push_back(go);
        }
    }
    ~ComponentBin() {
        kw::Engine::Get().Reset();
    }
    void Step() { _loop.RunFrame(DT); }
    void SleepAll() {
        for (kw::GameObject* go : _pieces) go->GetComponent<kw::Rigidbody>()->Sleep();
    }
    size_t Awake() const { return kw::PhysicsSystem::Instance().World().ActiveBodyCount(); }
    kw::Vector3 Position(size_t piece) const { return _pieces[piece]->transform()->position(); }

  private:
    kw::FrameLoop& _loop = kw::Engine::Get().Loop();
    std::vector<kw::GameObject*> _pieces;
};

// The same bodies in Bullet with nothing around it.
class BareBin {
  public:
    BareBin() {
        _world.setGravity(btVector3(0, -9.81f, 0));
        const Layout& l = SharedLayout();
        for (const Box& b : l.bin) {
            auto shape =
                std::make_unique<btBoxShape>(btVector3(b.halfExtents.x, b.halfExtents.y, b.halfExtents.z));
            Add(shape.get(), 0, {b.center.x, b.center.y, b.center.z});
            _shapes.push_back(std::move(shape));
        }
        // One shape object per piece, built as the world builds them.
        for (const Piece& p : l.pieces) {
            if (p.hull < 0) {
                _shapes.push_back(std::make_unique<btSphereShape>(RADIUS));
            } else {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const kw::Vector3& v : l.hulls[p.hull])
                    hull->addPoint(btVector3(v.x, v.y, v.z), false);
                hull->recalcLocalAabb();
                hull->optimizeConvexHull();
                hull->setMargin(kw::BulletShape::HULL_MARGIN);
                _shapes.push_back(std::move(hull));
            }
            btCollisionShape* shape = _shapes.back().get();
            Add(shape, 0.1f, {p.position.x, p.position.y, p.position.z});
        }
    }

    ~BareBin() {
        for (auto& b : _bodies)
            _world.removeRigidBody(b.get());
    }

    void Step() { _world.stepSimulation(DT, 0); }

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
        const btVector3& p = _bodies[SharedLayout().bin.size() + piece]->getWorldTransform().getOrigin();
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
        ci.m_angularDamping = 0.05f;
        _bodies.push_back(std::make_unique<btRigidBody>(ci));
        _world.addRigidBody(_bodies.back().get());
    }

    btDefaultCollisionConfiguration _config;
    btCollisionDispatcher _dispatcher{&_config};
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    btDiscreteDynamicsWorld _world{&_dispatcher, &_broadphase, &_solver, &_config};
    std::vector<std::unique_ptr<btCollisionShape>> _shapes;
    std::vector<std::unique_ptr<btRigidBody>> _bodies;
};

template <class Bin> std::unique_ptr<Bin> SettledBin() {
    auto bin = std::make_unique<Bin>();
    for (int i = 0; i < WARMUP_STEPS; ++i)
        bin->Step();
    return bin;
}

void PhysicsWorldBin(benchmark::State& state) {
    auto bin = SettledBin<WorldBin>();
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
    auto bin = SettledBin<BareBin>();
    for (auto _ : state)
        bin->Step();
}

// Both bins in one run, stepped in turn so drift in clock speed hits both alike. With asleep, every piece is
// put to sleep after the warm-up: Bullet then does little, and what the world adds shows most.
template <class Bin> void CompareBins(benchmark::State& state, bool asleep) {
    auto world = SettledBin<Bin>();
    auto bare = SettledBin<BareBin>();
    if (asleep) {
        world->SleepAll();
        bare->SleepAll();
    }
    double worldNs = 0, bareNs = 0;
    using Clock = std::chrono::steady_clock;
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
    for (size_t i = 0; i < PIECES; ++i)
        drift = std::fmax(drift, (world->Position(i) - bare->Position(i)).Magnitude());
    const double n = double(state.iterations());
    state.counters["world_us"] = worldNs / n / 1000;
    state.counters["bare_us"] = bareNs / n / 1000;
    state.counters["ratio"] = worldNs / bareNs;
    state.counters["drift_m"] = drift;
    state.counters["awake"] = double(world->Awake());
}

void PhysicsWorldVsBareBullet(benchmark::State& state) {
    CompareBins<WorldBin>(state, false);
}
void PhysicsWorldVsBareBulletAsleep(benchmark::State& state) {
    CompareBins<WorldBin>(state, true);
}
void PhysicsComponentsVsBareBullet(benchmark::State& state) {
    CompareBins<ComponentBin>(state, false);
}
void PhysicsComponentsVsBareBulletAsleep(benchmark::State& state) {
    CompareBins<ComponentBin>(state, true);
}

} // namespace

BENCHMARK(PhysicsWorldBin)->Unit(benchmark::kMillisecond)->Iterations(TIMED_STEPS);
BENCHMARK(PhysicsBareBulletBin)->Unit(benchmark::kMillisecond)->Iterations(TIMED_STEPS);
BENCHMARK(PhysicsWorldVsBareBullet)->Unit(benchmark::kMillisecond)->Iterations(TIMED_STEPS);
BENCHMARK(PhysicsWorldVsBareBulletAsleep)->Unit(benchmark::kMillisecond)->Iterations(TIMED_STEPS);
BENCHMARK(PhysicsComponentsVsBareBullet)->Unit(benchmark::kMillisecond)->Iterations(TIMED_STEPS);
BENCHMARK(PhysicsComponentsVsBareBulletAsleep)->Unit(benchmark::kMillisecond)->Iterations(TIMED_STEPS);
