#include "platform/input/Input.h"

namespace kw {

namespace {
InputState* g_current = nullptr;
} // namespace

void Input::SetCurrent(InputState* state) {
    g_current = state;
}

InputState& Input::Current() {
    // Never fed, so it always reads as idle.
    static InputState idle;
    return g_current ? *g_current : idle;
}

} // namespace kw
