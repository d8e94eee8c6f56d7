/*
 * Steps a PhysicsWorld directly and checks the contact events each step leaves behind, while
 * bodies move, sleep, change layers, or are disabled and destroyed. Most tests pass the world to a
 * PairTimeline after a step, which turns one pair's history into a string that is compared with a
 * pattern. The order matters: step first, then record once, because the events describe the latest
 * step only. The churn test follows all pairs at once instead, keeping its own map of which are
 * touching and checking every event against it.
 */
#include "platform/physics/PhysicsWorld.h"

#include "PhysicsTestBodies.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>

using namespace kw;
using kw::test::BoxBody;
using kw::test::FloorBody;
using kw::test::SphereBody;
using kw::test::VectorNear;

namespace {

constexpr float DT = 0.02f;

// Accepts the pair in either order, so callers need not know which body the world reports as a.
bool Involves(const ContactEvent& e, BodyId x, BodyId y) {
    return (e.a == x && e.b == y) || (e.a == y && e.b == x);
}

// One character per step for the pair: '.' nothing, 'E' Enter, 'S' Stay, 'X' Exit.
// A second event for the same pair in one step shows up as '!', which no pattern accepts.
class PairTimeline {
  public:
    PairTimeline(BodyId x, BodyId y) : _x(x), _y(y) {}

    // Adds exactly one character per call, even when the pair has no event, so character n of the
    // string belongs to recorded step n + 1. The result points at the world's own event, or is
    // null if there was none; read it before the next Step.
    const ContactEvent* Record(const PhysicsWorld& world) {
        char c = '.';
        const ContactEvent* found = nullptr;
        for (const ContactEvent& e : world.ContactEvents()) {
            if (!Involves(e, _x, _y)) continue;
            c = found ? '!'
                      : (e.kind == ContactEvent::Kind::Enter  ? 'E'
                         : e.kind == ContactEvent::Kind::Stay ? 'S'
                                                              : 'X');
            found = &e;
        }
        _steps += c;
        return found;
    }
    const std::string& Steps() const { return _steps; }
    // regex_match has to cover the whole string, so a stray event anywhere in the history fails
    // the pattern.
    bool Matches(const char* pattern) const { return std::regex_match(_steps, std::regex(pattern)); }

  private:
    BodyId _x, _y;
    std::string _steps;
};

} // namespace

TEST(PhysicsContacts, TriggerReportsEnterStayExitWithoutPushing) {
    PhysicsWorld world;
    // The box sizes are half extents: this zone reaches from -1 to 1 on each axis. A mass of 0
    // makes it a body that the solver does not move.
    BodyDesc zone = BoxBody({0, 0, 0}, {1, 1, 1}, 0, 100);
    zone.isTrigger = true;
    BodyId trigger = world.CreateBody(zone);
    // The ball moves 5 * 0.02 = 0.1 per step and touches the zone while |x| < 1.25. Starting at
    // -3.02 keeps every step off that limit: x goes from -1.32 to -1.22 on the way in and from
    // 1.18 to 1.28 on the way out, so rounding cannot shift the result.
    BodyDesc ballDesc = SphereBody({-3.02f, 0, 0}, 0.25f, 1.0f, 200);
    ballDesc.useGravity = false;
    BodyId ball = world.CreateBody(ballDesc);
    world.SetVelocity(ball, {5, 0, 0});

    PairTimeline timeline(trigger, ball);
    for (int step = 1; step <= 60; ++step) {
        world.Step(DT);
        if (const ContactEvent* e = timeline.Record(world)) {
            EXPECT_TRUE(e->trigger);
            // The zone was created first and is expected as a, which ties userA to its 100 and
            // userB to the ball's 200.
            EXPECT_EQ(e->a, trigger);
            EXPECT_EQ(e->userA, 100u);
            EXPECT_EQ(e->userB, 200u);
        }
        // A trigger must only report. Gravity is off, so any change in velocity would be a push
        // from the zone.
        EXPECT_TRUE(VectorNear(world.GetVelocity(ball), {5, 0, 0}, 1e-6f)) << "step " << step;
    }
    ASSERT_TRUE(timeline.Matches("\\.+ES+X\\.+")) << timeline.Steps();
    // The ball (x = -3.02 + 0.1 n) overlaps the zone from step 18 to 42; contacts come from the start of a
    // step.
    const size_t enter = timeline.Steps().find('E') + 1, exit = timeline.Steps().find('X') + 1;
    // After step 18 the ball is at -1.22 and its front at -0.97, just inside the face at -1. The
    // event comes in that step or the next, depending on whether the world looks at poses before
    // or after moving.
    EXPECT_TRUE(enter == 18 || enter == 19) << timeline.Steps();
    // After step 43 the ball is at 1.28 and its back at 1.03, just past the face at 1.
    EXPECT_TRUE(exit == 43 || exit == 44) << timeline.Steps() << " exit " << exit;
}

