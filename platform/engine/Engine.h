#pragma once
// The process-wide engine (a Service Locator): it owns the frame loop, the scenes and their routines, and
// every subsystem another layer makes on first use (physics, rendering, UI, tweens). Reset puts all of it
// back to a fresh start, so the runner and every test fixture set up the world the same way.
// Main thread only: worker threads reach the game through the main-thread dispatcher, not through here.
// A reference to a subsystem (or a handle into one, such as a tween handle) does not survive a Reset.
#include "platform/engine/FrameLoop.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kw {

class Logger;

class Engine {
  public:
    static Engine& Get();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    FrameLoop& Loop() { return _loop; }
    void RunFrame(float dt) { _loop.RunFrame(dt); }

    // The subsystem of type T, made by make(*this) (returning std::unique_ptr<T>) on first use and owned
    // here until the next Reset. make may add T's frame callbacks to Loop(); Reset drops them with it.
    template <class T, class Make> T& Subsystem(Make&& make) {
        const size_t slot = SlotOf<T>();
        if (slot < _bySlot.size() && _bySlot[slot]) return *static_cast<T*>(_bySlot[slot]);
        std::unique_ptr<T> made = make(*this);
        T* raw = made.get();
        Keep(slot, raw, std::make_unique<Owner<T>>(std::move(made)));
        return *raw;
    }
    size_t SubsystemCount() const { return _owned.size(); }

    // The engine's own logger, the global one unless another is swapped in (Log::SetLogger).
    const std::shared_ptr<Logger>& DefaultLogger() const { return _logger; }

    // Unloads every scene while the subsystems still exist (OnDisable and OnDestroy run as in a quit), then
    // drops the subsystems, newest first, with the frame callbacks, the scene build list and its load hook
    // and the cached templates, re-arms the start-up hooks so the next start runs them again, puts the
    // engine's own logger back in place, enabled and unfiltered (its handler stays: see the README), and
    // sets the clocks back to zero (and the calendar clock back to the system's).
    void Reset();

    // For a layer that keeps process-wide state of its own (the SDK's static facades): the hook runs at the
    // start of every Reset, while the scenes still exist, in the order registered. Registered once for the
    // life of the program, as start-up hooks are.
    void AddResetHook(std::function<void()> hook) { _resetHooks.push_back(std::move(hook)); }

  private:
    Engine();
    struct OwnerBase {
        virtual ~OwnerBase() = default;
    };
    template <class T> struct Owner : OwnerBase {
        explicit Owner(std::unique_ptr<T> p) : owned(std::move(p)) {}
        std::unique_ptr<T> owned;
    };
    static size_t NewSlot();
    template <class T> static size_t SlotOf() {
        static const size_t slot = NewSlot();
        return slot;
    }
    void Keep(size_t slot, void* raw, std::unique_ptr<OwnerBase> owner);
    void DropSubsystems();

    std::shared_ptr<Logger> _logger;
    std::vector<std::function<void()>> _resetHooks;
    FrameLoop _loop;
    std::vector<void*> _bySlot;                     // subsystem by type slot, for a lookup without a search
    std::vector<std::unique_ptr<OwnerBase>> _owned; // in the order they were made
    std::vector<size_t> _slotsInOrder;
};

} // namespace kw
