#pragma once
// The outside SDKs the ad kinds talk to, taken from the registry once when the facade first needs them and
// handed to each kind when it is made. A missing SDK is a null service that says so once and answers
// neutrally (nothing loads, nothing is ready), so no kind needs a branch of its own for it.
#include "platform/services/IAdMediationService.h"
#include "platform/services/IAudioAdService.h"
#include "platform/services/IInGameAdService.h"

#include <memory>

namespace Quillfen {

struct AdServices {
    std::shared_ptr<kw::IAdMediationService> mediation;
    std::shared_ptr<kw::IAudioAdService> audio;
    std::shared_ptr<kw::IInGameAdService> inGame;
    // The audio SDK is a null service: its initialisation notification never comes.
    bool audioMissing = false;

    // What the registry holds now, with null services in the empty slots.
    static AdServices FromRegistry();
};

} // namespace Quillfen
