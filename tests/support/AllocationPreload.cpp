// A counter of heap allocations to preload into a process (LD_PRELOAD), independent of the one the game
// carries, so the two can be held against each other. Every call of the malloc family counts once, on its
// thread and for the process, and goes on to the next definition (the C library's). The counts are read
// through the two C functions at the end; a process without this library has neither symbol. With
// KW_PRELOAD_COUNT_FILE set, the process's total is also written to that file when the process exits
// (scripts/preloaded_allocations.sh reads it).
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<uint64_t> g_process{0};
thread_local __attribute__((tls_model("initial-exec"))) uint64_t t_thread = 0;

void Counted() {
    g_process.fetch_add(1, std::memory_order_relaxed);
    ++t_thread;
}

using Malloc = void* (*)(size_t);
using Calloc = void* (*)(size_t, size_t);
using Realloc = void* (*)(void*, size_t);
using Free = void (*)(void*);
using Memalign = void* (*)(size_t, size_t);
using PosixMemalign = int (*)(void**, size_t, size_t);
using Valloc = void* (*)(size_t);

Malloc g_malloc;
Calloc g_calloc;
Realloc g_realloc;
Free g_free;
Memalign g_memalign, g_alignedAlloc;
PosixMemalign g_posixMemalign;
Valloc g_valloc, g_pvalloc;
std::atomic<bool> g_ready{false}, g_looking{false};

// What dlsym asks for while the lookup runs; never handed back.
alignas(64) unsigned char g_early[16384];
std::atomic<size_t> g_earlyUsed{0};
void* Early(size_t size) {
    const size_t at = g_earlyUsed.fetch_add((size + 63) / 64 * 64);
    return at + size <= sizeof g_early ? g_early + at : nullptr;
}
bool IsEarly(const void* p) {
    return p >= static_cast<const void*>(g_early) && p < static_cast<const void*>(g_early + sizeof g_early);
}

bool Ready() {
    if (g_ready.load(std::memory_order_acquire)) return true;
    if (g_looking.exchange(true)) return false;
    g_malloc = reinterpret_cast<Malloc>(dlsym(RTLD_NEXT, "malloc"));
    g_calloc = reinterpret_cast<Calloc>(dlsym(RTLD_NEXT, "calloc"));
    g_realloc = reinterpret_cast<Realloc>(dlsym(RTLD_NEXT, "realloc"));
    g_free = reinterpret_cast<Free>(dlsym(RTLD_NEXT, "free"));
    g_memalign = reinterpret_cast<Memalign>(dlsym(RTLD_NEXT, "memalign"));
    g_alignedAlloc = reinterpret_cast<Memalign>(dlsym(RTLD_NEXT, "aligned_alloc"));
    g_posixMemalign = reinterpret_cast<PosixMemalign>(dlsym(RTLD_NEXT, "posix_memalign"));
    g_valloc = reinterpret_cast<Valloc>(dlsym(RTLD_NEXT, "valloc"));
    g_pvalloc = reinterpret_cast<Valloc>(dlsym(RTLD_NEXT, "pvalloc"));
    g_ready.store(true, std::memory_order_release);
    return true;
}

// At exit, after everything else the process did.
__attribute__((destructor)) void WriteTotal() {
    const char* file = getenv("KW_PRELOAD_COUNT_FILE");
    if (!file || !*file) return;
    const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    char text[32];
    const int n = snprintf(text, sizeof text, "%llu\n", static_cast<unsigned long long>(g_process.load()));
    if (n > 0 && write(fd, text, size_t(n)) < 0) {
        // Nothing to tell: the reader finds the file empty and says so.
    }
    close(fd);
}

} // namespace

extern "C" {

uint64_t kw_preload_process_allocations() {
    return g_process.load(std::memory_order_relaxed);
}
uint64_t kw_preload_thread_allocations() {
    return t_thread;
}

void* malloc(size_t size) noexcept {
    Counted();
    return Ready() ? g_malloc(size) : Early(size);
}
void* calloc(size_t count, size_t size) noexcept {
    Counted();
    if (!Ready()) return size && count > SIZE_MAX / size ? nullptr : Early(count * size);
    return g_calloc(count, size);
}
void* realloc(void* p, size_t size) noexcept {
    Counted();
    if (!Ready() || IsEarly(p)) {
        void* q = Ready() ? g_malloc(size) : Early(size);
        if (q && p) {
            // An early block's size is not kept: copy what it may hold, up to the end of the early store.
            const size_t room = size_t(g_early + sizeof g_early - static_cast<unsigned char*>(p));
            std::memcpy(q, p, size < room ? size : room);
        }
        return q;
    }
    return g_realloc(p, size);
}
void* reallocarray(void* p, size_t count, size_t size) noexcept {
    if (size && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(p, count * size);
}
void free(void* p) noexcept {
    if (p && !IsEarly(p) && Ready()) g_free(p);
}
void* memalign(size_t align, size_t size) noexcept {
    Counted();
    return Ready() ? g_memalign(align, size) : nullptr;
}
void* aligned_alloc(size_t align, size_t size) noexcept {
    Counted();
    return Ready() ? g_alignedAlloc(align, size) : nullptr;
}
int posix_memalign(void** out, size_t align, size_t size) noexcept {
    Counted();
    return Ready() ? g_posixMemalign(out, align, size) : ENOMEM;
}
void* valloc(size_t size) noexcept {
    Counted();
    return Ready() ? g_valloc(size) : nullptr;
}
void* pvalloc(size_t size) noexcept {
    Counted();
    return Ready() ? g_pvalloc(size) : nullptr;
}

} // extern "C"