TEST(PhysicsContacts, BodyAsleepInsideATriggerStaysInside) {
    PhysicsWorld world;
    world.CreateBody(FloorBody());
    BodyDesc zoneDesc = BoxBody({0, 0.5f, 0}, {1, 0.5f, 1}, 0);
    zoneDesc.isTrigger = true;
    BodyId zone = world.CreateBody(zoneDesc);
    BodyId ball = world.CreateBody(SphereBody({0, 0.3f, 0}));
    PairTimeline timeline(zone, ball);
    // The comma operator finishes Step before world is handed to Record, so each character
    // describes the step just taken. The loops below use the same form.
    for (int i = 0; i < 200; ++i)
        timeline.Record((world.Step(DT), world));
    // Without this check the pattern could pass with a ball that never fell asleep, and the test
    // would prove nothing about sleeping.
    EXPECT_TRUE(world.IsSleeping(ball));
    // At most one empty step, then Enter and nothing but Stay: falling asleep must neither end the
    // pair nor silence it.
    EXPECT_TRUE(timeline.Matches("\\.?ES+")) << timeline.Steps();
}

TEST(PhysicsContacts, CollisionReportsEnterThenStayWhileRestingAndExitOnLeaving) {
    PhysicsWorld world;
    BodyId floor = world.CreateBody(FloorBody(7));
    BodyId ball = world.CreateBody(SphereBody({0, 1, 0}, 0.25f, 1.0f, 8));
    PairTimeline timeline(floor, ball);
    for (int i = 0; i < 100; ++i)
        if (const ContactEvent* e = timeline.Record((world.Step(DT), world))) {
            EXPECT_FALSE(e->trigger);
            EXPECT_EQ(e->userA, 7u);
            EXPECT_EQ(e->userB, 8u);
        }
    // A bounce that broke contact would put an X in the string and fail here, so the landing has
    // to hold from its first touch.
    EXPECT_TRUE(timeline.Matches("\\.+ES+")) << timeline.Steps();
    world.SetVelocity(ball, {0, 6, 0});
    // These 20 steps last 0.4 s, and the ball must still be in the air at their end; a landing
    // would add a second E.
    for (int i = 0; i < 20; ++i)
        timeline.Record((world.Step(DT), world));
    EXPECT_TRUE(timeline.Matches("\\.+ES+X\\.+")) << timeline.Steps();
}

TEST(PhysicsContacts, DisabledBodyExitsAndReturnsAtItsNewPoseWithEnter) {
    PhysicsWorld world;
    BodyId floor = world.CreateBody(FloorBody());
    BodyId ball = world.CreateBody(SphereBody({0, 0.3f, 0}));
    PairTimeline timeline(floor, ball);
    for (int i = 0; i < 30; ++i)
        timeline.Record((world.Step(DT), world));
    ASSERT_EQ(timeline.Steps().back(), 'S') << timeline.Steps();

    // Gives the ball a speed to lose: after it is enabled again its velocity is expected to be
    // zero.
    world.SetVelocity(ball, {1, 0, 0});
    ASSERT_TRUE(world.SetEnabled(ball, false));
    EXPECT_FALSE(world.IsEnabled(ball));
    const Vector3 parked = world.GetPose(ball).position;
    for (int i = 0; i < 10; ++i)
        timeline.Record((world.Step(DT), world));
    // Ten steps ran since the ball was disabled: the first must bring the Exit and the other nine
    // nothing.
    EXPECT_TRUE(timeline.Matches("\\.+ES+X\\.{9}")) << timeline.Steps();
    // Out of the world means out of the simulation too: gravity did not pull it.
    EXPECT_EQ(world.GetPose(ball).position, parked);

    const Vector3 elsewhere{3, 0.25f, -2};
    const Quaternion turned = Quaternion::Euler(0, 90, 0);
    // Moved while still disabled, so the ball returns at the new pose and never touches anything
    // at the old one.
    ASSERT_TRUE(world.SetPose(ball, elsewhere, turned));
    ASSERT_TRUE(world.SetEnabled(ball, true));
    EXPECT_TRUE(VectorNear(world.GetPose(ball).position, elsewhere, 1e-6f));
    EXPECT_TRUE(VectorNear(world.GetVelocity(ball), {}, 1e-6f));
    timeline.Record((world.Step(DT), world));
    // Enter, not Stay: the earlier contact ended with its Exit, so touching the same floor again
    // counts as a new one.
    EXPECT_EQ(timeline.Steps().back(), 'E') << timeline.Steps();
    EXPECT_TRUE(VectorNear(world.GetPose(ball).position, elsewhere, 0.01f));
}

