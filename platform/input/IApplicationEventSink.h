#pragma once
// Receives the window and application events that are not game input (quit, pause, focus, resize).
namespace kw {

class IApplicationEventSink {
  public:
    virtual ~IApplicationEventSink() = default;
    virtual void OnQuitRequested() {}
    // true when the app is minimised or sent to the background, false when it comes back.
    virtual void OnPause(bool paused) {}
    virtual void OnFocus(bool focused) {}
    // New drawable size in pixels.
    virtual void OnResize(int width, int height) {}
};

} // namespace kw
