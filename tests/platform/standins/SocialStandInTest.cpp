#include "platform/standins/SocialStandIn.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace kw {
namespace {

constexpr double LATENCY = 0.003;

// Waits (without draining) until a completion reaches the dispatcher.
bool WaitForPosted(const MainThreadDispatcher& dispatcher) {
    // A limit on hanging, not on speed: the wait normally ends after a few milliseconds, and false
    // makes the calling test fail at once.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (dispatcher.Pending() == 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class SocialStandInTest : public ::testing::Test {
  protected:
    TempFolder _folder;
    EventStore _store{_folder.File("events.db")};
    MainThreadDispatcher _dispatcher;
};

TEST_F(SocialStandInTest, InitCompletesOnTheMainThreadOnlyThroughTheDispatcher) {
    struct Case {
        SocialStandIn::InitOutcome outcome;
        bool initialized;
    };
    for (Case c :
         {Case{SocialStandIn::InitOutcome::Succeed, true}, Case{SocialStandIn::InitOutcome::Fail, false}}) {
        SCOPED_TRACE(c.initialized ? "succeed" : "fail");
        LogCapture log;
        SocialStandIn social(_store, _dispatcher, {LATENCY, c.outcome});
        int completions = 0;
        // Starts as the opposite of the expected value, so a callback that did not run cannot pass
        // the check by chance.
        bool initializedInCallback = !c.initialized;
        std::thread::id ranOn;
        social.Init([&] {
            ++completions;
            initializedInCallback = social.IsInitialized();
            ranOn = std::this_thread::get_id();
        });
        EXPECT_FALSE(social.IsInitialized());
        // The completion is now queued but not drained, which is the moment when a state changed
        // on the wrong thread would show.
        ASSERT_TRUE(WaitForPosted(_dispatcher));
        EXPECT_EQ(completions, 0) << "completed without a Drain";
        EXPECT_FALSE(social.IsInitialized()) << "initialised off the main thread";

        EXPECT_EQ(_dispatcher.Drain(), 1u);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(ranOn, std::this_thread::get_id());
        EXPECT_EQ(initializedInCallback, c.initialized);
        EXPECT_EQ(social.IsInitialized(), c.initialized);

        // Both rounds share one store, so the round's own activation is found as a difference
        // between two counts.
        const int activations = _store.Count(SocialStandIn::SERVICE, "activate_app");
        social.ActivateApp();
        EXPECT_EQ(_store.Count(SocialStandIn::SERVICE, "activate_app") - activations, c.initialized ? 1 : 0);
        // After a failed initialisation, ActivateApp stores nothing and the whole round logs one
        // error.
        EXPECT_EQ(log.AtLeast(LogLevel::Error).size(), c.initialized ? 0u : 1u) << log.Joined();
    }
}

TEST_F(SocialStandInTest, ThrowingInitThrowsAndNeverCompletes) {
    SocialStandIn social(_store, _dispatcher, {LATENCY, SocialStandIn::InitOutcome::Throw});
    bool completed = false;
    EXPECT_THROW(social.Init([&] { completed = true; }), std::runtime_error);
    // Five times the latency, 15 ms, gives a completion that was wrongly scheduled time to reach
    // the queue.
    std::this_thread::sleep_for(std::chrono::duration<double>(LATENCY * 5));
    EXPECT_EQ(_dispatcher.Drain(), 0u);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(social.IsInitialized());
}

TEST_F(SocialStandInTest, ACompletionAlreadyPostedStillRunsAfterTheStandInIsGone) {
    bool completed = false;
    {
        SocialStandIn social(_store, _dispatcher, {LATENCY, SocialStandIn::InitOutcome::Succeed});
        social.Init([&] { completed = true; });
        ASSERT_TRUE(WaitForPosted(_dispatcher));
    }
    EXPECT_EQ(_dispatcher.Drain(), 1u);
    EXPECT_TRUE(completed);
}

} // namespace
} // namespace kw
