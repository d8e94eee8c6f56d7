#pragma once
// Steps every running routine of a scene once per frame and ends them with their owners.
#include "platform/engine/Routine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kw {

class Component;

// Identifies one started routine; stopping a finished one is harmless.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class RoutineScheduler {
public:
    ~RoutineScheduler();
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    void StopAllOfObject(const void* gameObject);
    // Resumes every routine whose wait is over. A one-frame wait is over on a later frame than the one it
    // began on, so a routine started or suspended during this frame's Update does not pass it here.
    void Step();
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const;

private:
    struct Entry {
        uint64_t id;
        Component* owner;
        std::weak_ptr<const void> ownerLife;
        const void* ownerObject;
        std::vector<Routine::Handle> stack;
        bool stopped = false;
        bool running = false;
        long long suspendedFrame = 0; // Time::frameCount when it last suspended
    };
    bool Ready(const Entry& e) const;
    void Drive(Entry& e);
    static void DestroyStack(Entry& e);
    void Compact();

    std::vector<std::unique_ptr<Entry>> _entries;
    // Entries of ended routines, kept with their stacks' room for the next ones started.
    std::vector<std::unique_ptr<Entry>> _spare;
    static constexpr size_t SPARE_ENTRIES = 64;
    uint64_t _nextId = 1;
    int _depth = 0;
};

} // namespace kw
