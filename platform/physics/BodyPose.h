#pragma once
// World position and rotation of a body.
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

namespace kw {

struct BodyPose {
    Vector3 position;
    Quaternion rotation;
};

} // namespace kw
