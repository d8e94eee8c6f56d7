#pragma once
// A source of input events; feeds one frame's events into an InputState between BeginFrame and EndFrame.
namespace kw {

class InputState;

class IInputBackend {
  public:
    virtual ~IInputBackend() = default;
    // time is the frame's time in seconds, the same value given to InputState::BeginFrame.
    virtual void Poll(InputState& state, double time) = 0;
};

} // namespace kw
