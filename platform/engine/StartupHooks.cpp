#include "platform/engine/StartupHooks.h"

#include <vector>

namespace kw {

namespace {
std::vector<std::function<void()>>& Hooks(StartupPhase p) {
    static std::vector<std::function<void()>> before, after;
    return p == StartupPhase::BeforeSceneLoad ? before : after;
}
} // namespace

void StartupHooks::Register(StartupPhase phase, std::function<void()> fn) { Hooks(phase).push_back(std::move(fn)); }

void StartupHooks::Run(StartupPhase phase) {
    auto hooks = std::move(Hooks(phase));
    Hooks(phase).clear();
    for (auto& h : hooks) h();
}

void StartupHooks::Clear() {
    Hooks(StartupPhase::BeforeSceneLoad).clear();
    Hooks(StartupPhase::AfterSceneLoad).clear();
}

} // namespace kw
