// The HUD's pictures are drawn into the UI system, and an engine reset brings a new UI system: it must get
// them again, or every button after the reset is a plain rectangle.
#include "game/core/HudSprites.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UISystem.h"

#include <gtest/gtest.h>

TEST(HudSpritesTest, EachUISystemGetsThemAfterAnEngineReset) {
    for (int run = 0; run < 2; ++run) {
        kw::Engine::Get().Reset();
        game::HudSprites::Register();
        for (const char* sprite :
             {game::HudSprites::COIN, game::HudSprites::BUTTON_READY, game::HudSprites::LINE_OFF})
            EXPECT_TRUE(kw::UISystem::Instance().IsRegisteredSprite(sprite)) << sprite << ", run " << run;
    }
    kw::Engine::Get().Reset();
}
