#pragma once
// A press or release of one pointer during a frame, in the order it happened, for UI hit testing.
#include "platform/engine/Vector2.h"

namespace kw {

enum class PointerEventType { Down, Up, Canceled };

struct PointerEvent {
    PointerEventType type = PointerEventType::Down;
    int pointerId = 0; // the fingerId of the touch
    Vector2 position;  // pixels, origin bottom-left
};

} // namespace kw
