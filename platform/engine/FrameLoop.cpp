/*
 * Runs one frame: RunFrame clamps the elapsed time, publishes it through the shared Time values,
 * runs as many fixed steps as the accumulated game time covers, then takes the loaded scenes
 * through starts, updates, late updates and destroys. Between those stages RunPhase calls the
 * callbacks added for that point. Add and Remove leave the size of a running list alone, by using
 * a side list and zeroed ids, and RunPhase settles both after the pass.
 */
#include "platform/engine/FrameLoop.h"

#include "platform/engine/Application.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

#include <algorithm>

namespace kw {

FrameCallbackId FrameLoop::Add(FramePhase phase, FrameCallback fn) {
    // An empty function would throw when called, so it gets the zero id, which Remove ignores.
    if (!fn) return {};
    FrameCallbackId id{_nextId++};
    PhaseList& list = _phases[int(phase)];
    (list.running ? list.added : list.entries).push_back({id.id, std::move(fn)});
    return id;
}

void FrameLoop::Remove(FrameCallbackId id) {
    if (!id) return;
    for (PhaseList& list : _phases) {
        // A callback added and removed within the same pass is still in the side list and can be
        // erased at once. Ids are unique across phases, so the first hit ends the search.
        if (std::erase_if(list.added, [&](const Entry& e) { return e.id == id.id; }) > 0) return;
        for (auto it = list.entries.begin(); it != list.entries.end(); ++it) {
            if (it->id != id.id) continue;
            if (list.running) {
                // Keep the indexes of the running pass; the hole is swept after it.
                it->id = 0;
                list.holes = true;
            } else {
                list.entries.erase(it);
            }
            return;
        }
    }
}

size_t FrameLoop::CallbackCount(FramePhase phase) const {
    size_t n = 0;
    for (const Entry& e : _phases[int(phase)].entries)
        n += e.id != 0;
    return n;
}

void FrameLoop::RunPhase(FramePhase phase, float dt) {
    PhaseList& list = _phases[int(phase)];
    // A callback that runs its own phase again gets nothing: the outer pass still owns the list.
    if (list.entries.empty() || list.running) return;
    list.running = true;
    // A callback may remove itself here: only its id is zeroed, so the function object outlives
    // its own call.
    for (Entry& e : list.entries)
        if (e.id != 0) e.fn(dt);
    list.running = false;
    if (list.holes) {
        std::erase_if(list.entries, [](const Entry& e) { return e.id == 0; });
        list.holes = false;
    }
    if (!list.added.empty()) {
        for (Entry& e : list.added)
            list.entries.push_back(std::move(e));
        list.added.clear();
    }
}

void FrameLoop::RunFrame(float realDt) {
    // A negative duration counts as zero; with the default maximum, a 2 second stall advances the
    // game by a third of a second.
    float unscaled = std::min(std::max(realDt, 0.0f), maximumDeltaTime);
    Time::unscaledDeltaTime = unscaled;
    Time::deltaTime = unscaled * Time::timeScale;
    // The first frame seeds the average. After that, a smooth value of 0.010 and a delta of 0.020
    // give 0.012.
    Time::smoothDeltaTime =
        Time::frameCount == 0 ? Time::deltaTime : Time::smoothDeltaTime * 0.8f + Time::deltaTime * 0.2f;
    Time::time += Time::deltaTime;
    Time::unscaledTime += unscaled;
    // Takes the raw duration, so this clock keeps the full length of a stall.
    Time::realtimeSinceStartup += realDt;
    ++Time::frameCount;
    const float frameDelta = Time::deltaTime;

    RunPhase(FramePhase::Input, frameDelta);

    _accumulator += frameDelta;
    _fixedSteps = 0;
    const double step = Time::fixedDeltaTime;
    // With a step of 0.02, an accumulator of 0.05 runs two steps and carries 0.01 over. The small
    // tolerance keeps rounding from delaying a step that is due.
    while (_accumulator + 1e-7 >= step) {
        // Start belongs to the frame, even when it runs ahead of a fixed step.
        SceneManager::ForEachLoadedScene([](Scene& s) { s.RunStarts(); });
        // FixedUpdate and the physics step with its events read the fixed step as their frame time.
        Time::inFixedTimeStep = true;
        Time::deltaTime = Time::fixedDeltaTime;
        SceneManager::ForEachLoadedScene([](Scene& s) { s.FixedUpdate(); });
        RunPhase(FramePhase::FixedStep, Time::fixedDeltaTime);
        // Update and later stages must see the frame's delta again.
        Time::deltaTime = frameDelta;
        Time::inFixedTimeStep = false;
        Time::fixedTime += step;
        _accumulator -= step;
        ++_fixedSteps;
    }

    // Needed again for frames without a fixed step and for objects that appeared during the steps.
    SceneManager::ForEachLoadedScene([](Scene& s) { s.RunStarts(); });
    SceneManager::ForEachLoadedScene([](Scene& s) { s.Update(); });
    SceneManager::Routines().Step();
    RunPhase(FramePhase::Tweens, frameDelta);
    SceneManager::ForEachLoadedScene([](Scene& s) { s.LateUpdate(); });
    RunPhase(FramePhase::Render, frameDelta);
    SceneManager::ForEachLoadedScene([](Scene& s) { s.FlushDestroyed(); });
    SceneManager::ProcessPendingLoads();
    RunPhase(FramePhase::EndOfFrame, frameDelta);
}

void FrameLoop::NotifyPause(bool paused) {
    // Set before the broadcast, so handlers that read the flag see the new state.
    Application::isPaused = paused;
    SceneManager::ForEachLoadedScene([&](Scene& s) { s.BroadcastPause(paused); });
}

void FrameLoop::NotifyFocus(bool focused) {
    Application::isFocused = focused;
    SceneManager::ForEachLoadedScene([&](Scene& s) { s.BroadcastFocus(focused); });
}

void FrameLoop::NotifyQuit() {
    SceneManager::ForEachLoadedScene([](Scene& s) { s.BroadcastQuit(); });
}

// The id counter keeps going, so an id from before the reset cannot match a later callback.
void FrameLoop::Reset() {
    for (PhaseList& list : _phases) {
        list.entries.clear();
        list.added.clear();
    }
    _accumulator = 0;
    _fixedSteps = 0;
}

} // namespace kw
