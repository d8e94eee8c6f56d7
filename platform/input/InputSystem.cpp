/*
 * Each backend writes into the same state between its frame start and end, so later backends add
 * to what earlier ones wrote.
 */
#include "platform/input/InputSystem.h"

#include "platform/input/Input.h"

namespace kw {

InputSystem::InputSystem() {
    Input::SetCurrent(&_state);
}

InputSystem::~InputSystem() {
    // If another state has become current since, it stays installed.
    if (&Input::Current() == &_state) Input::SetCurrent(nullptr);
}

IInputBackend& InputSystem::AddBackend(std::unique_ptr<IInputBackend> backend) {
    _backends.push_back(std::move(backend));
    return *_backends.back();
}

void InputSystem::Poll(double time) {
    _state.BeginFrame(time);
    for (auto& b : _backends)
        b->Poll(_state, time);
    _state.EndFrame();
}

} // namespace kw
