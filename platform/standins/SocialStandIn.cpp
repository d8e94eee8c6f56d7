/*
 * Imitates a social SDK whose start-up answers late. Init waits on the worker, then posts to the
 * dispatcher, where the shared flag is set and the callback runs; ActivateApp records an event
 * only once that flag is set.
 */
#include "platform/standins/SocialStandIn.h"

#include "platform/engine/Log.h"

#include <stdexcept>

namespace kw {

namespace {
constexpr const char* TAG = "SocialStandIn";
}

SocialStandIn::SocialStandIn(EventStore& store, MainThreadDispatcher& dispatcher)
    : SocialStandIn(store, dispatcher, Config{}) {}

SocialStandIn::SocialStandIn(EventStore& store, MainThreadDispatcher& dispatcher, Config config)
    : _store(store), _dispatcher(dispatcher), _config(config), _worker(TAG) {}

bool SocialStandIn::IsInitialized() const {
    return _initialized->load();
}

void SocialStandIn::Init(std::function<void()> onComplete) {
    // Thrown in the caller before anything is queued, so onComplete never runs for this outcome.
    if (_config.outcome == InitOutcome::Throw)
        throw std::runtime_error("social SDK initialisation threw (the stand-in is set up to throw)");
    const bool succeed = _config.outcome == InitOutcome::Succeed;
    // Mutable, so that the callback can be moved on into the posted task.
    _worker.RunAfter(_config.latencySeconds, [this, succeed, initialized = _initialized,
                                              onComplete = std::move(onComplete)]() mutable {
        // The posted task captures the flag but not this, as it may run after the object is gone.
        // The flag is set before onComplete, so the callback already sees IsInitialized() as true.
        _dispatcher.Post([succeed, initialized, onComplete = std::move(onComplete)] {
            if (succeed)
                initialized->store(true);
            else if (!initialized->load())
                Log::Warning(TAG, "initialisation failed (the stand-in is set up to fail)");
            if (onComplete) onComplete();
        });
    });
}

void SocialStandIn::ActivateApp() {
    if (!IsInitialized()) {
        Log::Error(TAG, "ActivateApp called before initialisation succeeded; the activation is not recorded");
        return;
    }
    _store.Record(SERVICE, ACTIVATE_APP_EVENT);
}

} // namespace kw
