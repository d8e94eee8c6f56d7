#include "app/kernelworks/AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <sys/syscall.h>
#include <unistd.h>

// Sanitizers bring a malloc of their own; under them nothing is counted.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KW_COUNTS_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KW_COUNTS_MALLOC 0
#endif
#endif
#ifndef KW_COUNTS_MALLOC
#define KW_COUNTS_MALLOC 1
#endif

namespace {

struct Slot {
    std::atomic<uint64_t> count{0};
    std::atomic<int> tid{0};
};
Slot g_slots[kw::AllocationCounter::MAX_THREADS];
std::atomic<int> g_slotsClaimed{0};
std::atomic<uint64_t> g_process{0};

// Initial-exec TLS lives in the thread's static block: reading it never allocates, even in a fresh thread.
#define KW_TLS thread_local __attribute__((tls_model("initial-exec")))
KW_TLS uint64_t t_allocations = 0;
KW_TLS Slot* t_slot = nullptr;
KW_TLS int t_traceFd = -1;
KW_TLS bool t_tracing = false; // a stack being written: backtrace and dladdr may allocate on their own

#if KW_COUNTS_MALLOC
void WriteAll(int fd, const char* text, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, text, n);
        if (w <= 0) return;
        text += w;
        n -= std::size_t(w);
    }
}

