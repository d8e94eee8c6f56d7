// Pictures of the HUD under a virtual display: the start, a boost button in view, fever running, an order
// done, the settings open and the rating sheet, written as PNGs into hud_pictures/ for a person to look at.
#include "tests/game/core/HudPicturesFixture.h"

#include "game/core/HudSprites.h"
#include "tests/support/OnScreen.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UISystem.h"

#include <filesystem>

using game::GameData;
using game::GameManager;
using game_test::HudSceneTest;

namespace {

class HudPictures : public game_test::HudPicturesTest {
  protected:
    HudPictures() : HudPicturesTest("hud_pictures") {}
    // Share of pixels that differ clearly between two pictures.
    static double Changed(const kw::Image& a, const kw::Image& b) {
        if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 0;
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.rgba.size(); i += 4)
            n += std::abs(int(a.rgba[i]) - int(b.rgba[i])) +
                     std::abs(int(a.rgba[i + 1]) - int(b.rgba[i + 1])) >
                 60;
        return double(n) / double(a.rgba.size() / 4);
    }

};

TEST_F(HudPictures, StartBoostFeverOrderSettingsAndRatingSheet) {
    GameData record;
    record.Money = 900;
    StoreRecord(record);
    LaunchWith([](GameManager& g) { g.Order_Max_Time = 4; });
    for (int tap = 0; tap < 6; ++tap) {
        input.TouchDown(0, {200.0f + 20 * tap, 560});
        Frame();
        input.TouchUp(0);
        Run(0.2f);
    }
    Run(2);
    const kw::Image start = Picture("hud_start");

    gm->RV_Current_Interval = gm->RV_On_Interval;
    Run(1);
    Picture("hud_boost_in_view");
    Press(gm->RV_Button_Group[gm->RV_Current_num]);
    Run(3);
    Picture("hud_boost_running");

    gm->Fever_time = gm->Max_Fever_time;
    Frame();
    Picture("hud_fever_offered");
    Press(gm->Auto_Button);
    Run(3);
    Picture("hud_fever_running");
    Run(18);

    ASSERT_TRUE(gm->isOrder);
    gm->Order_Current_Count = gm->Order_Max_Count;
    Run(1);
    Picture("hud_order_done");
    Press(gm->Recive_Button);
    Run(1);

    Press(gm->Setting_Button);
    Frame();
    const kw::Image settings = Picture("hud_settings");
    Press(gm->Setting_Button);
    EXPECT_GT(Changed(start, settings), 0.1) << "the open panel covers a good part of the screen";

    for (int k = 0; k < 4; ++k) {
        gm->Money = 1e9;
        Press(gm->Upgrade_Button[2]);
    }
    Run(1);
    ASSERT_NE(review->Sheet(), nullptr);
    const kw::Image sheet = Picture("hud_rating_sheet");
    EXPECT_GT(Changed(start, sheet), 0.3) << "the sheet dims the game";
}

} // namespace
