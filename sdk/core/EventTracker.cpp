#include "sdk/core/EventTracker.h"

#include "platform/engine/Log.h"
#include "platform/services/ServiceRegistry.h"
#include "sdk/runtime/SdkRuntime.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace Quillfen {

namespace {

constexpr const char* TAG = "EventTracker";

// "{0} {1:000}": at least three digits, the sign in front of the padding ("Stage -007").
std::string StageValue(int stageNum, const std::string& stageName) {
    const long long magnitude = std::llabs(static_cast<long long>(stageNum));
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return stageName + " " + (stageNum < 0 ? "-" : "") + digits;
}

struct EventTrackerState {
    // The check answers on a worker thread while the main thread reads the flag.
    std::atomic<bool> _isInitialized{true};
    std::mutex _checkMutex;
    // Which Initialize call the answer belongs to; an answer to an earlier call is ignored.
    std::uint64_t _check = 0;
    // The service that answered "available"; kept weak so this never decides its lifetime.
    std::weak_ptr<kw::IAnalyticsService> _app;

    // Ready, as at first use; a check still under way answers a call that no longer counts.
    void Reset() {
        std::lock_guard lock(_checkMutex);
        _isInitialized = true;
        ++_check;
        _app.reset();
    }
};

EventTrackerState& S() {
    return SdkRuntime::Get<EventTrackerState>();
}

} // namespace

bool EventTracker::IsInitialized() {
    return S()._isInitialized.load();
}

void EventTracker::TryStage(int stageNum, const std::string& stageName) {
    SendStageEvent("Try", stageNum, stageName);
}

void EventTracker::ClearStage(int stageNum, const std::string& stageName) {
    // The milestones are for attribution, which does not wait for the analytics check.
    if (stageNum == 10 || stageNum == 20 || stageNum == 30) {
        if (auto attribution = kw::ServiceRegistry::Attribution())
            attribution->SendEvent("Stage_" + std::to_string(stageNum));
    }
    SendStageEvent("Clear", stageNum, stageName);
}

void EventTracker::LogCustomEvent(const std::string& eventName) {
    if (!S()._isInitialized.load()) return;
    if (auto analytics = kw::ServiceRegistry::Analytics()) analytics->LogEvent(eventName);
}

void EventTracker::LogCustomEvent(const std::string& eventName,
                                  const std::map<std::string, std::string>& parameters) {
    if (!S()._isInitialized.load()) return;
    auto analytics = kw::ServiceRegistry::Analytics();
    if (!analytics) return;
    std::vector<std::pair<std::string, std::string>> list(parameters.begin(), parameters.end());
    analytics->LogEvent(eventName, list);
}

void EventTracker::SendStageEvent(const char* eventName, int stageNum, const std::string& stageName) {
    if (!S()._isInitialized.load()) return;
    if (auto analytics = kw::ServiceRegistry::Analytics())
        analytics->LogEvent(eventName, {{stageName, StageValue(stageNum, stageName)}});
}

void EventTracker::Initialize() {
    std::uint64_t check;
    {
        std::lock_guard lock(S()._checkMutex);
        S()._isInitialized = false;
        check = ++S()._check;
    }
    auto analytics = kw::ServiceRegistry::Analytics();
    if (!analytics) {
        kw::Log::Error(TAG, "[TAVLIN] No analytics service is set; analytics events are dropped");
        return;
    }
    // The answer comes from the service's own worker. Holding a strong reference there could make that
    // worker the one that destroys the service (and joins itself), so the continuation gets the plain
    // pointer: a service that is answering is alive.
    std::weak_ptr<kw::IAnalyticsService> app = analytics;
    kw::IAnalyticsService* service = analytics.get();
    analytics->CheckAndFixDependenciesAsync([check, service, app](kw::DependencyStatus status) {
        OnDependencyCheck(check, *service, app, status);
    });
}

void EventTracker::OnDependencyCheck(std::uint64_t check, kw::IAnalyticsService& analytics,
                                     std::weak_ptr<kw::IAnalyticsService> app, kw::DependencyStatus status) {
    if (status == kw::DependencyStatus::Available) {
        OnAnalyticsInitialized(check, analytics, std::move(app));
        return;
    }
    {
        std::lock_guard lock(S()._checkMutex);
        if (check != S()._check) return; // a later Initialize owns the flag now
    }
    kw::Log::Error(TAG, std::string("Could not resolve all ") + ANALYTICS_SDK_NAME +
                            " dependencies: " + kw::DependencyStatusName(status));
}

void EventTracker::OnAnalyticsInitialized(std::uint64_t check, kw::IAnalyticsService& analytics,
                                          std::weak_ptr<kw::IAnalyticsService> app) {
    {
        std::lock_guard lock(S()._checkMutex);
        if (check != S()._check) return;
        S()._app = std::move(app);
        S()._isInitialized = true;
    }
    analytics.LogEvent(kw::IAnalyticsService::APP_OPEN_EVENT);
}

} // namespace Quillfen
