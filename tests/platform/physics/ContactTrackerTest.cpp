/*
 * Drives a ContactTracker by hand, with no physics world, and compares its events with an answer
 * worked out separately. Each step calls Begin with the body table and the event list, Add for the
 * touching pairs, and End, after which the list holds that step's events alone. One test runs
 * random churn against plain sets; the other flips a body's trigger flag while its pair stays in
 * touch.
 */
#include "platform/physics/ContactTracker.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <tuple>

using namespace kw;

namespace {

using Key = std::pair<uint32_t, uint32_t>;

// Lower index first, so 5 and 2 give {2, 5}. The tracker's events use the same order, which lets
// the two be compared.
Key Ordered(uint32_t a, uint32_t b) {
    return a < b ? Key{a, b} : Key{b, a};
}

} // namespace

// Many pairs coming and going, with repeats and slot reuse, against the plain set difference of each step.
TEST(PhysicsContactTracker, MatchesSetDifferenceUnderChurn) {
    constexpr uint32_t BODIES = 300;
    std::mt19937 rng(7);
    std::vector<ContactTracker::BodyInfo> bodies(BODIES);
    for (uint32_t i = 0; i < BODIES; ++i)
        bodies[i] = {1, i % 17 == 0, 1000 + i};
    ContactTracker tracker;
    std::vector<ContactEvent> events;
    std::set<Key> before;
    // An Exit must name the bodies as they were when they touched, but by then the table may hold
    // a replaced slot's next generation.
    std::map<Key, std::pair<uint32_t, uint32_t>> generationsBefore;

    for (int step = 0; step < 300; ++step) {
        // Now and then a body is replaced in its slot: same index, next generation.
        std::set<uint32_t> reborn;
        if (step % 7 == 3) {
            const uint32_t slot = rng() % BODIES;
            ++bodies[slot].generation;
            bodies[slot].userData += 1;
            reborn.insert(slot);
        }
        // Keep most pairs, drop some, add some, and repeat a few as a compound body would.
        std::set<Key> now;
        for (const Key& k : before)
            if (rng() % 10 != 0) now.insert(k);
        // About 100 new pairs a step against a tenth dropped lets the set grow to roughly a
        // thousand.
        const int added = int(rng() % 200);
        for (int i = 0; i < added; ++i) {
            uint32_t a = rng() % BODIES, b = rng() % BODIES;
            if (a != b) now.insert(Ordered(a, b));
        }
        tracker.Begin(bodies, events);
        for (const Key& k : now) {
            // Pairs arrive in either order and some twice; neither may change the events.
            const bool swap = rng() % 2;
            tracker.Add(swap ? k.second : k.first, swap ? k.first : k.second);
            if (rng() % 8 == 0) tracker.Add(k.first, k.second);
        }
        tracker.End();

        // Multisets, because a plain set would hide an event reported twice. The order of events
        // is not compared.
        std::multiset<std::tuple<int, Key, uint32_t, uint32_t>> expected, actual;
        for (const Key& k : before) {
            // A replaced body gives two events for a pair that still touches: if slot 5 goes from
            // generation 1 to 2, an Exit with 1 and an Enter with 2 are expected.
            const bool replaced = reborn.count(k.first) || reborn.count(k.second);
            if (!now.count(k) || replaced)
                expected.insert({int(ContactEvent::Kind::Exit), k, generationsBefore[k].first,
                                 generationsBefore[k].second});
        }
        for (const Key& k : now) {
            const bool replaced = reborn.count(k.first) || reborn.count(k.second);
            const auto kind =
                before.count(k) && !replaced ? ContactEvent::Kind::Stay : ContactEvent::Kind::Enter;
            expected.insert({int(kind), k, bodies[k.first].generation, bodies[k.second].generation});
        }
        for (const ContactEvent& e : events) {
            ASSERT_LT(e.a.index, e.b.index);
            actual.insert({int(e.kind), Key{e.a.index, e.b.index}, e.a.generation, e.b.generation});
            // Exits are skipped, since the table already holds the new user data of a replaced
            // slot.
            if (e.kind != ContactEvent::Kind::Exit) {
                EXPECT_EQ(e.userA, bodies[e.a.index].userData);
                EXPECT_EQ(e.userB, bodies[e.b.index].userData);
                EXPECT_EQ(e.trigger, bodies[e.a.index].trigger || bodies[e.b.index].trigger);
            }
        }
        ASSERT_EQ(actual, expected) << "step " << step;
        ASSERT_EQ(tracker.PairCount(), now.size());
        before = now;
        for (const Key& k : now)
            generationsBefore[k] = {bodies[k.first].generation, bodies[k.second].generation};
    }
}

// A body that turns trigger (or back) while touching ends the pair as one kind and starts it as the other.
TEST(PhysicsContactTracker, APairWhoseBodyChangesKindEndsAndStartsAgain) {
    std::vector<ContactTracker::BodyInfo> bodies = {{1, false, 10}, {1, false, 11}};
    ContactTracker tracker;
    std::vector<ContactEvent> events;
    auto step = [&] {
        tracker.Begin(bodies, events);
        tracker.Add(0, 1);
        tracker.End();
    };
    // The first step's Enter goes unchecked; the second replaces it in the list with the single
    // Stay expected below.
    step();
    step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ContactEvent::Kind::Stay);
    bodies[1].trigger = true;
    step();
    // Both events come from one step, Exit first with the old trigger flag, then Enter with the
    // new one.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, ContactEvent::Kind::Exit);
    EXPECT_FALSE(events[0].trigger);
    EXPECT_EQ(events[1].kind, ContactEvent::Kind::Enter);
    EXPECT_TRUE(events[1].trigger);
    // The change is reported once; after that the pair simply stays, now as a trigger.
    step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ContactEvent::Kind::Stay);
    EXPECT_TRUE(events[0].trigger);
}
