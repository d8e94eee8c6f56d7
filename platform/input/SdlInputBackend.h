#pragma once
// Drains SDL's event queue each frame: mouse, fingers and keys become input, window and app events go to the
// sink.
#include "platform/engine/Vector2.h"
#include "platform/input/IInputBackend.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

union SDL_Event;

namespace kw {

class IApplicationEventSink;

class SdlInputBackend : public IInputBackend {
  public:
    // Starts SDL's event subsystem if nothing has yet, and stops it again on destruction.
    explicit SdlInputBackend(IApplicationEventSink* sink = nullptr);
    ~SdlInputBackend() override;
    SdlInputBackend(const SdlInputBackend&) = delete;
    SdlInputBackend& operator=(const SdlInputBackend&) = delete;

    void SetSink(IApplicationEventSink* sink) { _sink = sink; }
    // A fixed screen size in pixels, used instead of the event's window (0, 0 goes back to the window).
    void SetScreenSize(int width, int height);
    // The window whose size is the screen size when events carry none (0 = none).
    void SetWindowId(std::uint32_t windowId) { _windowId = windowId; }

    // Sees every event first; an event it returns true for is not input for the game (a developer overlay
    // under the pointer). Empty lets everything through.
    void SetEventFilter(std::function<bool(const SDL_Event&)> filter) { _filter = std::move(filter); }

    // The only caller of SDL_PollEvent in the program.
    void Poll(InputState& state, double time) override;
    // One event, for a caller that pumps SDL itself.
    void HandleEvent(InputState& state, const SDL_Event& event);

  private:
    struct Metrics {
        float pointW = 0, pointH = 0; // SDL's window coordinates
        float pixelW = 0, pixelH = 0;
    };
    Metrics MetricsFor(std::uint32_t windowId, const InputState& state);
    Vector2 FromWindow(const Metrics& m, float x, float y) const;
    void SetPauseReason(int reason, bool on);

    IApplicationEventSink* _sink;
    bool _ownsEvents = false;
    int _fixedWidth = 0, _fixedHeight = 0;
    std::uint32_t _windowId = 0;
    int _pauseReasons = 0;
    std::map<std::pair<std::int64_t, std::int64_t>, int> _fingers;
    std::function<bool(const SDL_Event&)> _filter; // SDL (touch, finger) -> fingerId
};

} // namespace kw
