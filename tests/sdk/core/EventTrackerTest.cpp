#include "sdk/core/EventTracker.h"

#include "platform/engine/Log.h"
#include "platform/standins/AnalyticsStandIn.h"
#include "platform/standins/AttributionStandIn.h"
#include "platform/standins/EventStore.h"
#include "platform/services/ServiceRegistry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using kw::DependencyStatus;
using Quillfen::EventTracker;
using Params = std::vector<std::pair<std::string, std::string>>;
using namespace std::chrono_literals;

// The store files events by service, so analytics and attribution can share one store and still be
// counted apart.
constexpr const char* ANALYTICS = kw::AnalyticsStandIn::SERVICE;
constexpr const char* ATTRIBUTION = kw::AttributionStandIn::SERVICE;
constexpr const char* APP_OPEN = kw::IAnalyticsService::APP_OPEN_EVENT;

// Polls once a millisecond and returns false on timeout, so the caller must assert the result. The
// condition is tested before the deadline, so one that already holds returns true without
// sleeping.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 3s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Lines arrive from the analytics worker as well as from the test thread.
class RecordingLog : public kw::LogHandler {
  public:
    struct Line {
        kw::LogLevel level;
        std::string tag, message;
    };
    void Write(kw::LogLevel level, std::string_view tag, std::string_view message,
               std::string_view) override {
        std::lock_guard lock(_mutex);
        // The views are copied into strings, since the caller's text need not outlive this call.
        _lines.push_back({level, std::string(tag), std::string(message)});
    }
    // Matches level and whole message text and ignores the tag; a line that differs in one
    // character is not counted.
    int Count(kw::LogLevel level, const std::string& message) const {
        std::lock_guard lock(_mutex);
        int n = 0;
        for (const auto& l : _lines)
            n += l.level == level && l.message == message;
        return n;
    }
    // Returns a copy, so the caller can walk it without the lock while the worker goes on writing.
    std::vector<Line> Tagged(const std::string& tag) const {
        std::lock_guard lock(_mutex);
        std::vector<Line> out;
        for (const auto& l : _lines)
            if (l.tag == tag) out.push_back(l);
        return out;
    }

  private:
    mutable std::mutex _mutex;
    std::vector<Line> _lines;
};

// An analytics service whose check the test answers itself, on a thread of its own like the real one.
class ManualAnalytics : public kw::IAnalyticsService {
  public:
    struct Call {
        std::string name;
        std::optional<Params> params; // empty when sent without a parameter list
    };
    // Keeps the continuation without answering. The check stays open until Answer is called, which
    // lets a test put other steps in between.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) override {
        _continuation = std::move(continuation);
    }
    // Joining before the return means that whatever the continuation did on the worker is finished
    // and visible to the test, so no polling is needed, and it also keeps the by-reference capture
    // valid. Initialize must have handed over a continuation first: calling an empty std::function
    // throws, and an exception that leaves a thread ends the process.
    void Answer(DependencyStatus status) {
        std::thread worker([&] { _continuation(status); });
        worker.join();
    }
    void LogEvent(const std::string& name) override {
        std::lock_guard lock(_mutex);
        // The nullopt records which overload was called, so a missing list stays distinct from an
        // empty one.
        _calls.push_back({name, std::nullopt});
    }
    void LogEvent(const std::string& name, const Params& params) override {
        std::lock_guard lock(_mutex);
        _calls.push_back({name, params});
    }
    std::vector<Call> Calls() const {
        std::lock_guard lock(_mutex);
        return _calls;
    }

  private:
    std::function<void(DependencyStatus)> _continuation;
    mutable std::mutex _mutex;
    std::vector<Call> _calls;
};

// Keeps the order in which the store returns the events; the ElementsAre checks depend on it.
std::vector<std::string> Names(const kw::EventStore& store, const std::string& service) {
    std::vector<std::string> names;
    for (const auto& e : store.Events(service))
        names.push_back(e.name);
    return names;
}

// Where the dependency check stands when a test begins sending: answered as available, not
// answered yet, or answered with a failure.
enum class Readiness { Ready, Checking, Failed };

class EventTrackerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        _previousLog = kw::Log::SetHandler(_log);
        kw::ServiceRegistry::SetAttribution(_attribution);
    }
    void TearDown() override {
        kw::ServiceRegistry::SetAnalytics(nullptr);
        kw::ServiceRegistry::SetAttribution(nullptr);
        kw::ServiceRegistry::SetSocial(nullptr);
        _analytics.reset(); // stops its worker before the store goes
        // Restored last, so lines written while the services are taken down still go to the
        // recording log.
        kw::Log::SetHandler(_previousLog);
    }

    // Puts in an analytics stand-in that answers status after latency seconds and starts the check.
    void StartCheck(DependencyStatus status, double latency) {
        _analytics =
            std::make_shared<kw::AnalyticsStandIn>(_store, kw::AnalyticsStandIn::Config{latency, status});
        // Registration has to come before Initialize: with no service set, Initialize logs an
        // error and the tracker ends up not initialized.
        kw::ServiceRegistry::SetAnalytics(_analytics);
        EventTracker::Initialize();
    }

    // Brings the tracker to the given state and returns once that state can be observed. failure
    // matters for Failed alone.
    void Reach(Readiness state, DependencyStatus failure = DependencyStatus::UnavailableMissing) {
        switch (state) {
        case Readiness::Ready:
            StartCheck(DependencyStatus::Available, 0);
            // Waiting for the event and not just for the flag makes sure app open is stored before
            // the test sends its own events, which keeps it first in the expected order.
            ASSERT_TRUE(WaitUntil([&] { return _store.Count(ANALYTICS, APP_OPEN) > 0; }));
            ASSERT_TRUE(EventTracker::IsInitialized());
            break;
        case Readiness::Checking:
            StartCheck(DependencyStatus::Available, 600); // answers long after the test is over
            break;
        case Readiness::Failed:
            StartCheck(failure, 0);
            // A failed check puts no event in the store, so the tracker's log line is the sign
            // that the answer was handled.
            ASSERT_TRUE(WaitUntil([&] { return !_log->Tagged("EventTracker").empty(); }));
            break;
        }
    }

    kw::EventStore _store{":memory:"};
    std::shared_ptr<kw::AnalyticsStandIn> _analytics;
    std::shared_ptr<kw::AttributionStandIn> _attribution = std::make_shared<kw::AttributionStandIn>(_store);
    std::shared_ptr<RecordingLog> _log = std::make_shared<RecordingLog>();
    std::shared_ptr<kw::LogHandler> _previousLog;
};

