// A machine full of pieces in flight, the state a long headless run spends most of its time in once the
// upgrades have filled a stage: N small spheres (or thin cylinders, the coin and gem stages) poured onto a
// zigzag of box ramps inside a walled shaft, each piece that falls out at the bottom put back at the top,
// as the goal hands pieces back to the spawner. A trigger box lies on each ramp, as a conveyer's does, so
// most pieces are inside one. Nothing rests, so sleeping does not help here; the cost is the contacts of
// moving pieces against the box scenery, the triggers and each other.
#include "platform/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr float DT = 0.02f;
constexpr int WARMUP_STEPS = 500;
constexpr float RADIUS = 0.14f;
constexpr float TOP = 9.0f, BOTTOM = -1.0f;

struct Flow {
    kw::PhysicsWorld world;
    std::vector<kw::BodyId> pieces;
    std::mt19937 rng{20261224};

    kw::Vector3 Drop() {
        std::uniform_real_distribution<float> x(-2.5f, 2.5f), z(-0.4f, 0.4f), y(TOP, TOP + 2.0f);
        return {x(rng), y(rng), z(rng)};
    }

    Flow(int count, bool cylinders) {
        // One static body of several boxes, as a stage's scenery parts are: two walls, front and back
        // panes, and ramps that tip pieces from side to side.
        kw::BodyDesc scenery;
        scenery.mass = 0;
        scenery.friction = 0.5f;
        scenery.shapes.push_back(kw::ColliderShape::Box({0.2f, 6, 1}, {-3.2f, 4, 0}));
        scenery.shapes.push_back(kw::ColliderShape::Box({0.2f, 6, 1}, {3.2f, 4, 0}));
        scenery.shapes.push_back(kw::ColliderShape::Box({3.4f, 6, 0.1f}, {0, 4, -0.6f}));
        scenery.shapes.push_back(kw::ColliderShape::Box({3.4f, 6, 0.1f}, {0, 4, 0.6f}));
        kw::BodyDesc belt;
        belt.mass = 0;
        belt.isTrigger = true;
        for (int i = 0; i < 4; ++i) {
            const float side = i % 2 == 0 ? -1.0f : 1.0f;
            const float angle = side * 0.25f; // about 14 degrees, down towards the gap
            const kw::Quaternion tilt{0, 0, std::sin(angle / 2), std::cos(angle / 2)};
            const kw::Vector3 at{side * 0.9f, 7.0f - 2.0f * i, 0};
            scenery.shapes.push_back(kw::ColliderShape::Box({2.4f, 0.1f, 0.6f}, at, tilt));
            belt.shapes = {kw::ColliderShape::Box({2.4f, 0.3f, 0.6f})};
            belt.position = {at.x, at.y + 0.35f, 0};
            belt.rotation = tilt;
            world.CreateBody(belt);
        }
        world.CreateBody(scenery);

        kw::BodyDesc piece;
        piece.mass = 0.05f;
        piece.friction = 0.5f;
        piece.restitution = 0.1f;
        piece.angularDamping = 0.39f;
        piece.shapes.push_back(cylinders ? kw::ColliderShape::Cylinder(0.15f, 0.06f)
                                         : kw::ColliderShape::Sphere(RADIUS));
        for (int i = 0; i < count; ++i) {
            piece.position = Drop();
            pieces.push_back(world.CreateBody(piece));
        }
        for (int i = 0; i < WARMUP_STEPS; ++i)
            Step();
    }

    void Step() {
        world.Step(DT);
        for (kw::BodyId id : pieces) {
            if (world.GetPose(id).position.y > BOTTOM) continue;
            world.SetPose(id, Drop(), {});
            world.SetVelocity(id, {0, 0, 0});
            world.SetAngularVelocity(id, {0, 0, 0});
        }
    }
};

void PileFlow(benchmark::State& state, bool cylinders) {
    Flow flow(int(state.range(0)), cylinders);
    size_t awake = 0;
    for (auto _ : state) {
        flow.Step();
        awake += flow.world.ActiveBodyCount();
    }
    state.counters["awake"] = double(awake) / double(state.iterations());
}

void BM_PileFlowSpheres(benchmark::State& state) {
    PileFlow(state, false);
}
void BM_PileFlowCylinders(benchmark::State& state) {
    PileFlow(state, true);
}

} // namespace

BENCHMARK(BM_PileFlowSpheres)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PileFlowCylinders)->Arg(500)->Unit(benchmark::kMillisecond);