TEST(PhysicsContacts, DestroyedBodyExitsAndItsSlotsNextBodyEntersAfresh) {
    PhysicsWorld world;
    BodyId floor = world.CreateBody(FloorBody(1));
    BodyId old = world.CreateBody(SphereBody({0, 0.25f, 0}, 0.25f, 1.0f, 2));
    for (int i = 0; i < 10; ++i)
        world.Step(DT);
    // Destroying and creating happen between two steps, so the next step finds another body in the
    // same slot at the same place. A world that compared slots alone would report Stay.
    ASSERT_TRUE(world.DestroyBody(old));
    BodyId fresh = world.CreateBody(SphereBody({0, 0.25f, 0}, 0.25f, 1.0f, 3));
    ASSERT_EQ(fresh.index, old.index) << "the test needs the slot reused";
    ASSERT_NE(fresh, old);

    world.Step(DT);
    // Made after the step, so the first character of both timelines is the step in which the
    // bodies changed over.
    PairTimeline before(floor, old), after(floor, fresh);
    const ContactEvent* exit = before.Record(world);
    const ContactEvent* enter = after.Record(world);
    ASSERT_TRUE(exit && enter) << before.Steps() << " " << after.Steps();
    EXPECT_EQ(exit->kind, ContactEvent::Kind::Exit);
    // The Exit still carries the old body's user data, 2, although the slot already holds the body
    // with 3.
    EXPECT_EQ(exit->userB, 2u);
    EXPECT_EQ(enter->kind, ContactEvent::Kind::Enter);
    EXPECT_EQ(enter->userB, 3u);
    world.Step(DT);
    // The Exit is reported once; after it the old pair is gone for good.
    EXPECT_EQ(before.Record(world), nullptr);
    ASSERT_NE(after.Record(world), nullptr);
    EXPECT_EQ(after.Steps(), "ES");
}

TEST(PhysicsContacts, BodiesTheSolverNeverMovesDoNotPairUnlessOneIsATrigger) {
    PhysicsWorld world;
    BodyId wallA = world.CreateBody(BoxBody({0, 0, 0}, {1, 1, 1}, 0));
    BodyId wallB = world.CreateBody(BoxBody({0.5f, 0, 0}, {1, 1, 1}, 0));
    BodyDesc staticZone = BoxBody({0, 0.5f, 0}, {1, 1, 1}, 0);
    staticZone.isTrigger = true;
    BodyId zone = world.CreateBody(staticZone);
    BodyDesc paddle = BoxBody({0, 0.2f, 0}, {0.5f, 0.5f, 0.5f}, 1);
    paddle.isKinematic = true;
    BodyId kinematic = world.CreateBody(paddle);
    // Spans x from -0.8 to 0.2, so it overlaps both wallB, which starts at -0.5, and the paddle.
    // Silence from a pair could therefore not be blamed on a gap.
    BodyDesc sensorDesc = BoxBody({-0.3f, 0, 0}, {0.5f, 0.5f, 0.5f}, 1);
    sensorDesc.isKinematic = true;
    sensorDesc.isTrigger = true;
    BodyId sensor = world.CreateBody(sensorDesc);

    PairTimeline walls(wallA, wallB), zoneWall(zone, wallA), paddleWall(kinematic, wallA),
        sensorWall(sensor, wallB), sensorPaddle(sensor, kinematic);
    for (int i = 0; i < 5; ++i) {
        world.Step(DT);
        walls.Record(world);
        zoneWall.Record(world);
        paddleWall.Record(world);
        sensorWall.Record(world);
        sensorPaddle.Record(world);
    }
    EXPECT_EQ(walls.Steps(), ".....");
    // Being a trigger is not enough: the zone and the wall are both static, so neither can move
    // into the other.
    EXPECT_EQ(zoneWall.Steps(), ".....");
    EXPECT_EQ(paddleWall.Steps(), ".....");
    // A moving sensor still sees scenery and other kinematic bodies.
    EXPECT_EQ(sensorWall.Steps(), "ESSSS");
    EXPECT_EQ(sensorPaddle.Steps(), "ESSSS");
}

