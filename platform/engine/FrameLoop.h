#pragma once
// The game loop: one call runs one frame in the engine's fixed order across every loaded scene. Subsystems
// and the runner hook into its phases through per-phase lists of callbacks.
#include <cstdint>
#include <functional>
#include <vector>

namespace kw {

// Where a frame callback runs; see the frame order in the engine's README.
enum class FramePhase {
    Input,      // first, before the fixed steps (dt: the frame's game time)
    FixedStep,  // in each fixed step, after FixedUpdate: the physics step and its events (dt: the fixed step)
    Tweens,     // after the routines, before LateUpdate (dt: the frame's game time)
    Render,     // after LateUpdate
    EndOfFrame, // after deferred destroys and scene switches: outside services' main-thread work
};
constexpr int FRAME_PHASE_COUNT = 5;

using FrameCallback = std::function<void(float dt)>;

// Identifies one added callback; removing a removed one is harmless.
struct FrameCallbackId {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class FrameLoop {
  public:
    // Callbacks of a phase run in the order they were added. One added while its phase runs waits for the
    // phase's next run; one removed while its phase runs does not run again.
    FrameCallbackId Add(FramePhase phase, FrameCallback fn);
    void Remove(FrameCallbackId id);
    size_t CallbackCount(FramePhase phase) const;

    // Maximum game time one frame may advance, so a stall does not run hundreds of fixed steps.
    float maximumDeltaTime = 1.0f / 3.0f;

    // Runs one frame that lasted dt real seconds.
    void RunFrame(float dt);

    void NotifyPause(bool paused);
    void NotifyFocus(bool focused);
    void NotifyQuit();

    double fixedAccumulator() const { return _accumulator; }
    int fixedStepsLastFrame() const { return _fixedSteps; }

    // Drops every callback and the fixed-step remainder.
    void Reset();

  private:
    struct Entry {
        uint64_t id;
        FrameCallback fn;
    };
    struct PhaseList {
        std::vector<Entry> entries;
        std::vector<Entry> added; // while the phase runs, so a running callback never moves
        bool running = false;
        bool holes = false;
    };
    void RunPhase(FramePhase phase, float dt);

    PhaseList _phases[FRAME_PHASE_COUNT];
    uint64_t _nextId = 1;
    double _accumulator = 0;
    int _fixedSteps = 0;
};

} // namespace kw
