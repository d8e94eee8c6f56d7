#pragma once
// The game's window: an SDL window with its GL renderer, wired to the SDL input backend.
#include "platform/render/IRenderer.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace kw {

class IApplicationEventSink;
class InputSystem;
class SdlInputBackend;

// What drawing into the window may cost; the desktop takes the defaults, a page chooses its own.
struct RenderPath {
    int msaaSamples = 4; // falls back to none when the display cannot do it
    bool highDpi = true; // false draws one pixel per window point
    bool baking = true;  // false keeps every batch an instanced draw, sending only the instances each frame
};

class AppWindow {
  public:
    // Null and a reason when no window can be opened (no display, no GL 3.3). allowOffscreen accepts SDL's
    // off-screen driver, which is enough for a screenshot.
    static std::unique_ptr<AppWindow> Open(const std::string& title, int width, int height, bool hidden,
                                           bool allowOffscreen, IApplicationEventSink* sink,
                                           InputSystem& input, std::string& error,
                                           const RenderPath& path = {});
    ~AppWindow();
    IRenderer& Renderer();
    void DrawableSize(int& width, int& height) const;
    void Present();
    // For the developer inspector, which draws into this window and sees its events first.
    SDL_Window* Handle() const;
    SdlInputBackend& Input() const;

    // Use Open; the tag only lets make_unique reach the constructor.
    struct OpenTag {};
    explicit AppWindow(OpenTag);

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace kw
