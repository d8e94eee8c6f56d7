#include "platform/engine/StartupHooks.h"

#include <vector>

namespace kw {

namespace {
struct Phase {
    std::vector<std::function<void()>> hooks;
    size_t ran = 0; // hooks before this index have run since the last Rearm
};
Phase& Of(StartupPhase p) {
    static Phase before, after;
    return p == StartupPhase::BeforeSceneLoad ? before : after;
}
} // namespace

void StartupHooks::Register(StartupPhase phase, std::function<void()> fn) {
    Of(phase).hooks.push_back(std::move(fn));
}

void StartupHooks::Run(StartupPhase phase) {
    Phase& p = Of(phase);
    // Indexed and counted first: a hook may register another, which moves the vector.
    const size_t end = p.hooks.size();
    while (p.ran < end) {
        const size_t i = p.ran++;
        std::function<void()> hook = p.hooks[i];
        hook();
    }
}

void StartupHooks::Rearm() {
    Of(StartupPhase::BeforeSceneLoad).ran = 0;
    Of(StartupPhase::AfterSceneLoad).ran = 0;
}

} // namespace kw
