// The HUD's and the store's pictures are drawn into the UI system, and an engine reset brings a new UI
// system: it must get them again, or every button and sign after the reset is a plain rectangle.
#include "game/core/HudSprites.h"
#include "game/store/StoreSprites.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UISystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

TEST(DrawnSpritesTest, EachUISystemGetsThemAfterAnEngineReset) {
    struct Case {
        const char* name;
        std::function<void()> registerAll;
        std::vector<const char*> sprites;
    };
    const Case cases[] = {
        {"HUD", game::HudSprites::Register,
         {game::HudSprites::COIN, game::HudSprites::BUTTON_READY, game::HudSprites::LINE_OFF}},
        {"store", game::StoreSprites::Register,
         {game::StoreSprites::PRODUCT[0], game::StoreSprites::PRODUCT[2]}},
    };
    for (const Case& c : cases) {
        for (int run = 0; run < 2; ++run) {
            kw::Engine::Get().Reset();
            c.registerAll();
            for (const char* sprite : c.sprites)
                EXPECT_TRUE(kw::UISystem::Instance().IsRegisteredSprite(sprite)) << c.name << " " << sprite
                                                                                 << ", run " << run;
        }
    }
    kw::Engine::Get().Reset();
}
