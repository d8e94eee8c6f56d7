#pragma once
// What the last frame cost.
#include <cstdint>

namespace kw {

struct RenderStats {
    uint32_t drawCalls = 0;       // the cameras' and the overlay's draws
    uint32_t shadowDrawCalls = 0; // the depth pass from the light, on top of drawCalls
    uint32_t instances = 0;    // mesh instances drawn
    uint32_t triangles = 0;    // every triangle submitted, UI and particles included
    uint32_t skippedItems = 0; // mesh items whose mesh handle was unknown
};

} // namespace kw
