#pragma once
// Functions that run before the first scene loads and after it has loaded (SDK start-up lives here).
//
// A hook is registered once for the life of the program (usually from a static initialiser) and runs once
// per start of the engine: Run calls each hook of its phase that has not run since the last Engine::Reset,
// so a second run in the same process (the next test, a replay) starts the SDK again.
#include <functional>

namespace kw {

enum class StartupPhase { BeforeSceneLoad, AfterSceneLoad };

class StartupHooks {
  public:
    static void Register(StartupPhase phase, std::function<void()> fn);
    // Runs, in registration order, the hooks of a phase that have not run since the last Rearm; one
    // registered while its phase runs waits for the next Run.
    static void Run(StartupPhase phase);
    // Every hook runs again at the next Run of its phase; Engine::Reset calls it.
    static void Rearm();
};

} // namespace kw
