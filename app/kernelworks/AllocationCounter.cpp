#include "app/kernelworks/AllocationCounter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <execinfo.h>
#include <new>
#include <unistd.h>

namespace {
thread_local uint64_t t_allocations = 0;
thread_local int t_traceFd = -1;
thread_local bool t_tracing = false; // a stack being written: backtrace and dladdr may allocate on their own

void WriteAll(int fd, const char* text, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, text, n);
        if (w <= 0) return;
        text += w;
        n -= std::size_t(w);
    }
}

void TraceStack() {
    if (t_traceFd < 0) return;
    t_tracing = true;
    void* frames[48];
    const int count = backtrace(frames, 48);
    char line[600];
    // Frame 0 is this function and 1 the allocation function; the caller of operator new is what matters.
    for (int i = 2; i < count; ++i) {
        Dl_info info{};
        const char* module = "?";
        uintptr_t offset = uintptr_t(frames[i]);
        if (dladdr(frames[i], &info) && info.dli_fname) {
            module = info.dli_fname;
            offset -= uintptr_t(info.dli_fbase);
        }
        // A return address points after the call; one byte back lands in the calling line.
        const int n = std::snprintf(line, sizeof line, "%s +0x%lx\n", module, (unsigned long)(offset - 1));
        if (n > 0) WriteAll(t_traceFd, line, std::min<std::size_t>(std::size_t(n), sizeof line - 1));
    }
    WriteAll(t_traceFd, "\n", 1);
    t_tracing = false;
}

void* Allocate(std::size_t size) {
    if (!t_tracing) {
        ++t_allocations;
        TraceStack();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
    if (!t_tracing) {
        ++t_allocations;
        TraceStack();
    }
    const std::size_t a = std::max(std::size_t(align), sizeof(void*));
    // aligned_alloc wants a size that is a multiple of the alignment.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
} // namespace

namespace kw {
uint64_t AllocationCounter::ThisThread() {
    return t_allocations;
}

void AllocationCounter::TraceThisThread(int fd) {
    if (fd >= 0) {
        // The first backtrace loads the unwinder, which allocates; that is not the program's allocation.
        void* frame[1];
        t_tracing = true;
        backtrace(frame, 1);
        t_tracing = false;
    }
    t_traceFd = fd;
}
} // namespace kw

// Replacements of the global allocation functions; every form ends in malloc and free.
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
