#pragma once
// The bootstrap's fields, kept in the SDK's runtime (SdkRuntime) rather than in statics of their own. Only
// the bootstrap and the tests' view include it.
#include "platform/engine/Log.h"
#include "platform/services/Notification.h"
#include "sdk/core/TavlinSettings.h"

#include <atomic>
#include <memory>

namespace Quillfen {

struct TavlinState {
    // Set once during start-up; the gate reads the plain pointer, the owner keeps it alive.
    std::shared_ptr<TavlinSettings> _settingsOwner;
    std::atomic<TavlinSettings*> _settings{nullptr};
    std::shared_ptr<kw::ILogger> _engineLogger;
    // The global logger the gate replaced, put back by Reset.
    std::shared_ptr<kw::ILogger> _replacedLogger;
    // The bootstrap's handlers on the mediation SDK's notifications; assigning a new one ends the old, so
    // each is attached once however often its step runs.
    kw::Subscription _onSdkInitialized;
    kw::Subscription _revenue[3];

    // Back to the state of first use (no settings, logger not installed); puts the engine's logger back.
    void Reset();
};

} // namespace Quillfen
