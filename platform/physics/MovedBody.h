#pragma once
// A dynamic body that was awake during the last step, with its new pose, for syncing transforms.
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/BodyId.h"

#include <cstdint>

namespace kw {

struct MovedBody {
    BodyId id;
    uint64_t userData = 0;
    Vector3 position;
    Quaternion rotation;
};

} // namespace kw