TEST(PhysicsContacts, LayersThatDoNotMeetNeitherCollideNorReport) {
    PhysicsWorld world;
    BodyDesc floorDesc = FloorBody();
    floorDesc.layer = 2;
    BodyId floor = world.CreateBody(floorDesc);
    BodyDesc ghostDesc = SphereBody({0, 1, 0});
    ghostDesc.layer = 1;
    BodyId ghost = world.CreateBody(ghostDesc);
    BodyDesc restingDesc = SphereBody({3, 0.25f, 0});
    restingDesc.layer = 3;
    BodyId resting = world.CreateBody(restingDesc);
    world.SetLayerCollision(1, 2, false);
    // Set as (1, 2) and read as (2, 1): the layer table must not depend on the order of its
    // arguments.
    EXPECT_FALSE(world.GetLayerCollision(2, 1));
    EXPECT_TRUE(world.GetLayerCollision(3, 2));

    PairTimeline ghostFloor(floor, ghost), restingFloor(floor, resting);
    for (int i = 0; i < 30; ++i) {
        world.Step(DT);
        ghostFloor.Record(world);
        restingFloor.Record(world);
    }
    // The ghost has passed through the floor that holds up the resting ball, so the layer rule
    // stops the push as well as the report.
    EXPECT_LT(world.GetPose(ghost).position.y, 0.0f);
    EXPECT_EQ(ghostFloor.Steps(), std::string(30, '.'));
    ASSERT_EQ(restingFloor.Steps().back(), 'S') << restingFloor.Steps();

    // Turning a layer pair off ends contacts already made, and the body drops.
    world.SetLayerCollision(3, 2, false);
    world.Step(DT);
    restingFloor.Record(world);
    EXPECT_EQ(restingFloor.Steps().back(), 'X') << restingFloor.Steps();
    for (int i = 0; i < 30; ++i)
        world.Step(DT);
    EXPECT_LT(world.GetPose(resting).position.y, 0.0f);
}

