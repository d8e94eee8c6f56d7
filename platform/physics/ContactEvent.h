#pragma once
// One touching pair's change this step: it started touching, still touches, or stopped.
#include "platform/physics/BodyId.h"

#include <cstdint>

namespace kw {

struct ContactEvent {
    enum class Kind : uint8_t { Enter, Stay, Exit };

    Kind kind = Kind::Enter;
    // a has the lower slot index of the two; the order is stable for the life of the pair.
    BodyId a, b;
    uint64_t userA = 0, userB = 0;
    // Either body is a trigger: the pair overlaps, nothing was pushed.
    bool trigger = false;
};

} // namespace kw
