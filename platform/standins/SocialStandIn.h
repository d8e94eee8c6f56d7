#pragma once
// Social SDK stand-in: initialisation completes after a delay through the main thread dispatcher, and can be
// told to fail or to throw; app activations go to the event store.
#include "platform/standins/DelayedTaskRunner.h"
#include "platform/standins/EventStore.h"
#include "platform/services/ISocialService.h"
#include "platform/standins/MainThreadDispatcher.h"

#include <atomic>
#include <memory>

namespace kw {

class SocialStandIn : public ISocialService {
  public:
    enum class InitOutcome {
        Succeed,
        Fail,  // onComplete still runs, IsInitialized() stays false
        Throw, // Init itself throws std::runtime_error
    };
    struct Config {
        double latencySeconds = 0.2;
        InitOutcome outcome = InitOutcome::Succeed;
    };
    static constexpr const char* SERVICE = "social";
    static constexpr const char* ACTIVATE_APP_EVENT = "activate_app";

    // The store and the dispatcher must outlive this. Completions already handed to the dispatcher stay
    // safe to drain after this is gone.
    SocialStandIn(EventStore& store, MainThreadDispatcher& dispatcher);
    SocialStandIn(EventStore& store, MainThreadDispatcher& dispatcher, Config config);

    bool IsInitialized() const override;
    void Init(std::function<void()> onComplete) override;
    // Before initialisation has succeeded this is an error, logged, and nothing is stored.
    void ActivateApp() override;

  private:
    EventStore& _store;
    MainThreadDispatcher& _dispatcher;
    Config _config;
    // Shared with completions waiting in the dispatcher, which may run after this is destroyed.
    std::shared_ptr<std::atomic<bool>> _initialized = std::make_shared<std::atomic<bool>>(false);
    DelayedTaskRunner _worker; // last: stops before the rest goes
};

} // namespace kw
