#pragma once
// Impact feedback on a desktop: a short rumble on the first game controller, nothing without one.
#include "platform/services/IHaptics.h"

#include <cstdint>

struct _SDL_GameController;

namespace kw {

// Initialises SDL's game controller subsystem itself (it needs no display) and releases it again, so it
// works with or without the rest of SDL. A controller plugged in later is picked up on the next impact,
// as long as something pumps SDL events.
class SdlRumbleHaptics : public IHaptics {
  public:
    SdlRumbleHaptics();
    ~SdlRumbleHaptics() override;
    SdlRumbleHaptics(const SdlRumbleHaptics&) = delete;
    SdlRumbleHaptics& operator=(const SdlRumbleHaptics&) = delete;

    void LightImpact() override;
    void MediumImpact() override;
    void HeavyImpact() override;

    bool HasController();

  private:
    void Rumble(std::uint16_t lowFrequency, std::uint16_t highFrequency, std::uint32_t milliseconds);
    bool FindController();

    bool _subsystemReady = false;
    _SDL_GameController* _controller = nullptr;
};

} // namespace kw
