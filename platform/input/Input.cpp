#include "platform/input/Input.h"

#include "platform/engine/Engine.h"

namespace kw {

namespace {
// The state the game reads, installed by an InputSystem (or a test) and dropped with the engine's reset.
struct InputSlot {
    InputState* current = nullptr;
};
InputSlot& Slot() {
    return Engine::Get().Subsystem<InputSlot>([](Engine&) { return std::make_unique<InputSlot>(); });
}
} // namespace

void Input::SetCurrent(InputState* state) {
    Slot().current = state;
}

InputState& Input::Current() {
    // Never fed, so it always reads as idle.
    static InputState idle;
    InputState* current = Slot().current;
    return current ? *current : idle;
}

} // namespace kw
