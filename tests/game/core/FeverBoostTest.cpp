// Fever and boosts: the gauge and its 20-second pour with the doors open, the four 30-second boosts and
// their labels, two boosts at once, and the cycle that slides one boost button at a time in and out.
#include "tests/game/core/HudSceneFixture.h"

#include <set>

using game::GameData;
using game::GameManager;
using game::Spawner;
using game::StageManager;
using game_test::HudSceneTest;

namespace {

const kw::Color FEVER{0.9f, 0.1f, 0.5f};

class FeverBoostTest : public HudSceneTest {
  protected:
    std::string Label(int i) const { return gm->RV_Text[i]->text; }
    kw::UI::Image* Ring(int i) const {
        return gm->RV_Button_Group[i]->transform()->GetChild(1)->GetComponent<kw::UI::Image>();
    }
    std::vector<std::string> BoostEventValues() const {
        std::vector<std::string> out;
        for (const auto& e : Events())
            if (e.name == "RV") out.push_back(e.params.at("Base_RV").get<std::string>());
        return out;
    }
    // Off_Object 2 and 4 closed and 3 open, as shown now.
    std::array<bool, 3> Doors(int stage) const {
        StageManager* s = StageOf(stage);
        return {s->OffObject(StageManager::OFF_DOOR_CLOSED_A)->activeSelf(),
                s->OffObject(StageManager::OFF_DOOR_OPEN)->activeSelf(),
                s->OffObject(StageManager::OFF_DOOR_CLOSED_B)->activeSelf()};
    }
    static constexpr std::array<bool, 3> CLOSED{true, false, true};
    static constexpr std::array<bool, 3> OPEN{false, true, false};
    static constexpr std::array<bool, 3> CLOSING{true, true,
                                                 true}; // closed parts back, open one not yet gone
};

class ShippedFeverTest : public FeverBoostTest {
  protected:
    void SetUp() override {
        FeverBoostTest::SetUp();
        UseShippedAssets();
    }
    GameManager* LaunchShipped(int maxStage = 0) {
        GameData record;
        record.Max_Stage_Level = maxStage;
        StoreRecord(record);
        return LaunchWith([](GameManager& g) { g.Fever_Color = FEVER; });
    }
    // One accepted tap: a touch, then enough frames for the spawner's tap interval to pass.
    void AcceptedTap() {
        Touches(1);
        for (int f = 0; f < 5; ++f)
            Frame();
    }
};

TEST_F(ShippedFeverTest, ThreeHundredTapsOfferFeverWhichPoursTwentySecondsWithTheDoorsOpen) {
    LaunchShipped();
    Spawner* spawner = gm->_spawner.Get();
    ASSERT_NE(spawner, nullptr);
    const kw::Color stageColour = gm->_maincam->backgroundColor;
    Run(0.2f); // the first tap interval has passed
    for (int tap = 0; tap < 299; ++tap)
        AcceptedTap();
    EXPECT_FLOAT_EQ(gm->Fever_time, 299);
    EXPECT_FALSE(Shown(gm->Auto_Button));
    AcceptedTap();
    EXPECT_FLOAT_EQ(gm->Fever_time, 300);
    EXPECT_TRUE(Shown(gm->Auto_Button)) << "a full gauge offers the fever button";
    AcceptedTap();
    EXPECT_FLOAT_EQ(gm->Fever_time, 300) << "the gauge is capped";

    Press(gm->Auto_Button);
    const double start = kw::Time::time;
    EXPECT_TRUE(spawner->isFever);
    EXPECT_FALSE(Shown(gm->Auto_Button));
    EXPECT_EQ(Doors(0), OPEN);
    EXPECT_TRUE(Shown(gm->Full_Cam.Get()) && Shown(gm->Fever_Img_Group.Get()) &&
                Shown(gm->Fever_Effect.Get()));
    EXPECT_EQ(gm->_maincam->backgroundColor, FEVER);
    const long long released = spawner->Stats.Released;
    for (int tap = 0; tap < 20; ++tap)
        AcceptedTap();
    Run(float(start + 10 - kw::Time::time));
    EXPECT_NEAR(gm->Fever_time, 150, 1) << "the gauge drains evenly and taps during fever add nothing";
    EXPECT_GT(spawner->Stats.Released - released, 200) << "five pieces every 0.2 s";
    EXPECT_TRUE(spawner->isFever);

    Run(float(start + 20.05 - kw::Time::time));
    EXPECT_FALSE(spawner->isFever);
    EXPECT_FLOAT_EQ(gm->Fever_time, 0);
    EXPECT_EQ(Doors(0), CLOSED);
    EXPECT_FALSE(Shown(gm->Full_Cam.Get()) || Shown(gm->Fever_Img_Group.Get()) ||
                 Shown(gm->Fever_Effect.Get()));
    EXPECT_EQ(gm->_maincam->backgroundColor, stageColour);
    EXPECT_EQ(gm->Stats.Fevers[0], 1);
}

// A fever begun on one stage ends there even when the player has moved on: its spawner does not pour for
// ever when the player comes back.
TEST_F(ShippedFeverTest, AFeverEndsOnTheStageItBeganOnAfterAStageChange) {
    LaunchShipped(1);
    Press(gm->MPS_Button[0]);
    Spawner* first = gm->_spawner.Get();
    gm->Fever_time = gm->Max_Fever_time;
    Frame();
    Press(gm->Auto_Button);
    EXPECT_TRUE(first->isFever);
    Press(gm->MPS_Button[1]);
    ASSERT_NE(gm->_spawner.Get(), first);
    Run(20.1f);
    EXPECT_FALSE(first->isFever);
    EXPECT_FALSE(gm->_spawner->isFever);
}

TEST_F(ShippedFeverTest, SuperFeverClosesTheDoorsAtOnceAndTheOpenPartTwoSecondsLater) {
    LaunchShipped();
    Spawner* spawner = gm->_spawner.Get();
    spawner->SuperFever_Count = 1; // few enough pieces that the overflow door stays shut
    Press(gm->RV_Button_Group[2]);
    EXPECT_TRUE(spawner->isSuperFever);
    EXPECT_TRUE(gm->RV_Super_Fever_bool);
    EXPECT_EQ(Doors(0), OPEN);
    EXPECT_EQ(gm->_maincam->backgroundColor, FEVER);
    EXPECT_FALSE(gm->RV_Button_Group[2]->interactable);
    Run(29.9f);
    EXPECT_EQ(Label(2), "00:0");
    Run(0.2f);
    EXPECT_EQ(Doors(0), CLOSING);
    EXPECT_FALSE(gm->RV_Super_Fever_bool);
    EXPECT_EQ(Label(2), "自动点击");
    EXPECT_NE(gm->_maincam->backgroundColor, FEVER);
    Run(1.8f);
    EXPECT_EQ(Doors(0), CLOSING);
    Run(0.3f);
    EXPECT_EQ(Doors(0), CLOSED);
    EXPECT_FALSE(spawner->isSuperFever);
    EXPECT_TRUE(gm->RV_Button_Group[2]->interactable);
    EXPECT_FALSE(Shown(gm->Full_Cam.Get()));
    EXPECT_EQ(BoostEventValues(), std::vector<std::string>{"AutoClick"});
}

TEST_F(ShippedFeverTest, GoldPopcornMakesEveryNewPieceGoldForThirtySeconds) {
    LaunchShipped();
    Spawner* spawner = gm->_spawner.Get();
    Press(gm->RV_Button_Group[3]);
    Frame();
    EXPECT_TRUE(spawner->isGold);
    EXPECT_EQ(Label(3), "00:30");
    Run(30.1f);
    EXPECT_FALSE(spawner->isGold);
    EXPECT_EQ(Label(3), "金爆米花");
    EXPECT_EQ(BoostEventValues(), std::vector<std::string>{"GoldPop"});
}

// Boosts 0 and 1 from their presses: the label counts down, the button is locked for the 30 seconds, and
// the first boost to end clears the shared running flag while the other still runs.
TEST_F(FeverBoostTest, BoostsRunThirtySecondsAndTheFirstEndClearsTheSharedFlag) {
    Launch();
    struct Step {
        float at; // seconds after the first press
        const char* spawn;
        const char* income;
        bool spawnOn, incomeOn, anyOn;
    };
    const Step steps[] = {
        {0.05f, "00:30", "收益  X2", true, false, true},
        {10.05f, "00:20", "00:30", true, true, true},
        {29.6f, "00:0", "00:10", true, true, true},
        {30.05f, "生产  X2", "00:10", false, true, false},
        {40.2f, "生产  X2", "收益  X2", false, false, false},
    };
    const double start = kw::Time::time;
    Press(gm->RV_Button_Group[0]);
    EXPECT_FALSE(Shown(Ring(0)->gameObject())) << "a used button's ring is hidden";
    bool incomePressed = false;
    for (const Step& s : steps) {
        Run(float(start + s.at - kw::Time::time));
        if (!incomePressed && kw::Time::time >= start + 10) {
            Press(gm->RV_Button_Group[1]);
            incomePressed = true;
            Frame();
        }
        SCOPED_TRACE("at " + std::to_string(s.at) + " s");
        EXPECT_EQ(Label(0), s.spawn);
        EXPECT_EQ(Label(1), s.income);
        EXPECT_EQ(gm->RV_Spawn_Double_bool, s.spawnOn);
        EXPECT_EQ(gm->RV_Income_Double_bool, s.incomeOn);
        EXPECT_EQ(gm->isRV_On, s.anyOn);
        EXPECT_EQ(gm->RV_Button_Group[0]->interactable, !s.spawnOn);
        EXPECT_EQ(gm->RV_Button_Group[1]->interactable, !s.incomeOn);
    }
    EXPECT_EQ(BoostEventValues(), (std::vector<std::string>{"Spawn", "Income"}));
    EXPECT_EQ(gm->Stats.BoostsByButton, (std::array<int, 4>{1, 1, 0, 0}));
}

TEST_F(FeverBoostTest, CountdownLabelsRoundToWholeSecondsWithGroupSeparators) {
    const std::pair<float, const char*> rows[] = {{30, "00:30"},  {29.5f, "00:30"},      {29.49f, "00:29"},
                                                  {0.2f, "00:0"}, {1234.5f, "00:1,235"}, {0, "00:0"}};
    for (const auto& [seconds, text] : rows)
        EXPECT_EQ(GameManager::CountdownText(seconds), text) << seconds;
}

// Untouched, a button stays in view 30 s with its ring shrinking and turning at 40 % left; the next comes
// 60 s after it went.
TEST_F(FeverBoostTest, TheCycleSlidesAButtonInAfterSixtySecondsAndOutAfterThirty) {
    Launch();
    const float parked = gm->RV_x;
    Run(59.9f);
    EXPECT_FALSE(gm->isRV_Visible);
    Run(0.2f);
    ASSERT_TRUE(gm->isRV_Visible);
    const int shown = gm->RV_Current_num;
    ASSERT_LT(shown, 3);
    Run(0.5f);
    EXPECT_NEAR(X(gm->RV_Button_Group[shown].Get()), parked - 245, 1e-3);
    Run(float(60 + 15 - kw::Time::time));
    EXPECT_NEAR(Ring(shown)->fillAmount, 0.5f, 0.01f);
    EXPECT_EQ(Ring(shown)->color, gm->RV_Line_Color[0]);
    Run(float(60 + 19 - kw::Time::time));
    EXPECT_EQ(Ring(shown)->color, gm->RV_Line_Color[1]) << "under 40 % left";
    Run(float(60 + 30.1 - kw::Time::time));
    EXPECT_FALSE(gm->isRV_Visible);
    Run(0.5f);
    EXPECT_NEAR(X(gm->RV_Button_Group[shown].Get()), parked, 1e-3);
    Run(float(150 - 0.1 - kw::Time::time));
    EXPECT_FALSE(gm->isRV_Visible);
    Run(0.2f);
    EXPECT_TRUE(gm->isRV_Visible);
}

// A press on the button in view runs its boost while the cycle waits; the end slides it out and the next
// comes 60 s later.
TEST_F(FeverBoostTest, AUsedButtonWaitsOutItsBoostThenTheCycleGoesOn) {
    Launch();
    Run(60.1f);
    // The test stages have no spawner, so super fever cannot start there: wait for another button.
    while (gm->RV_Current_num == 2)
        Run(90);
    ASSERT_TRUE(gm->isRV_Visible);
    Run(20);
    const int shown = gm->RV_Current_num;
    Press(gm->RV_Button_Group[shown]);
    const double pressed = kw::Time::time;
    const float waited = gm->RV_Current_Wait_Interval;
    Run(25);
    EXPECT_TRUE(gm->isRV_Visible) << "the wait is paused while the boost runs";
    EXPECT_NEAR(gm->RV_Current_Wait_Interval, waited, 0.02f);
    Run(float(pressed + 30.1 - kw::Time::time));
    EXPECT_FALSE(gm->isRV_Visible);
    Run(float(pressed + 90 - 0.1 - kw::Time::time));
    EXPECT_FALSE(gm->isRV_Visible);
    Run(0.2f);
    EXPECT_TRUE(gm->isRV_Visible);
}

TEST_F(FeverBoostTest, TheCycleNeverOffersTheGoldPopcornButton) {
    LaunchWith([](GameManager& g) {
        g.RV_On_Interval = 0.2f;
        g.RV_Off_Interval = 0.2f;
    });
    std::set<int> offered;
    bool wasVisible = false;
    for (int f = 0; f < 60 * 40; ++f) {
        Frame();
        if (gm->isRV_Visible && !wasVisible) offered.insert(gm->RV_Current_num);
        wasVisible = gm->isRV_Visible;
    }
    EXPECT_EQ(offered, (std::set<int>{0, 1, 2}));
    EXPECT_NEAR(X(gm->RV_Button_Group[3].Get()), gm->RV_x, 1e-3);
}

TEST_F(FeverBoostTest, BoostAdIconsHideFiveSecondsAfterTheFirstFrame) {
    Launch();
    auto icons = [this] {
        int shown = 0;
        for (auto& b : gm->RV_Button_Group)
            shown += b->transform()->GetChild(2)->gameObject()->activeSelf();
        return shown;
    };
    Run(4.9f);
    EXPECT_EQ(icons(), 4);
    Run(0.2f);
    EXPECT_EQ(icons(), 0);
}

} // namespace
