#pragma once
// Analytics that answers its dependency check after a delay on a worker thread and writes every event to
// the event store, turning away the names the real service would drop.
#include "platform/standins/DelayedTaskRunner.h"
#include "platform/standins/EventStore.h"
#include "platform/services/IAnalyticsService.h"

namespace kw {

// Event and parameter names follow the real service's rules: 1 to 40 letters, digits and underscores,
// starting with a letter, not starting with firebase_, google_ or ga_. An event that breaks them is logged
// as an error and dropped, as the real service drops it; values longer than 100 characters are cut. A
// parameter name that starts with a digit ("1_Stage") is stored with a warning.
class AnalyticsStandIn : public IAnalyticsService {
  public:
    struct Config {
        double latencySeconds = 0.1;
        // What the dependency check answers.
        DependencyStatus dependencyStatus = DependencyStatus::Available;
    };
    static constexpr const char* SERVICE = "analytics";
    static constexpr std::size_t MAX_NAME_LENGTH = 40;
    static constexpr std::size_t MAX_VALUE_LENGTH = 100;
    static constexpr std::size_t MAX_PARAMS = 25;

    // The store must outlive this.
    explicit AnalyticsStandIn(EventStore& store);
    AnalyticsStandIn(EventStore& store, Config config);

    // A continuation still waiting when this is destroyed is dropped.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) override;
    // True when no dependency check is waiting for its answer or being answered.
    bool Idle() const { return _worker.Idle(); }
    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name,
                  const std::vector<std::pair<std::string, std::string>>& params) override;

  private:
    EventStore& _store;
    Config _config;
    DelayedTaskRunner _worker; // last: stops before the rest goes
};

} // namespace kw
