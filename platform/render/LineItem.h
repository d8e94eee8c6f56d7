#pragma once
// A world-space polyline drawn as a camera-facing ribbon.
#include "platform/engine/Color.h"
#include "platform/engine/Vector3.h"

#include <vector>

namespace kw {

struct LineItem {
    std::vector<Vector3> points; // at least two
    Color color = Color::White();
    float width = 0.02f; // world units
};

} // namespace kw
