// Orders: offered every minute in the order mode only, counted where the events happen, done when the
// count is reached, and paid only when received.
#include "tests/game/core/HudSceneFixture.h"

#include <set>

using game::GameManager;
using Order = game::GameManager::Order;
using game_test::HudSceneTest;

namespace {

class OrdersTest : public HudSceneTest {
  protected:
    // One order size, so the test knows the target: 30 taps, or 40 pieces made or dyed.
    GameManager* LaunchOrders(bool hideOrders = false) {
        return LaunchWith([hideOrders](GameManager& g) {
            g.isRV_Hide = hideOrders;
            g.Tap_Count = {30};
            g.Spawn_Count = {40};
        });
    }
    void RunToFirstOrder() {
        Run(60.1f);
        ASSERT_TRUE(gm->isOrder);
    }
};

TEST_F(OrdersTest, OrdersComeOnlyInTheOrderModeWhileTheBoostButtonsCycleInBoth) {
    for (bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "orders hidden" : "orders on");
        TearDown();
        SetUp();
        LaunchOrders(hide);
        const float parked = gm->Order_x;
        Run(59.9f);
        EXPECT_FALSE(gm->isOrder);
        Run(0.7f);
        EXPECT_EQ(gm->isOrder, !hide);
        EXPECT_NEAR(X(gm->Order_Panel.Get()), hide ? parked : parked + 417, 1e-3);
        EXPECT_TRUE(gm->isRV_Visible) << "a boost button slid in at 60 s either way";
        if (!hide) {
            EXPECT_EQ(gm->Order_Text[0]->text,
                      GameManager::OrderGoalText(gm->Order_State, gm->Order_Max_Count));
            EXPECT_EQ(gm->Order_Text[1]->text, "(0/" + std::to_string(gm->Order_Max_Count) + ")");
        }
    }
}

TEST_F(OrdersTest, TextsNameTheKindTheTargetAndTheReward) {
    EXPECT_EQ(GameManager::OrderGoalText(Order::Tap, 30), "点击 30 次");
    EXPECT_EQ(GameManager::OrderGoalText(Order::Spawn, 100), "Make 100 Corns");
    EXPECT_EQ(GameManager::OrderGoalText(Order::ColorChange, 40), "Dyeing 40");
    // Income 2 a piece, the third size: 2 x 250 x 3.
    EXPECT_EQ(GameManager::OrderRewardText(2 * 250 * 3), "奖励  : 1.5K");
    EXPECT_EQ(GameManager::OrderReceiveText(2 * 250 * 3), "Recive $1.5K");
}

TEST_F(OrdersTest, TheRewardGrowsWithTheIncomePerPieceAndTheOrderSize) {
    LaunchWith([](GameManager& g) {
        g.isRV_Hide = false;
        g.Tap_Count = {10, 20, 30};
        g.Spawn_Count = {10, 20, 30};
        g.Order_Max_Time = 1;
    });
    gm->Current_Up_Income = 2;
    std::set<int> sizes;
    for (int k = 0; k < 12; ++k) {
        Run(1.05f);
        ASSERT_TRUE(gm->isOrder);
        SCOPED_TRACE("size " + std::to_string(gm->Order_Num));
        sizes.insert(gm->Order_Num);
        EXPECT_EQ(gm->Reward_Money, 2 * 250.0 * (gm->Order_Num + 1));
        EXPECT_EQ(gm->Order_Max_Count, gm->Tap_Count[gm->Order_Num]);
        EXPECT_EQ(gm->Order_Text[2]->text, GameManager::OrderRewardText(gm->Reward_Money));
        Press(gm->Recive_Button); // paid or not, the next order comes a second later
        Frame();
    }
    EXPECT_EQ(sizes, (std::set<int>{0, 1, 2}));
}

// The shipped stages, whose spawners count taps and pieces.
class ShippedOrdersTest : public OrdersTest {
  protected:
    void SetUp() override {
        OrdersTest::SetUp();
        UseShippedAssets();
    }
};

// Every touch counts for a tap order, also the ones too fast to spawn; the order waits on the panel until
// it is received, and no other comes meanwhile.
TEST_F(ShippedOrdersTest, ATapOrderCountsRefusedTapsAndWaitsToBeReceived) {
    LaunchOrders();
    RunToFirstOrder();
    gm->Order_State = Order::Tap;
    gm->Order_Max_Count = 30;
    for (int k = 0; k < 15; ++k)
        Touches(2); // two new touches a frame: far too fast to spawn
    EXPECT_EQ(gm->Order_Current_Count, 30);
    Frame();
    EXPECT_TRUE(Shown(gm->Check_Img.Get()));
    EXPECT_FALSE(Shown(gm->Recive_Button));
    Run(0.6f);
    EXPECT_FLOAT_EQ(gm->Check_Line_Img->fillAmount, 1);
    EXPECT_TRUE(Shown(gm->Recive_Button));
    EXPECT_FALSE(Shown(gm->Order_Text[1]) || Shown(gm->Order_Text[2]));

    Run(120);
    EXPECT_TRUE(gm->isOrder) << "done but not received: no new order";
    EXPECT_EQ(gm->Order_Current_Count, 30);
    EXPECT_FLOAT_EQ(gm->Order_Current_time, 0);

    const double before = gm->Money;
    const int rewardSounds = Plays("coin");
    Press(gm->Recive_Button);
    EXPECT_DOUBLE_EQ(gm->Money, before + gm->Reward_Money);
    EXPECT_FALSE(gm->isOrder);
    EXPECT_EQ(Plays("coin"), rewardSounds + 1);
    EXPECT_FALSE(Shown(gm->Recive_Button) || Shown(gm->Check_Img.Get()));
    EXPECT_TRUE(Shown(gm->Order_Text[1]) && Shown(gm->Order_Text[2]));
    EXPECT_EQ(gm->Stats.OrdersDone[0], 1);
    Run(0.6f);
    EXPECT_NEAR(X(gm->Order_Panel.Get()), gm->Order_x, 1e-3) << "slid back";
    Run(59);
    EXPECT_FALSE(gm->isOrder);
    Run(1.1f);
    EXPECT_TRUE(gm->isOrder) << "the next a minute after the receipt";
}

TEST_F(OrdersTest, WithoutTargetsNoOrderIsOfferedAndTheGapIsReportedOnce) {
    LaunchWith([](GameManager& g) {
        g.isRV_Hide = false;
        g.Tap_Count.clear();
    });
    Run(130);
    EXPECT_FALSE(gm->isOrder);
    EXPECT_EQ(gm->Money, 0);
    int reports = 0;
    for (const auto& line : log.AtLeast(kw::LogLevel::Error))
        reports += line.message.find("Tap_Count") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

} // namespace
