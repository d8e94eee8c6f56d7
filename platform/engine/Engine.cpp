#include "platform/engine/Engine.h"

#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/StartupHooks.h"
#include "platform/engine/Time.h"

namespace kw {

Engine& Engine::Get() {
    static Engine engine;
    return engine;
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
    SceneManager::UnloadAll();
    DropSubsystems();
    _loop.Reset();
    StartupHooks::Clear();
    SceneManager::onSceneLoaded = nullptr;
    Resources::ClearCache();
    Time::Reset();
}

} // namespace kw
