#pragma once
// The game loop: one call runs one frame in the engine's fixed order across every loaded scene.
#include <functional>

namespace kw {

class FrameLoop {
public:
    // Subsystems plug in here; each is optional.
    std::function<void(double realtime)> pollInput;
    std::function<void(float dt)> physicsStep; // steps the world and delivers its contact events
    std::function<void(float dt)> stepTweens;
    std::function<void()> render;
    std::function<void()> endOfFrame; // main-thread notifications of outside services, and the like

    // Maximum game time one frame may advance, so a stall does not run hundreds of fixed steps.
    float maximumDeltaTime = 1.0f / 3.0f;

    // Runs one frame that lasted dt real seconds.
    void RunFrame(float dt);

    void NotifyPause(bool paused);
    void NotifyFocus(bool focused);
    void NotifyQuit();

    double fixedAccumulator() const { return _accumulator; }
    int fixedStepsLastFrame() const { return _fixedSteps; }

private:
    double _accumulator = 0;
    int _fixedSteps = 0;
};

} // namespace kw