__attribute__((noinline)) void TraceStack() {
    t_tracing = true;
    void* frames[48];
    const int count = backtrace(frames, 48);
    char line[600];
    // Frame 0 is this function and 1 the allocation function; its caller is what matters.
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

__attribute__((always_inline)) inline void Count() {
    if (t_tracing) return;
    ++t_allocations;
    g_process.fetch_add(1, std::memory_order_relaxed);
    Slot* slot = t_slot;
    if (!slot) {
        const int claimed = g_slotsClaimed.fetch_add(1, std::memory_order_relaxed);
        const int last = kw::AllocationCounter::MAX_THREADS - 1;
        slot = &g_slots[std::min(claimed, last)];
        if (claimed < last) slot->tid.store(int(::syscall(SYS_gettid)), std::memory_order_relaxed);
        t_slot = slot;
    }
    slot->count.fetch_add(1, std::memory_order_relaxed);
    if (t_traceFd >= 0) TraceStack();
}

// The next definitions (a preloaded counter's, else the C library's), found on first use. dlsym may
// allocate while it looks them up; those few blocks come from a small arena and are never freed.
struct Next {
    void* (*malloc)(size_t) = nullptr;
    void (*free)(void*) = nullptr;
    void* (*calloc)(size_t, size_t) = nullptr;
    void* (*realloc)(void*, size_t) = nullptr;
    void* (*memalign)(size_t, size_t) = nullptr;
    int (*posix_memalign)(void**, size_t, size_t) = nullptr;
    void* (*aligned_alloc)(size_t, size_t) = nullptr;
    void* (*valloc)(size_t) = nullptr;
    void* (*pvalloc)(size_t) = nullptr;
};
Next g_next;
std::atomic<int> g_resolveState{0}; // 0 not yet, 1 looking up, 2 done

alignas(64) unsigned char g_arena[1 << 16];
std::atomic<size_t> g_arenaUsed{0};

bool InArena(const void* p) {
    return p >= static_cast<const void*>(g_arena) && p < static_cast<const void*>(g_arena + sizeof g_arena);
}
// Blocks of the arena carry their size just before them, for realloc.
void* ArenaAllocate(size_t size, size_t align = 16) {
    align = std::max<size_t>(align, 16);
    size_t at = g_arenaUsed.load();
    size_t start;
    do {
        start = (at + sizeof(size_t) + align - 1) / align * align;
        if (start + size > sizeof g_arena) return nullptr;
    } while (!g_arenaUsed.compare_exchange_weak(at, start + size));
    std::memcpy(g_arena + start - sizeof(size_t), &size, sizeof size);
    return g_arena + start;
}
size_t ArenaSize(const void* p) {
    size_t size;
    std::memcpy(&size, static_cast<const unsigned char*>(p) - sizeof(size_t), sizeof size);
    return size;
}

template <class F> void Find(F& fn, const char* name) {
    fn = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// True once the next definitions are known; false while they are being looked up.
bool Resolved() {
    if (g_resolveState.load(std::memory_order_acquire) == 2) return true;
    int expected = 0;
    if (!g_resolveState.compare_exchange_strong(expected, 1)) {
        // Another call is looking them up: this thread (or dlsym itself) waits on the arena.
        return g_resolveState.load(std::memory_order_acquire) == 2;
    }
    Find(g_next.malloc, "malloc");
    Find(g_next.free, "free");
    Find(g_next.calloc, "calloc");
    Find(g_next.realloc, "realloc");
    Find(g_next.memalign, "memalign");
    Find(g_next.posix_memalign, "posix_memalign");
    Find(g_next.aligned_alloc, "aligned_alloc");
    Find(g_next.valloc, "valloc");
    Find(g_next.pvalloc, "pvalloc");
    if (!g_next.malloc || !g_next.free || !g_next.calloc || !g_next.realloc || !g_next.memalign) {
        static const char message[] = "kernelworks: the C library's malloc was not found\n";
        WriteAll(2, message, sizeof message - 1);
        std::abort();
    }
    g_resolveState.store(2, std::memory_order_release);
    return true;
}

bool ValidAlignment(size_t align) {
    return align >= sizeof(void*) && (align & (align - 1)) == 0;
}
#endif

} // namespace

namespace kw {
uint64_t AllocationCounter::ThisThread() {
    return t_allocations;
}
uint64_t AllocationCounter::Process() {
    return g_process.load(std::memory_order_relaxed);
}
bool AllocationCounter::Active() {
    return KW_COUNTS_MALLOC != 0;
}
int AllocationCounter::ThreadCount() {
    return std::min(g_slotsClaimed.load(std::memory_order_relaxed), MAX_THREADS);
}
int AllocationCounter::ThreadId(int slot) {
    return slot >= 0 && slot < MAX_THREADS ? g_slots[slot].tid.load(std::memory_order_relaxed) : 0;
}
uint64_t AllocationCounter::ThreadAllocations(int slot) {
    return slot >= 0 && slot < MAX_THREADS ? g_slots[slot].count.load(std::memory_order_relaxed) : 0;
}

int AllocationCounter::ThisThreadSlot() {
    return t_slot ? int(t_slot - g_slots) : -1;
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

#if KW_COUNTS_MALLOC
// The malloc family of the whole process. Each counts one allocation and hands the call on.
extern "C" {

void* malloc(size_t size) noexcept {
    if (!Resolved()) return ArenaAllocate(size);
    Count();
    return g_next.malloc(size);
}

void free(void* p) noexcept {
    if (!p || InArena(p)) return;
    if (!Resolved()) return; // a block from before the lookup: the arena's, or nothing to free yet
    g_next.free(p);
}

void* calloc(size_t count, size_t size) noexcept {
    if (!Resolved()) {
        if (size && count > SIZE_MAX / size) return nullptr;
        return ArenaAllocate(count * size); // the arena starts zeroed and is never reused
    }
    Count();
    return g_next.calloc(count, size);
}

void* realloc(void* p, size_t size) noexcept {
    if (!Resolved()) {
        void* q = ArenaAllocate(size);
        if (q && p && InArena(p)) std::memcpy(q, p, std::min(size, ArenaSize(p)));
        return q;
    }
    Count();
    if (p && InArena(p)) {
        void* q = g_next.malloc(size);
        if (q) std::memcpy(q, p, std::min(size, ArenaSize(p)));
        return q;
    }
    return g_next.realloc(p, size);
}

void* reallocarray(void* p, size_t count, size_t size) noexcept {
    if (size && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(p, count * size);
}

void* memalign(size_t align, size_t size) noexcept {
    if (!Resolved()) return ArenaAllocate(size, align);
    Count();
    return g_next.memalign(align, size);
}

int posix_memalign(void** out, size_t align, size_t size) noexcept {
    if (!ValidAlignment(align)) return EINVAL;
    if (!Resolved()) {
        *out = ArenaAllocate(size, align);
        return *out ? 0 : ENOMEM;
    }
    Count();
    if (g_next.posix_memalign) return g_next.posix_memalign(out, align, size);
    *out = g_next.memalign(align, size);
    return *out ? 0 : ENOMEM;
}

void* aligned_alloc(size_t align, size_t size) noexcept {
    if (!Resolved()) return ArenaAllocate(size, align);
    Count();
    return g_next.aligned_alloc ? g_next.aligned_alloc(align, size) : g_next.memalign(align, size);
}

void* valloc(size_t size) noexcept {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    if (!Resolved()) return ArenaAllocate(size, page);
    Count();
    return g_next.valloc ? g_next.valloc(size) : g_next.memalign(page, size);
}

void* pvalloc(size_t size) noexcept {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t rounded = (size + page - 1) / page * page;
    if (!Resolved()) return ArenaAllocate(rounded, page);
    Count();
    return g_next.pvalloc ? g_next.pvalloc(size) : g_next.memalign(page, rounded);
}

} // extern "C"
#endif
