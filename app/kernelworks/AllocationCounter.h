#pragma once
// Counts the heap allocations of the process the way a counter preloaded into it would: the executable
// defines the malloc family itself (malloc, calloc, realloc, reallocarray, posix_memalign, aligned_alloc,
// memalign, valloc, pvalloc) and hands each call on to the next definition, so every library and every
// thread is counted, operator new included (it ends in malloc). Counts are kept per thread and for the
// whole process, so the run report can say how many a frame makes and where.
//
// For finding where they come from, the calling thread can also write the call stack of each allocation
// it makes to a file descriptor (off by default). Each stack is one block: a line per frame, "module
// +0xOFFSET", and a blank line; scripts/allocation_stacks.py groups the blocks and names the functions.
#include <cstddef>
#include <cstdint>

namespace kw {

class AllocationCounter {
  public:
    // Threads beyond this many share the last slot.
    static constexpr int MAX_THREADS = 64;

    // Allocations made by the calling thread since it started.
    static uint64_t ThisThread();
    // Allocations made by every thread of the process so far.
    static uint64_t Process();
    // False when the build left the malloc family to a sanitizer: then only Process() and ThisThread() of
    // nothing are known, all zero.
    static bool Active();

    // Threads that allocated so far, in the order of their first allocation; the main thread is usually 0.
    static int ThreadCount();
    // The kernel's id of that thread (0 for the shared overflow slot) and its allocations so far.
    static int ThreadId(int slot);
    static uint64_t ThreadAllocations(int slot);
    // The calling thread's slot, or -1 before its first allocation.
    static int ThisThreadSlot();

    // Starts (fd >= 0) or stops (fd < 0) writing the stacks of the calling thread's allocations to fd.
    // Writing a stack allocates nothing, so the counts stay those of the program.
    static void TraceThisThread(int fd);
};

} // namespace kw