TEST_F(EventTrackerTest, StageEventsNameTheStageWithAtLeastThreeDigits) {
    Reach(Readiness::Ready);
    // Three digits are a minimum: 7 gives 007, 42 gives 042 and 1234 stays whole. The minus sign
    // is not one of the three, so -7 gives -007. stageName is both the parameter's key and the
    // first word of its value.
    struct Case {
        int stageNum;
        const char* stageName;
        const char* value;
    } cases[] = {
        {1, "Stage", "Stage 001"},     {7, "Stage", "Stage 007"}, {42, "Stage", "Stage 042"},
        {1234, "Stage", "Stage 1234"}, {0, "Stage", "Stage 000"}, {-7, "Stage", "Stage -007"},
        {3, "Level", "Level 003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EventTracker::TryStage(c.stageNum, c.stageName);
        EventTracker::ClearStage(c.stageNum, c.stageName);
        // The store keeps growing over the cases and starts with app open, so each case looks at
        // the last two events.
        const auto events = _store.Events(ANALYTICS);
        // Stops the test before size() - 2 could wrap around, as size() is unsigned.
        ASSERT_GE(events.size(), 2u);
        const nlohmann::json expected = {{c.stageName, c.value}};
        EXPECT_EQ(events[events.size() - 2].name, "Try");
        EXPECT_EQ(events[events.size() - 2].params, expected);
        EXPECT_EQ(events.back().name, "Clear");
        EXPECT_EQ(events.back().params, expected);
    }
}

TEST_F(EventTrackerTest, CheckAnsweredOnItsWorkerMakesTrackerReadyAndOpensTheAppOnce) {
    StartCheck(DependencyStatus::Available, 0.01);
    ASSERT_TRUE(WaitUntil([] { return EventTracker::IsInitialized(); }));
    // The flag and the event are two separate effects of the answer, so each is waited for; seeing
    // one does not prove the other.
    ASSERT_TRUE(WaitUntil([&] { return _store.Count(ANALYTICS, APP_OPEN) > 0; }));

    EventTracker::TryStage(2, "Stage");
    // ElementsAre wants exactly these names in this order, so a second app open would fail here.
    EXPECT_THAT(Names(_store, ANALYTICS), ::testing::ElementsAre(APP_OPEN, "Try"));
    EXPECT_EQ(_store.Events(ANALYTICS).front().params, nlohmann::json::object());
}

struct StateCase {
    const char* name;
    Readiness state;
    // Used when state is Failed; the other rows fill it with Available.
    DependencyStatus failure;
    const char* error; // the line a failed check logs
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.name;
}

class EventTrackerStateTest : public EventTrackerTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(EventTrackerStateTest, AnalyticsEventsGoOutOnlyWhenReady) {
    const auto& param = GetParam();
    Reach(param.state, param.failure);

    EventTracker::TryStage(3, "Stage");
    EventTracker::ClearStage(3, "Stage");
    EventTracker::LogCustomEvent("Stage_PlayTime", {{"Stage_3", "12s"}});
    EventTracker::LogCustomEvent("Launch");

    if (param.state == Readiness::Ready) {
        EXPECT_THAT(Names(_store, ANALYTICS),
                    ::testing::ElementsAre(APP_OPEN, "Try", "Clear", "Stage_PlayTime", "Launch"));
    } else {
        // Events sent while the check is open or after it failed are dropped, and app open is
        // missing as well.
        EXPECT_THAT(Names(_store, ANALYTICS), ::testing::IsEmpty());
        EXPECT_FALSE(EventTracker::IsInitialized());
    }
    // A failed check must log its exact line once. In the other states the tracker must have
    // logged nothing, so dropping events during Checking is silent.
    if (param.error)
        EXPECT_EQ(_log->Count(kw::LogLevel::Error, param.error), 1);
    else
        EXPECT_THAT(_log->Tagged("EventTracker"), ::testing::IsEmpty());
}

TEST_P(EventTrackerStateTest, ClearsOfStageTenTwentyThirtyReachAttributionWhateverTheFlag) {
    Reach(GetParam().state, GetParam().failure);
    // Holds the neighbours of 10, 20 and 30, further multiples of ten and a negative one: 40, 100
    // and -10 must not count as milestones.
    const int stages[] = {1, 9, 10, 11, 19, 20, 21, 29, 30, 31, 40, 100, -10};
    for (int stage : stages)
        EventTracker::ClearStage(stage, "Stage");

    EXPECT_THAT(Names(_store, ATTRIBUTION), ::testing::ElementsAre("Stage_10", "Stage_20", "Stage_30"));
    // When ready, analytics gets one Clear for each of the 13 stages; otherwise it gets none,
    // while attribution still gets its three.
    const int clears = GetParam().state == Readiness::Ready ? static_cast<int>(std::size(stages)) : 0;
    EXPECT_EQ(_store.Count(ANALYTICS, "Clear"), clears);
}

// Four rows for two tests give eight runs. The name becomes the suffix of the test name, so it
// must be unique and made of characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    States, EventTrackerStateTest,
    ::testing::Values(StateCase{"Ready", Readiness::Ready, DependencyStatus::Available, nullptr},
                      StateCase{"Checking", Readiness::Checking, DependencyStatus::Available, nullptr},
                      StateCase{"Missing", Readiness::Failed, DependencyStatus::UnavailableMissing,
                                "Could not resolve all Analytics dependencies: UnavailableMissing"},
                      StateCase{"UpdateRequired", Readiness::Failed,
                                DependencyStatus::UnavailableUpdateRequired,
                                "Could not resolve all Analytics dependencies: UnavailableUpdateRequired"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventTrackerTest, CustomEventsKeepAbsentApartFromEmptyParameters) {
    auto analytics = std::make_shared<ManualAnalytics>();
    kw::ServiceRegistry::SetAnalytics(analytics);
    EventTracker::Initialize();
    analytics->Answer(DependencyStatus::Available);

    EventTracker::LogCustomEvent("Absent");
    EventTracker::LogCustomEvent("Empty", {});
    // Passed as b, c, a and expected below as a, b, c: the parameters arrive ordered by key, not
    // in the order written.
    EventTracker::LogCustomEvent("Several", {{"b", "2"}, {"c", "3"}, {"a", "1"}});

    const auto calls = analytics->Calls();
    ASSERT_EQ(calls.size(), 4u); // app open first
    EXPECT_EQ(calls[1].name, "Absent");
    EXPECT_FALSE(calls[1].params.has_value());
    EXPECT_EQ(calls[2].name, "Empty");
    // An optional without a value is unequal to any list, so this also proves that a list was
    // sent.
    EXPECT_EQ(calls[2].params, Params{});
    EXPECT_EQ(calls[3].name, "Several");
    EXPECT_EQ(calls[3].params, (Params{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
}

// Initialize ran twice: only the answer to the second check may decide the flag.
TEST_F(EventTrackerTest, AnswerToAnEarlierCheckIsIgnored) {
    // In each row the stale answer contradicts the current one, so the flag shows which of the two
    // was followed.
    struct Case {
        DependencyStatus current, stale;
        bool ready;
    } cases[] = {
        {DependencyStatus::Available, DependencyStatus::UnavailableOther, true},
        {DependencyStatus::UnavailableOther, DependencyStatus::Available, false},
    };
    for (const auto& c : cases) {
        auto earlier = std::make_shared<ManualAnalytics>();
        auto current = std::make_shared<ManualAnalytics>();
        kw::ServiceRegistry::SetAnalytics(earlier);
        EventTracker::Initialize();
        kw::ServiceRegistry::SetAnalytics(current);
        EventTracker::Initialize();
        // Both rows write to the same log, so only its growth from here on counts.
        const auto before = _log->Tagged("EventTracker").size();

        // The stale answer comes last, when it could still overwrite the flag that the current one
        // has set.
        current->Answer(c.current);
        earlier->Answer(c.stale);

        EXPECT_EQ(EventTracker::IsInitialized(), c.ready);
        // In the second row the stale answer is Available, and even that must not send app open to
        // the earlier service.
        EXPECT_TRUE(earlier->Calls().empty());
        EXPECT_EQ(current->Calls().size(), c.ready ? 1u : 0u);
        // A failed current check logs one line; a stale failure, as in the first row, logs none.
        EXPECT_EQ(_log->Tagged("EventTracker").size() - before, c.ready ? 0u : 1u);
    }
}

TEST_F(EventTrackerTest, InitializeWithoutAnalyticsServiceLogsAndDropsEvents) {
    // The fixture registers no analytics service, so this is the path without one.
    EventTracker::Initialize();
    EventTracker::TryStage(1, "Stage");
    EXPECT_FALSE(EventTracker::IsInitialized());
    const auto lines = _log->Tagged("EventTracker");
    // One line in all: Initialize reports the missing service, and the dropped TryStage adds
    // nothing.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, kw::LogLevel::Error);
}

// The ready-by-default state only exists before the first Initialize of a process, so it is checked in
// a fresh one.
TEST(EventTrackerStartDeathTest, EventsBeforeInitializeGoStraightToTheService) {
    // The threadsafe style starts the test program again for the child, so the flag has its
    // initial value there. A plain fork would inherit whatever earlier tests had left in it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child can report to the parent just through its exit code, so the conditions are folded
    // into one bool. _Exit leaves at once, without running destructors or exit handlers.
    EXPECT_EXIT(
        {
            kw::EventStore store(":memory:");
            auto analytics = std::make_shared<kw::AnalyticsStandIn>(store);
            kw::ServiceRegistry::SetAnalytics(analytics);
            EventTracker::TryStage(1, "Stage");
            EventTracker::LogCustomEvent("RV", {{"Base_RV", "Spawn"}});
            const bool sent = EventTracker::IsInitialized() && store.Count(ANALYTICS, "Try") == 1 &&
                              store.Count(ANALYTICS, "RV") == 1;
            std::_Exit(sent ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
