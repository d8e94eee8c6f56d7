/*
 * Tests two building blocks for callbacks: a list of handlers raised together, each added under a
 * key, and a timeline that runs delayed work against a clock supplied by the caller. Both must
 * stay predictable when a callback changes the object that is calling it: what is added during a
 * raise or an Advance waits for the next one.
 */
#include "platform/services/Notification.h"
#include "platform/services/ServiceTimeline.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(Notification, RemoveTakesTheLastOfAKeyAndRemoveThenAddKeepsOne) {
    kw::Notification<int> n;
    std::vector<std::pair<char, int>> calls;
    int a = 0, b = 0;
    n.Add(&a, [&](int v) { calls.emplace_back('a', v); });
    n.Add(&b, [&](int v) { calls.emplace_back('b', v); });
    n.Add(&a, [&](int v) { calls.emplace_back('A', v); });
    // Key &a holds 'a' and 'A'; the later one goes, so the raise reaches 'a' and then 'b'.
    EXPECT_TRUE(n.Remove(&a));
    n.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'a', 1}, {'b', 1}}));
    // The start-up's "remove, then add" attaches exactly once however often it runs.
    for (int i = 0; i < 3; ++i) {
        n.Remove(&b);
        n.Add(&b, [](int) {});
    }
    EXPECT_EQ(n.CountOf(&b), 1u);
    EXPECT_FALSE(n.Remove(&calls));
}

TEST(Notification, HandlersEndWithTheirOwnerAndChangesDuringARaiseAreSafe) {
    kw::Notification<> n;
    int owned = 0, removed = 0, added = 0;
    auto life = std::make_shared<int>(0);
    // The handler lasts only as long as the object behind life, so resetting that pointer below
    // detaches it without a Remove.
    n.Add(
        &owned, [&] { ++owned; }, life);
    int key = 0;
    // Runs before the &key handler and takes it out. The second raise adds another counter that
    // also has to wait, which is why added is then 1.
    n.Add(nullptr, [&] {
        n.Remove(&key);
        n.Add(&added, [&] { ++added; });
    });
    n.Add(&key, [&] { ++removed; });
    n.Raise();
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(removed, 0) << "removed by an earlier handler of the same raise";
    EXPECT_EQ(added, 0) << "added during the raise: waits for the next";
    life.reset();
    n.Raise();
    EXPECT_EQ(owned, 1) << "its owner is gone";
    EXPECT_EQ(added, 1);
    EXPECT_EQ(n.CountOf(&owned), 0u);
}

TEST(ServiceTimeline, RunsDueWorkInOrderNeverInsideTheCallAndCancels) {
    double now = 0;
    // Time moves only when the test sets now, so no real waiting is involved.
    kw::ServiceTimeline t([&] { return now; });
    std::vector<int> order;
    t.After(1, [&] { order.push_back(2); });
    const auto cancelled = t.After(0.5, [&] { order.push_back(99); });
    t.After(0.5, [&] { order.push_back(1); });
    t.After(0, [&] {
        order.push_back(0);
        t.After(0, [&] { order.push_back(3); }); // waits for the next Advance
    });
    EXPECT_TRUE(t.Cancel(cancelled));
    EXPECT_TRUE(order.empty());
    now = 1;
    t.Advance();
    // Sorted by due time, not by adding: 2 was added first but is due last, and the cancelled 99
    // leaves no gap.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    t.Advance();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(t.Pending(), 0u);
}

} // namespace
