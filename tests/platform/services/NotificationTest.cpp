/*
 * Exercises handler lists with owned subscriptions, and a timeline that runs delayed work. Add
 * returns a Subscription whose lifetime keeps the handler attached, and Raise calls those attached
 * at that moment. The timeline reads time from a function, so the test moves a plain variable and
 * then calls Advance to run what has come due.
 */
#include "platform/services/Notification.h"
#include "platform/standins/ServiceTimeline.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(Notification, ASubscriptionEndsItsHandlerWhenItGoesAndAssigningKeepsOne) {
    kw::Notification<int> n;
    std::vector<std::pair<char, int>> calls;
    kw::Subscription a = n.Add([&](int v) { calls.emplace_back('a', v); });
    {
        kw::Subscription b = n.Add([&](int v) { calls.emplace_back('b', v); });
        kw::Subscription moved = n.Add([&](int v) { calls.emplace_back('m', v); });
        a = std::move(moved); // ends a's own handler, takes over m
        n.Raise(1);
    }
    n.Raise(2); // b has gone
    EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'b', 1}, {'m', 1}, {'m', 2}}));
    // The start-up's "remove, then add" attaches exactly once however often it runs.
    for (int i = 0; i < 3; ++i)
        a = n.Add([](int) {});
    // Add runs before the assignment ends the old subscription, so two handlers are attached for a
    // moment and one remains.
    EXPECT_EQ(n.Count(), 1u);
    a.Reset();
    EXPECT_FALSE(n.HasHandlers());
}

TEST(Notification, ChangesDuringARaiseAreSafeAndASubscriptionMayOutliveItsNotification) {
    int removed = 0, added = 0, self = 0;
    kw::Subscription later, addedDuring, ownEnd;
    {
        kw::Notification<> n;
        kw::Subscription first = n.Add([&] {
            later.Reset();
            // This handler runs in both raises. The guard leaves the first addition attached, so
            // the second raise calls it once.
            if (!addedDuring) addedDuring = n.Add([&] { ++added; });
        });
        later = n.Add([&] { ++removed; });
        ownEnd = n.Add([&] {
            ++self;
            ownEnd.Reset(); // a handler that ends itself while it runs
        });
        n.Raise();
        EXPECT_EQ(removed, 0) << "removed by an earlier handler of the same raise";
        EXPECT_EQ(added, 0) << "added during the raise: waits for the next";
        EXPECT_EQ(self, 1);
        n.Raise();
        EXPECT_EQ(added, 1);
        EXPECT_EQ(self, 1);
        EXPECT_EQ(n.Count(), 2u) << "first and the one it added last time";
    }
    addedDuring.Reset(); // its notification is gone: nothing to end, nothing breaks
    EXPECT_FALSE(addedDuring);
}

TEST(ServiceTimeline, RunsDueWorkInOrderNeverInsideTheCallAndCancels) {
    double now = 0;
    kw::ServiceTimeline t([&] { return now; });
    std::vector<int> order;
    t.After(1, [&] { order.push_back(2); });
    // Due at the same time as the entry after it, so only the cancellation keeps 99 out of the
    // order.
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
    // Work runs by due time (0, 0.5, 1), not in the order it was added. The 3 is due at once but
    // was added during Advance, so it waits.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    t.Advance();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(t.Pending(), 0u);
}

} // namespace
