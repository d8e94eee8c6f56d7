#pragma once
// How a looping tween or sequence starts its next loop.
#include <cstdint>

namespace kw {

enum class LoopType : std::uint8_t {
    Restart,     // jump back to the start value
    Yoyo,        // play backwards, then forwards again
    Incremental, // continue from the end value, adding the change again (tweens only)
};

} // namespace kw
