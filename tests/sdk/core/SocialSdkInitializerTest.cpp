#include "sdk/core/SocialSdkInitializer.h"

#include "platform/engine/Log.h"
#include "platform/standins/EventStore.h"
#include "platform/standins/MainThreadDispatcher.h"
#include "platform/services/ServiceRegistry.h"
#include "platform/standins/SocialStandIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Quillfen::SocialSdkInitializer;
using Outcome = kw::SocialStandIn::InitOutcome;
using namespace std::chrono_literals;

constexpr const char* SOCIAL = kw::SocialStandIn::SERVICE;
constexpr const char* ACTIVATE_APP = kw::SocialStandIn::ACTIVATE_APP_EVENT;

// Equality covers level and message, so a whole vector of lines can be compared in one step, order
// included.
struct Line {
    kw::LogLevel level;
    std::string message;
    bool operator==(const Line&) const = default;
};

void PrintTo(const Line& line, std::ostream* os) {
    *os << kw::LogLevelName(line.level) << ": " << line.message;
}

// Keeps the lines written under one tag, and counts the errors anyone else reports (the stand-in reports
// calls it should not have had).
class RecordingLog : public kw::LogHandler {
  public:
    explicit RecordingLog(std::string tag) : _tag(std::move(tag)) {}
    // Lines under the chosen tag are kept at every level. From other tags just the Error level is
    // counted; their warnings and exceptions pass unrecorded.
    void Write(kw::LogLevel level, std::string_view tag, std::string_view message,
               std::string_view) override {
        std::lock_guard lock(_mutex);
        if (tag == _tag)
            _lines.push_back({level, std::string(message)});
        else if (level == kw::LogLevel::Error)
            ++_otherErrors;
    }
    // A copy taken under the lock, so the caller can compare it while other threads write.
    std::vector<Line> Lines() const {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    int OtherErrors() const {
        std::lock_guard lock(_mutex);
        return _otherErrors;
    }

  private:
    std::string _tag;
    mutable std::mutex _mutex;
    std::vector<Line> _lines;
    int _otherErrors = 0;
};

class SocialSdkInitializerTest : public ::testing::Test {
  protected:
    void SetUp() override { _previousLog = kw::Log::SetHandler(_log); }
    void TearDown() override {
        kw::ServiceRegistry::SetAnalytics(nullptr);
        kw::ServiceRegistry::SetAttribution(nullptr);
        kw::ServiceRegistry::SetSocial(nullptr);
        _social.reset();
        kw::Log::SetHandler(_previousLog);
    }

    void UseSocial(Outcome outcome) {
        _social = std::make_shared<kw::SocialStandIn>(_store, _dispatcher,
                                                      kw::SocialStandIn::Config{0.005, outcome});
        kw::ServiceRegistry::SetSocial(_social);
    }

    // Runs the main loop's share of the work until done() or a timeout.
    template <class Done> bool PumpUntil(Done done) {
        // Drain runs queued work on the test thread, so without this loop a queued completion
        // would not run. The condition is tested before the first drain, so one that already holds
        // leaves the queue untouched. Returns false after three seconds.
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            _dispatcher.Drain();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    int Activations() const { return _store.Count(SOCIAL, ACTIVATE_APP); }

    kw::EventStore _store{":memory:"};
    kw::MainThreadDispatcher _dispatcher;
    std::shared_ptr<kw::SocialStandIn> _social;
    std::shared_ptr<RecordingLog> _log = std::make_shared<RecordingLog>("SocialSdkInitializer");
    std::shared_ptr<kw::LogHandler> _previousLog;
};

TEST_F(SocialSdkInitializerTest, AlreadyInitialisedSdkIsActivatedAtOnce) {
    UseSocial(Outcome::Succeed);
    // Started directly and without a callback, so the activation counted below comes from the
    // initializer.
    _social->Init(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return _social->IsInitialized(); }));

    SocialSdkInitializer::Initialize();
    // Checked with no draining in between: the activation has to happen inside the Initialize call
    // itself.
    EXPECT_EQ(Activations(), 1);
    // No second start whose completion would activate again.
    std::this_thread::sleep_for(30ms);
    // A completion queued during the sleep would run here and raise the count to 2.
    _dispatcher.Drain();
    EXPECT_EQ(Activations(), 1);
    EXPECT_TRUE(_log->Lines().empty());
    EXPECT_EQ(_log->OtherErrors(), 0);
}

// One outcome of the SDK's start with the activations and the exact log lines it must lead to.
struct StartCase {
    const char* name;
    Outcome outcome;
    int activations;
    std::vector<Line> lines; // an exception line with no message stands for the one the SDK threw
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class SocialSdkStartTest : public SocialSdkInitializerTest,
                           public ::testing::WithParamInterface<StartCase> {};

TEST_P(SocialSdkStartTest, OutcomeDecidesActivationAndWarning) {
    const auto& param = GetParam();
    UseSocial(param.outcome);
    // Copied because the parameter is const and the exception's text still has to be filled in.
    std::vector<Line> expected = param.lines;
    for (auto& line : expected) {
        if (line.level != kw::LogLevel::Exception) continue;
        try {
            kw::SocialStandIn probe(_store, _dispatcher, {0, Outcome::Throw});
            probe.Init(nullptr);
        } catch (const std::exception& e) {
            line.message = e.what();
        }
    }

    // A throwing SDK must not break the caller's start-up: the initializer has to catch the
    // exception and log it.
    EXPECT_NO_THROW(SocialSdkInitializer::Initialize());
    // The result is not asserted, because after a timeout the checks below say what is missing.
    // When Init throws, the lines are written during Initialize, so the first test of the
    // condition already ends the loop.
    PumpUntil([&] { return Activations() > 0 || !_log->Lines().empty(); });
    EXPECT_EQ(Activations(), param.activations);
    EXPECT_EQ(_log->Lines(), expected);
    EXPECT_EQ(_log->OtherErrors(), 0);
}

// The two failures are told apart by their wording: a start reported as not initialised gives one
// warning, while a throw gives the exception line first and then a differently worded warning.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SocialSdkStartTest,
    ::testing::Values(StartCase{"Completes", Outcome::Succeed, 1, {}},
                      StartCase{"ReportsNotInitialised",
                                Outcome::Fail,
                                0,
                                {{kw::LogLevel::Warning, "[TAVLIN] Failed to Initialize the Social SDK"}}},
                      StartCase{"Throws",
                                Outcome::Throw,
                                0,
                                {{kw::LogLevel::Exception, ""},
                                 {kw::LogLevel::Warning, "[TAVLIN] Failed to initialize Social SDK"}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
