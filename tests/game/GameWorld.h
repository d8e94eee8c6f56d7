#pragma once
// A fresh engine for one game test: no scene, bodies, tweens or cached templates left from the last one,
// every game component type registered, and a fixed random seed so a failure repeats.
#include "game/core/GameCoreTypes.h"
#include "game/machine/GameMachineTypes.h"
#include "game/save/GameSaveTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/standins/InGameAdBoard.h"
#include "platform/ui/UITypes.h"
#include "platform/video/VideoTypes.h"
#include "sdk/core/CPButton.h"

#include <cstdint>

namespace game_test {

inline void FreshGameWorld(uint32_t seed) {
    kw::Engine::Get().Reset();
    kw::Random::InitState(seed);
    // Registering again only adds fields, so every test can ask for all of them.
    kw::RegisterRenderTypes();
    kw::RegisterPhysicsTypes();
    kw::RegisterUITypes();
    kw::RegisterVideoTypes();
    Quillfen::RegisterCPButtonType(); // the HUD's cross-promotion button
    kw::RegisterInGameAdBoardType();  // the stages' ad boards
    game::RegisterGameCoreTypes();
    game::RegisterGameSaveTypes();
    game::RegisterGameMachineTypes();
}

inline void ClearGameWorld() { kw::Engine::Get().Reset(); }

} // namespace game_test
