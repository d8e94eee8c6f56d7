#include "platform/engine/Routine.h"

#include "platform/engine/Time.h"

#include <mutex>
#include <new>

namespace kw {

namespace {

// Freed frames by size class, 64 bytes apart up to 2 KB, a few dozen of each kept for the next routine.
struct FrameStore {
    static constexpr std::size_t STEP = 64, CLASSES = 32, KEEP = 64;
    struct Free {
        Free* next;
    };
    std::mutex mutex; // frames may be made and freed on any thread, though routines run on the main one
    Free* lists[CLASSES] = {};
    std::size_t kept[CLASSES] = {};

    // At least one step, so a kept block always has room for its link.
    static std::size_t ClassOf(std::size_t size) { return size == 0 ? 1 : (size + STEP - 1) / STEP; }
};

// Never deleted: a frame may be freed while the process ends, after any static store would have gone.
FrameStore& Frames() {
    static FrameStore* store = new FrameStore;
    return *store;
}

} // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t c = FrameStore::ClassOf(size);
    if (c >= FrameStore::CLASSES) return ::operator new(size);
    FrameStore& store = Frames();
    {
        std::lock_guard lock(store.mutex);
        if (FrameStore::Free* f = store.lists[c]) {
            store.lists[c] = f->next;
            --store.kept[c];
            return f;
        }
    }
    return ::operator new(c* FrameStore::STEP);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t c = FrameStore::ClassOf(size);
    if (c < FrameStore::CLASSES) {
        FrameStore& store = Frames();
        std::lock_guard lock(store.mutex);
        if (store.kept[c] < FrameStore::KEEP) {
            auto* f = static_cast<FrameStore::Free*>(frame);
            f->next = store.lists[c];
            store.lists[c] = f;
            ++store.kept[c];
            return;
        }
    }
    ::operator delete(frame);
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::GameSeconds;
    h.promise().resumeAt = Time::time + seconds;
}

void WaitRealtime::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::RealSeconds;
    h.promise().resumeAt = Time::realtimeSinceStartup + seconds;
}

} // namespace kw
