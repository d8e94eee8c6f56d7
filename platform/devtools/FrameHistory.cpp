#include "platform/devtools/FrameHistory.h"

#include <algorithm>

namespace kw {

void FrameHistory::Push(float frameMs, float physicsMs, int steps) {
    _frame[_next] = frameMs;
    // A frame without a physics step keeps the last step's figure, so the graph shows step cost, not gaps.
    const std::size_t previous = (_next + CAPACITY - 1) % CAPACITY;
    _perStep[_next] = steps > 0 ? physicsMs / float(steps) : (_count ? _perStep[previous] : 0.0f);
    _next = (_next + 1) % CAPACITY;
    _count = std::min(_count + 1, CAPACITY);
}

FrameHistory::Stats FrameHistory::StatsOf(const std::array<float, CAPACITY>& values) const {
    Stats s;
    if (_count == 0) return s;
    s.min = values[0];
    s.max = values[0];
    float sum = 0;
    for (std::size_t i = 0; i < _count; ++i) {
        s.min = std::min(s.min, values[i]);
        s.max = std::max(s.max, values[i]);
        sum += values[i];
    }
    s.mean = sum / float(_count);
    return s;
}

} // namespace kw