// Bodies dropping into a bin while others are destroyed, disabled and re-enabled: per pair the events must
// read (Enter Stay* Exit)*, only bodies in the world may Enter or Stay, and a body leaving ends its pairs
// next step.
TEST(PhysicsContacts, EventStreamStaysWellFormedUnderChurn) {
    PhysicsWorld world;
    world.CreateBody(FloorBody());
    for (float x : {-1.2f, 1.2f})
        world.CreateBody(BoxBody({x, 1, 0}, {0.1f, 1, 1.3f}, 0));
    for (float z : {-1.2f, 1.2f})
        world.CreateBody(BoxBody({0, 1, z}, {1.3f, 1, 0.1f}, 0));
    // Lies at the bottom of the bin where pieces gather, which mixes trigger pairs with the
    // ordinary collisions.
    BodyDesc zoneDesc = BoxBody({0, 0.3f, 0}, {0.6f, 0.3f, 0.6f}, 0);
    zoneDesc.isTrigger = true;
    world.CreateBody(zoneDesc);

    // The fixed seed makes the generator's numbers repeatable, but the standard leaves the
    // distribution's arithmetic to each library. The counts checked at the end are therefore loose
    // lower bounds.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> spread(-0.9f, 0.9f);
    std::vector<BodyId> pieces, parked;
    auto drop = [&] {
        BodyDesc d = SphereBody({spread(rng), 1.5f + spread(rng), spread(rng)}, 0.12f);
        // About half of the pieces become small tetrahedra in place of spheres.
        if (rng() % 2) {
            d.shapes = {ColliderShape::ConvexHull(
                {{-0.1f, -0.1f, -0.1f}, {0.1f, -0.1f, 0.1f}, {-0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, -0.1f}})};
        }
        pieces.push_back(world.CreateBody(d));
    };
    for (int i = 0; i < 120; ++i)
        drop();

    // Whether each pair seen so far is touching. A pair not met before starts as false through
    // operator[], and an ended pair stays in the map as false so that it can enter again.
    std::map<std::pair<uint64_t, uint64_t>, bool> active;
    auto pairOf = [](const ContactEvent& e) { return std::make_pair(e.a.Packed(), e.b.Packed()); };
    std::vector<BodyId> leaving;
    int exitsForLeavers = 0, enters = 0;
    for (int step = 0; step < 400; ++step) {
        world.Step(0.02f);
        std::set<std::pair<uint64_t, uint64_t>> seen;
        for (const ContactEvent& e : world.ContactEvents()) {
            const auto p = pairOf(e);
            ASSERT_TRUE(seen.insert(p).second) << "two events for one pair in step " << step;
            bool& on = active[p];
            if (e.kind == ContactEvent::Kind::Enter) {
                ASSERT_FALSE(on) << "Enter twice, step " << step;
                on = true;
                ++enters;
            } else {
                ASSERT_TRUE(on) << "Stay or Exit without Enter, step " << step;
                // Stay keeps the pair open and Exit closes it.
                on = e.kind == ContactEvent::Kind::Stay;
            }
            // Exit is left out because its body may already be destroyed or disabled.
            if (e.kind != ContactEvent::Kind::Exit) {
                ASSERT_TRUE(world.IsValid(e.a) && world.IsEnabled(e.a) && world.IsValid(e.b) &&
                            world.IsEnabled(e.b))
                    << "a body out of the world still touches, step " << step;
            }
        }
        // Every pair of a body that left before this step ended in it.
        for (const auto& [p, on] : active)
            for (BodyId gone : leaving)
                if (p.first == gone.Packed() || p.second == gone.Packed()) {
                    ASSERT_FALSE(on) << "no Exit for a body that left, step " << step;
                    // The pair is closed, so an event seen for it in this step was its Exit. A
                    // pair whose two bodies both left is counted twice, which does no harm to a
                    // lower bound.
                    exitsForLeavers += seen.count(p) ? 1 : 0;
                }
        leaving.clear();

        // Acts after steps 4, 9, and so on up to 299, then leaves the bin alone for the last 100
        // steps. Each round takes two pieces out and drops one, and from the fourth round on it
        // also brings a parked one back, so the count goes from 120 to 117 and stays there.
        if (step % 5 == 4 && step < 300) {
            for (int k = 0; k < 2 && !pieces.empty(); ++k) {
                const size_t at = rng() % pieces.size();
                leaving.push_back(pieces[at]);
                if (k == 0) {
                    world.DestroyBody(pieces[at]);
                } else {
                    world.SetEnabled(pieces[at], false);
                    parked.push_back(pieces[at]);
                }
                pieces.erase(pieces.begin() + long(at));
            }
            drop();
            if (parked.size() > 3) {
                // The front is the piece parked longest ago, never the one parked in this round.
                // Otherwise a body listed in leaving could be back in the world and touching when
                // the next step checks it.
                world.SetPose(parked.front(), {spread(rng), 1.5f, spread(rng)}, {});
                world.SetEnabled(parked.front(), true);
                pieces.push_back(parked.front());
                parked.erase(parked.begin());
            }
        }
    }
    // Guards against an empty success: the checks above mean little unless many pairs really
    // formed and ended.
    EXPECT_GT(enters, 200);
    EXPECT_GT(exitsForLeavers, 10);

    // Emptying the bin ends every pair that involved a piece, and then nothing is left to report.
    size_t piecePairs = 0;
    for (const auto& [p, on] : active) {
        bool withPiece = false;
        for (BodyId id : pieces)
            withPiece = withPiece || p.first == id.Packed() || p.second == id.Packed();
        // Adds 1 for each open pair with a piece in it; a pair of two pieces is one map entry and
        // counts once.
        piecePairs += on && withPiece;
    }
    for (BodyId id : pieces)
        world.DestroyBody(id);
    world.Step(0.02f);
    size_t exits = 0;
    for (const ContactEvent& e : world.ContactEvents()) {
        // Only the floor, the walls and the zone are still enabled, and static bodies form no
        // pairs, so nothing can Enter or Stay.
        EXPECT_EQ(e.kind, ContactEvent::Kind::Exit);
        exits += e.kind == ContactEvent::Kind::Exit;
    }
    EXPECT_GT(piecePairs, 50u);
    EXPECT_EQ(exits, piecePairs);
    world.Step(0.02f);
    EXPECT_TRUE(world.ContactEvents().empty());
}
