// The store in the shipped game scene: every reference of its template resolves, the store button shows it,
// its buzzers are held by a finger or the mouse through the store camera and let go wherever the finger
// lifts, and a view switched away under a held finger lets the buzzer go.
#include "tests/game/core/HudSceneFixture.h"

#include "game/GameSetup.h"
#include "game/store/StoreBuzzer.h"
#include "game/store/StoreManager.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UISystem.h"

using game::StoreManager;
using game_test::HudSceneTest;

namespace {

constexpr int W = 540, H = 960;

class StoreSceneTest : public HudSceneTest {
  protected:
    void SetUp() override {
        HudSceneTest::SetUp();
        kw::Camera::SetScreenSize(W, H);
        kw::Canvas::SetScreenSize(W, H);
        input.SetScreenSize(W, H);
        // After the fixture's input poll: presses go to the UI as the runner sends them.
        loop.Add(kw::FramePhase::Input,
                 [](float) { kw::UISystem::Instance().ProcessPointers(kw::Input::PointerEvents()); });
    }
    // Warnings and errors about the store: its own, its template's and its figures' animators.
    std::string Complaints() const {
        std::string out;
        for (const auto& l : log.AtLeast(kw::LogLevel::Warning))
            if (l.tag == "StoreManager" || l.tag == "Animator" || l.tag == "Template" ||
                l.context.find("Store") != std::string::npos || l.message.find("Store") != std::string::npos)
                out += l.tag + ": " + l.message + "\n";
        return out;
    }
    StoreManager* Store() const { return gm->_storemanager.Get(); }
    // Where buzzer b's cap is on the screen, seen through the store camera.
    kw::Vector2 OnScreen(int b) const {
        kw::Camera* cam = gm->Store_Cam->GetComponent<kw::Camera>();
        const kw::Vector3 p =
            cam->WorldToScreenPoint(Store()->Buzzers[b]->position() + kw::Vector3{0, 0.3f, 0});
        return {p.x, p.y};
    }
};

TEST_F(StoreSceneTest, TheShippedStoreIsCompleteAndShownByTheStoreButton) {
    Launch();
    ASSERT_NE(Store(), nullptr);
    EXPECT_EQ(Complaints(), "");
    StoreManager& s = *Store();
    EXPECT_EQ(s._gamemamanger.Get(), gm);
    EXPECT_EQ(s.Queue_Customers.size(), 6u);
    EXPECT_EQ(s.Mission_State, StoreManager::State::Mission);
    EXPECT_TRUE(s.Buzzer_Group[0]->activeSelf()) << "the store is made while the first stage is on";
    EXPECT_FALSE(s.Buzzer_Group[1]->activeSelf());
    for (auto& box : s.Corn_Box)
        EXPECT_FLOAT_EQ(box->localPosition().y, s.Min_Height) << "empty boxes at the start";

    EXPECT_FALSE(gm->Store_Cam->activeSelf());
    Press(gm->Store_Button);
    Frame();
    EXPECT_TRUE(gm->Store_Cam->activeSelf());
    // The customers, the clerk and the boxes are in the store camera's view.
    kw::Camera* cam = gm->Store_Cam->GetComponent<kw::Camera>();
    auto inView = [&](kw::Transform* t) {
        const kw::Vector3 p = cam->WorldToScreenPoint(t->position());
        return p.z > 0 && p.x > 0 && p.x < W && p.y > 0 && p.y < H;
    };
    for (auto& place : s.WaitPos)
        EXPECT_TRUE(inView(place.Get())) << place->gameObject()->Name();
    EXPECT_TRUE(inView(s.Staff->transform()));
    for (auto& box : s.Corn_Box)
        EXPECT_TRUE(inView(box->parent()));
    for (int b = 0; b < 3; ++b)
        EXPECT_TRUE(inView(s.Buzzers[b].Get()));
}

TEST_F(StoreSceneTest, AFingerOrTheMouseHoldsABuzzerUntilItLiftsWhereverThatIs) {
    Launch();
    Press(gm->Store_Button);
    Frame();
    StoreManager& s = *Store();
    s.Mission_Num = 1;
    s.Mission_Max_Count = s.Mission_Current_Count = 200;
    s.Corn_Count = {100, 100, 100};

    // Buzzers 1 and 2: the cross-promotion clip's own canvas stays over the first one in the store view.
    struct Case {
        const char* how;
        int buzzer;
        bool mouse;
        bool liftOutside;
    };
    for (const Case& c : {Case{"finger", 1, false, false}, Case{"finger lifted outside", 2, false, true},
                          Case{"mouse", 2, true, false}, Case{"mouse released outside", 1, true, true}}) {
        const kw::Vector2 at = OnScreen(c.buzzer);
        if (c.mouse)
            input.MouseButtonDown(0, at);
        else
            input.TouchDown(3, at);
        Frame();
        EXPECT_TRUE(s.Corn_bool[c.buzzer]) << c.how;
        EXPECT_TRUE(s.isPress) << c.how;
        EXPECT_LT(s.Buzzers[c.buzzer]->GetChild(0)->localPosition().y, 0) << c.how;
        const int before = s.Corn_Count[c.buzzer];
        Run(0.5f);
        EXPECT_NEAR(s.Corn_Count[c.buzzer], before - 10, 1) << c.how;
        const kw::Vector2 lift = c.liftOutside ? kw::Vector2{at.x, at.y + 400} : at;
        if (c.mouse) {
            input.MouseMove(lift);
            Frame();
            input.MouseButtonUp(0, lift);
        } else {
            input.TouchMove(3, lift);
            Frame();
            input.TouchUp(3, lift);
        }
        Frame();
        EXPECT_FALSE(s.Corn_bool[c.buzzer]) << c.how;
        EXPECT_FALSE(s.isPress) << c.how;
        EXPECT_EQ(s.Buzzers[c.buzzer]->GetChild(0)->localPosition().y, 0) << c.how;
        const int after = s.Corn_Count[c.buzzer];
        Run(0.3f);
        EXPECT_EQ(s.Corn_Count[c.buzzer], after) << c.how << ": the drain stops";
        Run(0.5f);
    }
    // Outside the store view the buzzers take no touches.
    Press(gm->Machine_Button);
    Frame();
    input.TouchDown(0, OnScreen(1));
    Frame();
    EXPECT_FALSE(s.Corn_bool[1]);
    input.TouchUp(0);
    Frame();
}

TEST_F(StoreSceneTest, SwitchingTheViewUnderAHeldFingerLetsTheBuzzerGo) {
    Launch();
    Press(gm->Store_Button);
    Frame();
    StoreManager& s = *Store();
    s.Corn_Count = {100, 100, 100};
    input.TouchDown(0, OnScreen(2));
    Frame();
    ASSERT_TRUE(s.Corn_bool[2]);
    gm->StoreCam_OnOff(false);
    Frame();
    EXPECT_FALSE(s.Corn_bool[2]);
    EXPECT_FALSE(s.isPress);
    const int left = s.Corn_Count[2];
    const std::size_t pulses = haptics->Calls().size();
    Run(1);
    EXPECT_EQ(s.Corn_Count[2], left) << "no endless drain";
    EXPECT_EQ(haptics->Calls().size(), pulses) << "no endless vibration";
    input.TouchUp(0);
    Frame();
}

TEST_F(StoreSceneTest, AViewSwitchedDuringThePayoutStillPaysOnceAndTheNextOrderComes) {
    Launch();
    Press(gm->Store_Button);
    Frame();
    StoreManager& s = *Store();
    s.Mission_Num = 0;
    s.Mission_Max_Count = s.Mission_Current_Count = 50;
    s.Corn_Count = {50, 0, 0};
    gm->Money = 0;
    s.PointerDown(0);
    Run(2.6f);
    ASSERT_EQ(s.Mission_State, StoreManager::State::Clear);
    Press(gm->Machine_Button);
    Run(0.8f);
    Press(gm->Store_Button);
    Run(4);
    EXPECT_EQ(s.Mission_State, StoreManager::State::Mission);
    EXPECT_EQ(s.Stats.OrdersDone, 1);
    EXPECT_DOUBLE_EQ(s.Stats.MoneyPaid, gm->temp_money * 500);

    // The run report's store section.
    const nlohmann::json report = game::GameSetup::ReportFields({}).at("store");
    EXPECT_EQ(report.at("orders_done"), 1);
    EXPECT_EQ(report.at("units_sold"), 50);
    EXPECT_DOUBLE_EQ(report.at("money_paid").get<double>(), gm->temp_money * 500);
    EXPECT_EQ(report.at("box_counts"), nlohmann::json::array({0, 0, 0}));
}

TEST_F(StoreSceneTest, AHiddenStoreHidesItsButton) {
    LaunchWith([](game::GameManager& g) { g.isStore_Hide = true; });
    EXPECT_FALSE(gm->Store_Button->gameObject()->activeSelf());
    EXPECT_FALSE(game::GameSetup::ReportFields({}).contains("store"));
    EXPECT_EQ(Complaints(), "");
}

} // namespace
