#include "platform/standins/SdlRumbleHaptics.h"

#include "platform/engine/Log.h"

#include <SDL.h>

namespace kw {

namespace {
constexpr const char* TAG = "SdlRumbleHaptics";

// Strength of the two motors and how long they run, picked to feel like a phone's light, medium and
// heavy taps: short and weak, then longer and stronger.
constexpr std::uint16_t LIGHT_LOW = 0x2000, LIGHT_HIGH = 0x5000;
constexpr std::uint32_t LIGHT_MS = 20;
constexpr std::uint16_t MEDIUM_LOW = 0x6000, MEDIUM_HIGH = 0x9000;
constexpr std::uint32_t MEDIUM_MS = 35;
constexpr std::uint16_t HEAVY_LOW = 0xC000, HEAVY_HIGH = 0xFFFF;
constexpr std::uint32_t HEAVY_MS = 60;
} // namespace

SdlRumbleHaptics::SdlRumbleHaptics() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning(TAG, std::string("no game controller support, impacts do nothing: ") + SDL_GetError());
        return;
    }
    _subsystemReady = true;
    FindController();
}

SdlRumbleHaptics::~SdlRumbleHaptics() {
    if (_controller) SDL_GameControllerClose(_controller);
    if (_subsystemReady) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlRumbleHaptics::LightImpact() {
    Rumble(LIGHT_LOW, LIGHT_HIGH, LIGHT_MS);
}
void SdlRumbleHaptics::MediumImpact() {
    Rumble(MEDIUM_LOW, MEDIUM_HIGH, MEDIUM_MS);
}
void SdlRumbleHaptics::HeavyImpact() {
    Rumble(HEAVY_LOW, HEAVY_HIGH, HEAVY_MS);
}

bool SdlRumbleHaptics::HasController() {
    if (_controller && !SDL_GameControllerGetAttached(_controller)) {
        SDL_GameControllerClose(_controller);
        _controller = nullptr;
    }
    return _controller || FindController();
}

bool SdlRumbleHaptics::FindController() {
    if (!_subsystemReady) return false;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        _controller = SDL_GameControllerOpen(i);
        if (_controller) {
            const char* name = SDL_GameControllerName(_controller);
            Log::Message(TAG, std::string("rumbling on ") + (name ? name : "an unnamed controller"));
            return true;
        }
    }
    return false;
}

void SdlRumbleHaptics::Rumble(std::uint16_t lowFrequency, std::uint16_t highFrequency,
                              std::uint32_t milliseconds) {
    if (!HasController()) return;
    // A controller without motors answers -1; that is not worth a line per tap.
    SDL_GameControllerRumble(_controller, lowFrequency, highFrequency, milliseconds);
}

} // namespace kw
