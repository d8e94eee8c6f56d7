#include "platform/engine/Engine.h"

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/StartupHooks.h"
#include "platform/engine/Time.h"
#include "platform/engine/WallClock.h"

namespace kw {

Engine& Engine::Get() {
    static Engine engine;
    return engine;
}

Engine::Engine() : _logger(std::make_shared<Logger>(Log::DefaultHandler())) {
    Log::AdoptEngineLogger(_logger);
}

Engine::~Engine() {
    DropSubsystems();
}

size_t Engine::NewSlot() {
    static size_t next = 0;
    return next++;
}

void Engine::Keep(size_t slot, void* raw, std::unique_ptr<OwnerBase> owner) {
    if (_bySlot.size() <= slot) _bySlot.resize(slot + 1, nullptr);
    _bySlot[slot] = raw;
    _owned.push_back(std::move(owner));
    _slotsInOrder.push_back(slot);
}

void Engine::DropSubsystems() {
    // Newest first: a subsystem made by another's set-up may still use it while it goes away.
    while (!_owned.empty()) {
        std::unique_ptr<OwnerBase> last = std::move(_owned.back());
        const size_t slot = _slotsInOrder.back();
        _owned.pop_back();
        _slotsInOrder.pop_back();
        _bySlot[slot] = nullptr;
        last.reset();
    }
}

void Engine::Reset() {
    for (const auto& hook : _resetHooks)
        hook();
    SceneManager::UnloadAll();
    DropSubsystems();
    _loop.Reset();
    StartupHooks::Rearm();
    SceneManager::onSceneLoaded = nullptr;
    Resources::ClearCache();
    Time::Reset();
    WallClock::Reset();
    // A gate the SDK swapped in, or a switch a test turned, must not outlive the run that set it.
    Log::SetLogger(_logger);
    _logger->SetLogEnabled(true);
    _logger->SetFilterLogType(LogLevel::Message);
}

} // namespace kw
