#pragma once
// The last frames' times for the inspector's graphs, kept in fixed buffers so watching costs no allocation.
#include <array>
#include <cstddef>

namespace kw {

class FrameHistory {
  public:
    static constexpr std::size_t CAPACITY = 240; // four seconds at 60 frames a second

    // steps is the number of physics steps the frame ran; physicsMs their total.
    void Push(float frameMs, float physicsMs, int steps);
    std::size_t Count() const { return _count; }
    // Oldest first, as plot lines read a ring: pass Offset() with the buffers.
    const float* FrameMs() const { return _frame.data(); }
    const float* PhysicsMsPerStep() const { return _perStep.data(); }
    int Offset() const { return _count < CAPACITY ? 0 : static_cast<int>(_next); }

    struct Stats {
        float min = 0, mean = 0, max = 0;
    };
    Stats FrameStats() const { return StatsOf(_frame); }
    Stats PhysicsStats() const { return StatsOf(_perStep); }

  private:
    Stats StatsOf(const std::array<float, CAPACITY>& values) const;

    std::array<float, CAPACITY> _frame{}, _perStep{};
    std::size_t _next = 0, _count = 0;
};

} // namespace kw
