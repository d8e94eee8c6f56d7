#pragma once
// Owns the frame's InputState and its backends; one Poll per frame runs BeginFrame, every backend, EndFrame.
#include "platform/input/IInputBackend.h"
#include "platform/input/InputState.h"

#include <memory>
#include <vector>

namespace kw {

class InputSystem {
  public:
    // Installs its state as Input's current one for as long as it lives.
    InputSystem();
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // Backends poll in the order they were added; returns the backend for further set-up.
    IInputBackend& AddBackend(std::unique_ptr<IInputBackend> backend);
    void Poll(double time);
    InputState& State() { return _state; }
    const InputState& State() const { return _state; }

  private:
    InputState _state;
    std::vector<std::unique_ptr<IInputBackend>> _backends;
};

} // namespace kw
