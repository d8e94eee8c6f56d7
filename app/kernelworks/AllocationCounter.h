#pragma once
// Counts the heap allocations of the thread that asks, through the executable's own operator new, so the run
// report can say how many a frame makes. Worker threads (analytics, sound) count for themselves.
//
// For finding where they come from, the calling thread can also write the call stack of each allocation
// it makes to a file descriptor (off by default). Each stack is one block: a line per frame, "module
// +0xOFFSET", and a blank line; scripts/allocation_stacks.py groups the blocks and names the functions.
#include <cstdint>

namespace kw {

class AllocationCounter {
  public:
    // Allocations made by the calling thread since it started.
    static uint64_t ThisThread();
    // Starts (fd >= 0) or stops (fd < 0) writing the stacks of the calling thread's allocations to fd.
    // Writing a stack allocates nothing, so the counts stay those of the program.
    static void TraceThisThread(int fd);
};

} // namespace kw
