#include "platform/engine/FrameLoop.h"

#include "platform/engine/Application.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

#include <algorithm>

namespace kw {

void FrameLoop::RunFrame(float realDt) {
    float unscaled = std::min(std::max(realDt, 0.0f), maximumDeltaTime);
    Time::unscaledDeltaTime = unscaled;
    Time::deltaTime = unscaled * Time::timeScale;
    Time::smoothDeltaTime = Time::frameCount == 0 ? Time::deltaTime : Time::smoothDeltaTime * 0.8f + Time::deltaTime * 0.2f;
    Time::time += Time::deltaTime;
    Time::unscaledTime += unscaled;
    Time::realtimeSinceStartup += realDt;
    ++Time::frameCount;

    if (pollInput) pollInput(Time::realtimeSinceStartup);

    _accumulator += Time::deltaTime;
    _fixedSteps = 0;
    const double step = Time::fixedDeltaTime;
    Time::inFixedTimeStep = true;
    while (_accumulator + 1e-7 >= step) {
        for (Scene* s : SceneManager::LoadedScenes()) s->RunStarts();
        for (Scene* s : SceneManager::LoadedScenes()) s->FixedUpdate();
        if (physicsStep) physicsStep(Time::fixedDeltaTime);
        Time::fixedTime += step;
        _accumulator -= step;
        ++_fixedSteps;
    }
    Time::inFixedTimeStep = false;

    for (Scene* s : SceneManager::LoadedScenes()) s->RunStarts();
    for (Scene* s : SceneManager::LoadedScenes()) s->Update();
    SceneManager::Routines().Step();
    if (stepTweens) stepTweens(Time::deltaTime);
    for (Scene* s : SceneManager::LoadedScenes()) s->LateUpdate();
    if (render) render();
    for (Scene* s : SceneManager::LoadedScenes()) s->FlushDestroyed();
    SceneManager::ProcessPendingLoads();
    if (endOfFrame) endOfFrame();
}

void FrameLoop::NotifyPause(bool paused) {
    Application::isPaused = paused;
    for (Scene* s : SceneManager::LoadedScenes()) s->BroadcastPause(paused);
}

void FrameLoop::NotifyFocus(bool focused) {
    Application::isFocused = focused;
    for (Scene* s : SceneManager::LoadedScenes()) s->BroadcastFocus(focused);
}

void FrameLoop::NotifyQuit() {
    for (Scene* s : SceneManager::LoadedScenes()) s->BroadcastQuit();
}

} // namespace kw
