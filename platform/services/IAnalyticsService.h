#pragma once
// The analytics service the game talks to: a dependency check at start, then named events with parameters.
#include "platform/services/DependencyStatus.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kw {

class IAnalyticsService {
  public:
    static constexpr const char* APP_OPEN_EVENT = "app_open";

    virtual ~IAnalyticsService() = default;
    // The continuation runs on a worker thread, as the real service answers; hand its result to the main
    // thread before touching game state.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) = 0;
    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name,
                          const std::vector<std::pair<std::string, std::string>>& params) = 0;
};

} // namespace kw
