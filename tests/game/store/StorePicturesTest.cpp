// Pictures of the store view under a virtual display: an order open with a buzzer held, the payout, and
// the second stage's panel, written as PNGs into store_pictures/ for a person to look at.
#include "tests/game/core/HudPicturesFixture.h"

#include "game/core/HudSprites.h"
#include "game/store/StoreManager.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "tests/support/OnScreen.h"

#include <cmath>
#include <filesystem>

using game::GameManager;
using game::StoreManager;
using game_test::HudSceneTest;

namespace {

class StorePictures : public game_test::HudPicturesTest {
  protected:
    StorePictures() : HudPicturesTest("store_pictures") {}
    // Mean colour of a square of the picture around (x, y), y from the bottom.
    static kw::Color At(const kw::Image& img, int x, int y, int r = 4) {
        float c[3] = {0, 0, 0};
        int n = 0;
        for (int yy = y - r; yy <= y + r; ++yy)
            for (int xx = x - r; xx <= x + r; ++xx) {
                const uint8_t* p = img.Pixel(xx, img.height - 1 - yy);
                for (int k = 0; k < 3; ++k)
                    c[k] += p[k] / 255.0f;
                ++n;
            }
        return {c[0] / n, c[1] / n, c[2] / n};
    }
    kw::Vector3 OnScreen(kw::Vector3 world) const {
        return gm->Store_Cam->GetComponent<kw::Camera>()->WorldToScreenPoint(world);
    }
    StoreManager& Store() const { return *gm->_storemanager.Get(); }
    // Fills the boxes as the goals would.
    void Fill(int plain, int pink, int blue) {
        for (int k = 0; k < plain; ++k)
            Store().AddCount(k % 5 == 0 ? 3 : 0);
        for (int k = 0; k < pink; ++k)
            Store().AddCount(1);
        for (int k = 0; k < blue; ++k)
            Store().AddCount(2);
    }

};

TEST_F(StorePictures, AnOrderOpenThePayoutAndTheSecondStagesPanel) {
    Launch();
    Press(gm->Store_Button);
    Fill(260, 60, 150);
    Run(2);
    StoreManager& s = Store();
    s.Mission_Num = 1;
    s.Mission_Max_Count = s.Mission_Current_Count = 50;
    s.Mission_Update();
    const int wanted = s.Mission_Num;
    s.Mission_Current_Count = s.Mission_Max_Count = 50;
    s.Corn_Count[wanted] = std::max(s.Corn_Count[wanted], 120);
    s.PointerDown(wanted);
    Run(1.2f);
    const kw::Image order = Picture("store_order_open");
    // The picture's centre: 100 in from the left of the 440-wide board, 4 up.
    const kw::Vector3 sign =
        OnScreen(s.SignBoard_RawImg->transform()->parent()->TransformPoint({-120, 4, 0}));
    ASSERT_GT(sign.z, 0);

    Run(2.2f);
    ASSERT_EQ(s.Mission_State, StoreManager::State::Clear);
    Run(0.4f);
    ASSERT_EQ(s.Mission_Text->text, StoreManager::SOLD_OUT_TEXT);
    Picture("store_sold_out");
    Run(0.7f);
    const kw::Image payout = Picture("store_payout");
    EXPECT_EQ(s.Mission_Text->text.substr(0, 1), "+");
    // The coin has taken the product's place on the sign: gold, where the bucket was pink and white.
    const kw::Color before = At(order, int(sign.x), int(sign.y), 12),
                    after = At(payout, int(sign.x), int(sign.y), 12);
    EXPECT_GT(std::fabs(before.b - after.b), 0.15f) << before.b << " then " << after.b;
    EXPECT_LT(after.b, after.r - 0.2f) << "gold";
}

TEST_F(StorePictures, TheSecondStagesPanel) {
    LaunchWith([](GameManager& g) { g.Current_Stage_Level = 1; });
    Press(gm->Store_Button);
    Fill(40, 300, 20);
    Run(2.5f);
    ASSERT_TRUE(Store().Buzzer_Group[1]->activeSelf());
    const kw::Image img = Picture("store_second_panel");
    // The teal plate shows between the buzzers.
    const kw::Vector3 plate =
        OnScreen(Store().Buzzer_Group[1]->transform()->position() + kw::Vector3{1.08f, 0.07f, -0.75f});
    const kw::Color c = At(img, int(plate.x), int(plate.y), 3);
    EXPECT_GT(c.b, c.r + 0.1f) << c.r << " " << c.g << " " << c.b;
}

} // namespace
