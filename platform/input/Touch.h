#pragma once
// One finger (or the mouse standing in for one) as the game sees it on the current frame.
#include "platform/engine/Vector2.h"

namespace kw {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

const char* TouchPhaseName(TouchPhase phase);

struct Touch {
    int fingerId = 0;
    Vector2 position;      // pixels, origin bottom-left, y up
    Vector2 deltaPosition; // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
    float deltaTime = 0; // seconds since the touch last changed
    int tapCount = 1;    // 2 for the second tap of a quick double tap, and so on
};

} // namespace kw
