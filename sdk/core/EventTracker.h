#pragma once
// The analytics facade: checks that the analytics service can run, then sends stage attempts, clears and
// free-form events for the game; stage milestones also go to the attribution service.
#include "platform/services/DependencyStatus.h"
#include "platform/services/IAnalyticsService.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Quillfen {

class EventTracker {
  public:
    EventTracker() = delete;

    static constexpr const char* ANALYTICS_SDK_NAME = "Analytics";

    // "Try" with the parameter stageName = "<stageName> <stageNum, at least three digits>".
    static void TryStage(int stageNum, const std::string& stageName);
    // "Clear" like TryStage; clears of stage 10, 20 and 30 also send "Stage_<n>" to attribution, ready or
    // not.
    static void ClearStage(int stageNum, const std::string& stageName);
    // The event without parameters.
    static void LogCustomEvent(const std::string& eventName);
    // One parameter per entry, in the map's order; an empty map sends an empty parameter list.
    static void LogCustomEvent(const std::string& eventName,
                               const std::map<std::string, std::string>& parameters);

    // Called by the bootstrap once the mediation SDK is up: events are dropped until the dependency check
    // answers "available", and for good if it answers anything else.
    static void Initialize();

    // Whether events are sent now.
    static bool IsInitialized();

  private:
    static void OnDependencyCheck(std::uint64_t check, kw::IAnalyticsService& analytics,
                                  std::weak_ptr<kw::IAnalyticsService> app, kw::DependencyStatus status);
    static void OnAnalyticsInitialized(std::uint64_t check, kw::IAnalyticsService& analytics,
                                       std::weak_ptr<kw::IAnalyticsService> app);
    static void SendStageEvent(const char* eventName, int stageNum, const std::string& stageName);
    // Its fields (the ready flag, the check under way, the service that answered) are in the SDK's
    // runtime, with the other facades'.
};

} // namespace Quillfen
