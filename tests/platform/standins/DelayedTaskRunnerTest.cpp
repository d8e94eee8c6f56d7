/*
 * Checks that delayed tasks run by due time, that a throwing task does not stop later ones, and
 * that destroying the runner abandons what still waits. Tasks run away from the test thread, so
 * results come back through a mutex, a promise or an atomic.
 */
#include "platform/standins/DelayedTaskRunner.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

namespace kw {
namespace {

TEST(DelayedTaskRunner, RunsByDueTimeThenByOrderOfAdding) {
    std::mutex mutex;
    std::vector<std::string> ran;
    std::promise<void> done;
    LogCapture log;
    {
        DelayedTaskRunner runner("test");
        auto add = [&](double delay, std::string name) {
            runner.RunAfter(delay, [&, name] {
                std::lock_guard lock(mutex);
                ran.push_back(name);
            });
        };
        // Added first but due at 30 ms, so it must run last of the named tasks. The delay of -1
        // counts as already due and overtakes everything added before it.
        add(0.030, "late");
        add(0.005, "early-1");
        runner.RunAfter(0.005, [] { throw std::runtime_error("task failed"); });
        add(0.005, "early-2");
        add(-1, "now");
        runner.RunAfter(0.040, [&] { done.set_value(); });
        ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "early-1", "early-2", "late"}));
    ASSERT_EQ(log.AtLeast(LogLevel::Exception).size(), 1u) << log.Joined();
}

TEST(DelayedTaskRunner, DestructionDropsWaitingTasksWithoutWaitingForThem) {
    // Declared outside the runner's scope, so the task's reference stays valid as long as the
    // runner exists.
    std::atomic<bool> ran{false};
    auto start = std::chrono::steady_clock::now();
    {
        DelayedTaskRunner runner("test");
        runner.RunAfter(30.0, [&] { ran = true; });
        EXPECT_EQ(runner.Pending(), 1u);
    }
    EXPECT_FALSE(ran);
    // Not a speed target: a runner that waited for the task would take the full 30 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

} // namespace
} // namespace kw
