/*
 * Runs each started routine as a stack of coroutine frames: the back of the stack is the innermost
 * routine and the one resumed, while those below wait for it to end. Start drives a new entry to
 * its first wait, Step drives again those whose wait is over, and the Stop calls mark entries
 * stopped. Stopping an entry that is being driven leaves its frames alone, and Drive frees them
 * once the resume returns. Compact takes ended entries out of the list when no Drive is under way.
 */
#include "platform/engine/RoutineScheduler.h"

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

#include <algorithm>

namespace kw {

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : _entries) DestroyStack(*e);
}

void RoutineScheduler::DestroyStack(Entry& e) {
    // Innermost first: a child's frame may hold references to locals of the parent that awaits it.
    for (auto it = e.stack.rbegin(); it != e.stack.rend(); ++it) it->destroy();
    e.stack.clear();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    auto h = routine.Release();
    if (!h) return {};
    std::unique_ptr<Entry> e;
    if (!_spare.empty()) {
        e = std::move(_spare.back());
        _spare.pop_back();
        // A spare entry comes back marked stopped; left so, Drive would skip its loop and destroy
        // the new routine unrun.
        e->stopped = e->running = false;
        e->suspendedFrame = 0;
    } else {
        e = std::make_unique<Entry>();
    }
    e->id = _nextId++;
    e->owner = owner;
    e->ownerLife = owner ? owner->LifeToken() : std::weak_ptr<const void>{};
    e->ownerObject = owner ? static_cast<const void*>(owner->gameObject()) : nullptr;
    e->stack.push_back(h);
    // The reference outlives growth of _entries during Drive, since the vector moves the pointers
    // and not the entries.
    Entry& ref = *e;
    _entries.push_back(std::move(e));
    // A routine runs up to its first wait at once, like a plain call.
    Drive(ref);
    return RoutineHandle{ref.id};
}

void RoutineScheduler::Drive(Entry& e) {
    e.running = true;
    // A routine may start another from its body, so Drive nests; the count holds Compact off until
    // the outermost one returns.
    ++_depth;
    while (!e.stack.empty() && !e.stopped) {
        Routine::Handle top = e.stack.back();
        // A suspension that sets no wait leaves None, which Ready takes as due at the next Step.
        top.promise().wait = WaitKind::None;
        top.resume();
        if (top.done()) {
            if (top.promise().error) {
                try {
                    std::rethrow_exception(top.promise().error);
                } catch (const std::exception& ex) {
                    Log::Exception("Routine", ex.what(), e.owner && !e.ownerLife.expired() ? e.owner->Path() : "");
                } catch (...) {
                    Log::Exception("Routine", "unknown exception", "");
                }
                // The whole chain ends with its failing part.
                DestroyStack(e);
                break;
            }
            top.destroy();
            e.stack.pop_back();
            continue; // the parent resumes in the same frame
        }
        // With A awaiting B the stack goes from [A] to [A, B] and B runs at once; when B ends it
        // is popped and A goes on. The link is cleared, or A's next wait would push the destroyed
        // B again.
        if (auto child = top.promise().pendingChild) {
            top.promise().pendingChild = {};
            e.stack.push_back(child);
            continue;
        }
        break;
    }
    --_depth;
    e.running = false;
    e.suspendedFrame = Time::frameCount;
    if (e.stopped || e.stack.empty()) {
        DestroyStack(e);
        e.stopped = true;
    }
}

bool RoutineScheduler::Ready(const Entry& e) const {
    const auto& p = e.stack.back().promise();
    switch (p.wait) {
    case WaitKind::None: return true;
    // Suspended in frame 10, it is not ready at frame 10's Step (10 > 10 fails) and resumes in
    // frame 11.
    case WaitKind::NextFrame: return Time::frameCount > e.suspendedFrame;
    case WaitKind::GameSeconds: return Time::time + 1e-6 >= p.resumeAt;
    case WaitKind::RealSeconds: return Time::realtimeSinceStartup + 1e-6 >= p.resumeAt;
    case WaitKind::Until: return !p.until || p.until();
    }
    return true;
}

void RoutineScheduler::Step() {
    size_t n = _entries.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *_entries[i];
        if (e.stopped || e.stack.empty()) continue;
        // The life token is tested before the owner pointer is used, as that may dangle. An
        // inactive owner ends the routine for good rather than pausing it.
        if (e.owner && (e.ownerLife.expired() || !e.owner->gameObject()->activeInHierarchy())) {
            e.stopped = true;
            DestroyStack(e);
            continue;
        }
        if (Ready(e)) Drive(e);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    if (_depth > 0) return;
    // In order, so the routines left are stepped in the order they were started.
    size_t kept = 0;
    for (size_t i = 0; i < _entries.size(); ++i) {
        std::unique_ptr<Entry>& e = _entries[i];
        if (e->stopped && !e->running) {
            if (_spare.capacity() == 0) _spare.reserve(SPARE_ENTRIES);
            if (_spare.size() < SPARE_ENTRIES) {
                e->ownerLife.reset(); // an owner gone must not be held on to while the entry waits
                _spare.push_back(std::move(e));
            }
            // With the spare list full, the entry stays in its slot and is freed when a later one
            // is moved over it or by the resize.
            continue;
        }
        if (kept != i) _entries[kept] = std::move(e);
        ++kept;
    }
    _entries.resize(kept);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (auto& e : _entries)
        if (e->id == handle.id && !e->stopped) {
            e->stopped = true;
            // A routine that stops itself is torn down when it next suspends.
            if (!e->running) DestroyStack(*e);
        }
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (auto& e : _entries)
        if (e->owner == owner && !e->stopped) {
            e->stopped = true;
            if (!e->running) DestroyStack(*e);
        }
}

void RoutineScheduler::StopAllOfObject(const void* gameObject) {
    for (auto& e : _entries)
        if (e->ownerObject == gameObject && !e->stopped) {
            e->stopped = true;
            if (!e->running) DestroyStack(*e);
        }
}

// Ids are not reused, so the handle of a routine already compacted away matches nothing and gives
// false.
bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    for (auto& e : _entries)
        if (e->id == handle.id) return !e->stopped && !e->stack.empty();
    return false;
}

size_t RoutineScheduler::Count() const {
    size_t n = 0;
    for (auto& e : _entries)
        if (!e->stopped && !e->stack.empty()) ++n;
    return n;
}

} // namespace kw
