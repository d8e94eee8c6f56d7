#include "platform/standins/AnalyticsStandIn.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace kw {
namespace {

// Member order matters: the store opens a file inside the folder, so it is built after the folder
// and closed before the folder goes. GoogleTest makes a new fixture for each test, so each one
// starts with an empty store.
class AnalyticsStandInTest : public ::testing::Test {
  protected:
    TempFolder _folder;
    EventStore _store{_folder.File("events.db")};
};

TEST_F(AnalyticsStandInTest, DependencyCheckAnswersLaterOnAWorkerThreadWithTheConfiguredStatus) {
    for (DependencyStatus configured : {DependencyStatus::Available, DependencyStatus::UnavailableMissing,
                                        DependencyStatus::UnavailableOther}) {
        SCOPED_TRACE(DependencyStatusName(configured));
        constexpr double LATENCY = 0.004;
        AnalyticsStandIn analytics(_store, {LATENCY, configured});
        // Carries the answer and the answering thread's id back to the test thread, which does all
        // the checking. A second answer would make set_value throw, as a promise can be set only
        // once.
        std::promise<std::pair<DependencyStatus, std::thread::id>> answer;
        // Taken before the request, so the measured time cannot come out shorter than the real
        // delay. The five seconds below only limit a hang.
        auto start = std::chrono::steady_clock::now();
        analytics.CheckAndFixDependenciesAsync([&](DependencyStatus status) {
            answer.set_value({status, std::this_thread::get_id()});
        });
        auto future = answer.get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        auto elapsed = std::chrono::steady_clock::now() - start;
        auto [status, thread] = future.get();
        EXPECT_EQ(status, configured);
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_GE(elapsed, std::chrono::duration<double>(LATENCY));
    }
}

TEST_F(AnalyticsStandInTest, EventsLandInTheStoreWithTheirParams) {
    AnalyticsStandIn analytics(_store, {0.001, DependencyStatus::Available});
    analytics.LogEvent(IAnalyticsService::APP_OPEN_EVENT);
    analytics.LogEvent("level_complete", {{"level", "3"}, {"machine", "popcorn"}});
    // Forty characters is the longest name shown to be accepted; the next test has 41 refused.
    const std::string name40(40, 'e');
    LogCapture log;
    // The name is fine but the 150-character value is too long. It is cut to MAX_VALUE_LENGTH with
    // one warning that names the parameter, and the event is kept.
    analytics.LogEvent(name40, {{"note", std::string(150, 'v')}});
    ASSERT_EQ(log.AtLeast(LogLevel::Warning).size(), 1u) << log.Joined();
    EXPECT_NE(log.Joined().find("'note'"), std::string::npos) << log.Joined();

    EXPECT_EQ(_store.Count(AnalyticsStandIn::SERVICE, "app_open"), 1);
    auto events = _store.Events(AnalyticsStandIn::SERVICE);
    ASSERT_EQ(events.size(), 3u);
    // An event logged without parameters is stored with an empty object, not null.
    EXPECT_EQ(events[0].params, nlohmann::json::object());
    EXPECT_EQ(events[1].name, "level_complete");
    EXPECT_EQ(events[1].params, (nlohmann::json{{"level", "3"}, {"machine", "popcorn"}}));
    EXPECT_EQ(events[2].name, name40);
    EXPECT_EQ(events[2].params.at("note").get<std::string>().size(), AnalyticsStandIn::MAX_VALUE_LENGTH);
}

TEST_F(AnalyticsStandInTest, NamesTheRealServiceWouldRefuseAreDroppedWithAnError) {
    AnalyticsStandIn analytics(_store, {0.001, DependencyStatus::Available});
    using Params = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        std::string name;
        Params params;
    };
    // The first nine cases have a bad event name: empty, a forbidden character, a wrong first
    // character, too long, or a reserved prefix. The last four have a good name with bad
    // parameters, the final one through their number, 26.
    const Case cases[] = {
        {"", {}},
        {"level complete", {}},
        {"3rd_level", {}},
        {"level-complete", {}},
        {"_hidden", {}},
        {std::string(41, 'e'), {}},
        {"firebase_open", {}},
        {"ga_session", {}},
        {"google_ads", {}},
        {"purchase", {{"item id", "gem"}}},
        {"purchase", {{std::string(41, 'p'), "gem"}}},
        {"purchase", {{"ga_item", "gem"}}},
        {"purchase", Params(26, {"item", "gem"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.name + "' with " + std::to_string(c.params.size()) + " params");
        // A new capture for each case, so the count of one error belongs to that case alone.
        LogCapture log;
        analytics.LogEvent(c.name, c.params);
        auto errors = log.AtLeast(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << log.Joined();
        // The message must quote the event name even when a parameter is at fault, so the caller
        // can be found.
        EXPECT_NE(errors[0].message.find("'" + c.name + "'"), std::string::npos) << errors[0].message;
    }
    EXPECT_TRUE(_store.Events(AnalyticsStandIn::SERVICE).empty());
}

// Each quit sends a play-time event whose parameter starts with a digit; the doubt is worth one line per
// event name in a process, not one per quit. The names are this test's own, so no other test used them.
TEST_F(AnalyticsStandInTest, ADigitFirstParameterNameIsWarnedOncePerEventNameAndStillStored) {
    LogCapture log;
    for (int round = 0; round < 3; ++round) {
        AnalyticsStandIn analytics(_store, {0.001, DependencyStatus::Available});
        for (int stage = 1; stage <= 3; ++stage) {
            analytics.LogEvent("Digit_Probe_A", {{std::to_string(stage) + "_Stage", "5s"}});
            analytics.LogEvent("Digit_Probe_B", {{std::to_string(stage) + "_Stage", "5s"}});
        }
    }
    const auto warnings = log.AtLeast(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2u) << log.Joined();
    EXPECT_NE(warnings[0].message.find("'Digit_Probe_A'"), std::string::npos) << warnings[0].message;
    EXPECT_NE(warnings[1].message.find("'Digit_Probe_B'"), std::string::npos) << warnings[1].message;
    // Three rounds of three stages with two names each make 18 events, so the warning costs no
    // data.
    EXPECT_EQ(_store.Events(AnalyticsStandIn::SERVICE).size(), 18u);
}

} // namespace
} // namespace kw
