#pragma once
// Evaluates the easing curves: maps normalised time 0..1 to progress (0 -> 0, 1 -> 1; Back and Elastic
// overshoot).
#include "platform/engine/tween/Ease.h"

namespace kw {

class Easing {
  public:
    // t outside 0..1 is clamped (NaN counts as 0), so the ends are always exact.
    static float Evaluate(Ease ease, float t);
};

} // namespace kw
