#pragma once
// Counts the heap allocations of the thread that asks, through the executable's own operator new, so the run
// report can say how many a frame makes. Worker threads (analytics, sound) count for themselves.
#include <cstdint>

namespace kw {

class AllocationCounter {
  public:
    // Allocations made by the calling thread since it started.
    static uint64_t ThisThread();
};

} // namespace kw
