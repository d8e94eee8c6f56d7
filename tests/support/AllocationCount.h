#pragma once
// Replaces the global operator new of a test binary to count the allocations of each thread. Include it
// from exactly one source file of the binary: the replacements are definitions, and a binary has one set.
#include <cstdlib>
#include <new>

namespace kw::test {
inline thread_local unsigned long long t_allocations = 0;
// Allocations made so far by the calling thread.
inline unsigned long long AllocationsOnThisThread() {
    return t_allocations;
}
} // namespace kw::test

// Out of line, like the library's own: inlined next to a new-expression or a delete, malloc and free read as
// a mismatch to the compiler's checks.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++kw::test::t_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
