#pragma once
// Functions that run before the first scene loads and after it has loaded (SDK start-up lives here).
#include <functional>

namespace kw {

enum class StartupPhase { BeforeSceneLoad, AfterSceneLoad };

class StartupHooks {
public:
    static void Register(StartupPhase phase, std::function<void()> fn);
    // Runs the hooks of a phase once, in registration order.
    static void Run(StartupPhase phase);
    static void Clear();
};

} // namespace kw
