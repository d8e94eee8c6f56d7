/*
 * Checks the queue that carries work from other threads to the one that calls Drain. Post may be
 * called from any thread and only stores the task; Drain runs what was waiting when it began and
 * returns how many tasks it took. A task that throws is logged and counted like the others.
 */
#include "platform/standins/MainThreadDispatcher.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace kw {
namespace {

TEST(MainThreadDispatcher, RunsPostedWorkOnlyOnDrainInPostingOrderOnTheDrainingThread) {
    MainThreadDispatcher dispatcher;
    constexpr int THREADS = 4;
    constexpr int PER_THREAD = 250;
    // These two lists need no lock: the tasks that fill them run only inside Drain, on this
    // thread, after the posters have been joined.
    std::vector<std::pair<int, int>> ran; // (poster, sequence)
    std::vector<std::thread::id> ranOn;
    std::vector<std::thread> posters;
    for (int t = 0; t < THREADS; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < PER_THREAD; ++i)
                dispatcher.Post([&, t, i] {
                    ran.emplace_back(t, i);
                    ranOn.push_back(std::this_thread::get_id());
                });
        });
    for (auto& p : posters)
        p.join();

    EXPECT_TRUE(ran.empty()) << "work ran before Drain";
    EXPECT_EQ(dispatcher.Pending(), std::size_t(THREADS * PER_THREAD));
    EXPECT_EQ(dispatcher.Drain(), std::size_t(THREADS * PER_THREAD));
    ASSERT_EQ(ran.size(), std::size_t(THREADS * PER_THREAD));

    // Posters may interleave freely, so only the order within each is fixed. The next index
    // expected from each poster starts at 0 and must rise by one, up to 250.
    std::vector<int> next(THREADS, 0);
    for (auto [t, i] : ran) {
        ASSERT_EQ(i, next[t]) << "poster " << t << " ran out of order";
        ++next[t];
    }
    for (auto id : ranOn)
        ASSERT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(dispatcher.Drain(), 0u);
}

TEST(MainThreadDispatcher, WorkPostedWhileDrainingWaitsAndAThrowingTaskDoesNotStopTheRest) {
    MainThreadDispatcher dispatcher;
    LogCapture log;
    std::vector<std::string> ran;
    // This task posts another while it runs. If Drain also took that one, a task that keeps
    // posting itself could hold the frame for ever.
    dispatcher.Post([&] {
        ran.push_back("first");
        dispatcher.Post([&] { ran.push_back("posted while draining"); });
    });
    dispatcher.Post([] { throw std::runtime_error("boom"); });
    dispatcher.Post([&] { ran.push_back("after the throw"); });

    // Three, not two: the throwing task counts as run. The nested one is left for the second
    // Drain.
    EXPECT_EQ(dispatcher.Drain(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "after the throw"}));
    auto thrown = log.AtLeast(LogLevel::Exception);
    ASSERT_EQ(thrown.size(), 1u) << log.Joined();
    EXPECT_NE(thrown[0].message.find("boom"), std::string::npos);

    EXPECT_EQ(dispatcher.Drain(), 1u);
    EXPECT_EQ(ran.back(), "posted while draining");
}

} // namespace
} // namespace kw
