#pragma once
// A fresh engine for one game test: no scene, bodies, tweens or cached templates left from the last one,
// every game component type registered, and a fixed random seed so a failure repeats.
#include "game/core/GameCoreTypes.h"
#include "game/machine/GameMachineTypes.h"
#include "game/save/GameSaveTypes.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UITypes.h"
#include "platform/video/VideoTypes.h"
#include "sdk/core/CPButton.h"

#include <cstdint>

namespace game_test {

inline void FreshGameWorld(uint32_t seed) {
    kw::SceneManager::UnloadAll();
    kw::PhysicsSystem::Instance().Reset();
    kw::Time::Reset();
    kw::Tweens::Manager().KillAll();
    kw::Resources::ClearCache();
    kw::Random::InitState(seed);
    // Registering again only adds fields, so every test can ask for all of them.
    kw::RegisterRenderTypes();
    kw::RegisterPhysicsTypes();
    kw::RegisterUITypes();
    kw::RegisterVideoTypes();
    Quillfen::RegisterCPButtonType(); // the HUD's cross-promotion button
    game::RegisterGameCoreTypes();
    game::RegisterGameSaveTypes();
    game::RegisterGameMachineTypes();
}

inline void ClearGameWorld() {
    kw::SceneManager::UnloadAll();
    kw::PhysicsSystem::Instance().Reset();
    kw::Tweens::Manager().KillAll();
    kw::Resources::ClearCache();
}

} // namespace game_test
