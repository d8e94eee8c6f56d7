// The rewards' effects on the shipped scene: few pooled coins however many pieces pay, a bought button
// that springs back, an unlock that celebrates over the new machine, the fever bar that follows the
// gauge, a received order's ring and coins, a store sale's pieces and payout, and the counter's text
// that stays the amount all along.
#include "tests/game/core/HudSceneFixture.h"

#include "game/core/HudJuice.h"
#include "game/store/StoreManager.h"

#include <algorithm>
#include <cmath>

using game::GameData;
using game::GameManager;
using game::HudJuice;
using game_test::HudSceneTest;

namespace {

class HudJuiceTest : public HudSceneTest {
  protected:
    void SetUp() override {
        HudSceneTest::SetUp();
        UseShippedAssets();
    }
    GameManager* LaunchWithMoney(double money, int stage = 0) {
        GameData record;
        record.Max_Stage_Level = stage;
        record.Stage_Level = stage;
        record.Money = money;
        record.Popcorn_Level[size_t(stage)] = 6;
        StoreRecord(record);
        return Launch();
    }
    kw::GameObject* Effect(const std::string& name) const { return EffectOn(gm->Effects_Layer.Get(), name); }
    static kw::GameObject* EffectOn(kw::GameObject* layer, const std::string& name) {
        for (kw::Transform* c : layer->transform()->Children())
            if (c->gameObject()->Name() == name) return c->gameObject();
        return nullptr;
    }
    // Widgets of a layer whose names start so that are shown.
    static int Up(kw::GameObject* layer, const std::string& prefix) {
        int n = 0;
        for (kw::Transform* c : layer->transform()->Children())
            if (c->gameObject()->Name().rfind(prefix, 0) == 0 && c->gameObject()->activeSelf()) ++n;
        return n;
    }
    // Longest a coin has stayed up, in frames, updated each frame.
    void TrackFlights(std::vector<int>& upFor, int& longest) const {
        const auto& children = gm->Effects_Layer->transform()->Children();
        upFor.resize(children.size());
        for (size_t i = 0; i < children.size(); ++i) {
            upFor[i] = children[i]->gameObject()->activeSelf() ? upFor[i] + 1 : 0;
            if (children[i]->gameObject()->Name().rfind("Coin_", 0) == 0)
                longest = std::max(longest, upFor[i]);
        }
    }
    int CoinsFlying() const { return Up(gm->Effects_Layer.Get(), "Coin_"); }
};

TEST_F(HudJuiceTest, AFlowOfPaidPiecesSendsAFewPooledCoinsAndTheCounterKeepsItsAmount) {
    LaunchWithMoney(0);
    ASSERT_TRUE(gm->Effects_Layer && gm->Money_Text);
    int launches = 0, most = 0, wasFlying = 0, longest = 0;
    std::vector<int> upFor;
    const double paidBefore = gm->Money;
    for (int frame = 0; frame < 60 * 12; ++frame) {
        if (frame % 12 == 0) input.TouchDown(0, {270, 560});
        if (frame % 12 == 2) input.TouchUp(0, {270, 560});
        Frame();
        const int flying = CoinsFlying();
        if (flying > wasFlying) launches += flying - wasFlying;
        wasFlying = flying;
        most = std::max(most, flying);
        TrackFlights(upFor, longest);
        ASSERT_EQ(gm->Money_Text->text, GameManager::ToCurrencyString(gm->Money, 0)) << "frame " << frame;
    }
    EXPECT_GT(gm->Money, paidBefore);
    EXPECT_GT(launches, 3) << "coins fly while the machine pays";
    // Pieces pay many times a second; the coins leave at most once per interval, one at a time.
    EXPECT_LE(launches, int(12 / HudJuice::COIN_INTERVAL) + 1);
    EXPECT_LE(most, HudJuice::COIN_COUNT);
    // A coin's flight ends at the counter and the coin goes back to the pool.
    EXPECT_LE(longest, int(60 * (HudJuice::COIN_FLIGHT + 0.1f)));
}

TEST_F(HudJuiceTest, ABoughtButtonSquashesAndSpringsBackAndAFailedBuyDoesNothing) {
    struct Case {
        double money;
        bool bought;
    };
    for (const Case c : {Case{1e6, true}, Case{0, false}}) {
        SCOPED_TRACE(c.bought ? "affordable" : "too dear");
        TearDown();
        SetUp();
        LaunchWithMoney(c.money);
        kw::Transform* button = gm->Upgrade_Button[2]->transform();
        const int level = gm->Current_Object_Level;
        Press(gm->Upgrade_Button[2]);
        EXPECT_EQ(gm->Current_Object_Level, level + (c.bought ? 1 : 0));
        EXPECT_EQ(std::fabs(button->localScale().x - 1) > 0.05f, c.bought) << "squashed at once";
        Frame();
        EXPECT_EQ(Effect("Burst")->activeSelf(), c.bought);
        Run(0.6f);
        EXPECT_NEAR(button->localScale().x, 1, 1e-3);
        EXPECT_NEAR(button->localScale().y, 1, 1e-3);
        EXPECT_FALSE(Effect("Burst")->activeSelf());
    }
}

TEST_F(HudJuiceTest, AnUnlockedStageIsOnScreenAtOnceWithTheCelebrationOverIt) {
    LaunchWithMoney(1e9);
    Run(0.5f);
    Press(gm->NextLevel_Button);
    // Same frame: the new machine is the one shown, and the celebration plays on top.
    EXPECT_EQ(gm->Current_Stage_Level, 1);
    EXPECT_EQ(ActiveStages(), std::vector<int>{1});
    EXPECT_TRUE(Effect("Rays")->activeSelf() && Effect("Flash")->activeSelf());
    Run(2.5f);
    EXPECT_FALSE(Effect("Rays")->activeSelf() || Effect("Flash")->activeSelf());
    // Going back and forth between reached stages is no unlock.
    Press(gm->Previous_Button);
    Press(gm->NextLevel_Button);
    EXPECT_EQ(gm->Current_Stage_Level, 1);
    EXPECT_FALSE(Effect("Rays")->activeSelf());
}

TEST_F(HudJuiceTest, TheFeverBarFollowsTheGaugeAndDrainsWithTheFever) {
    LaunchWithMoney(0);
    ASSERT_TRUE(gm->Fever_Fill);
    EXPECT_NEAR(gm->Fever_Fill->fillAmount, 0, 1e-3);
    gm->Fever_time = gm->Max_Fever_time * 0.5f;
    Run(1);
    EXPECT_NEAR(gm->Fever_Fill->fillAmount, 0.5f, 0.02f);
    gm->Fever_time = gm->Max_Fever_time;
    Run(1);
    EXPECT_NEAR(gm->Fever_Fill->fillAmount, 1, 0.02f);
    Press(gm->Auto_Button);
    Run(10);
    EXPECT_NEAR(gm->Fever_Fill->fillAmount, 0.5f, 0.05f) << "half the fever's 20 s have drained half the bar";
}

TEST_F(HudJuiceTest, AReceivedOrderBurstsAtItsButtonAndSendsItsCoinsToTheCounter) {
    LaunchWithMoney(0);
    gm->Order_Current_time = gm->Order_Max_Time - 0.1f;
    Run(0.6f);
    ASSERT_TRUE(gm->isOrder);
    gm->Order_Current_Count = gm->Order_Max_Count;
    Run(1.2f);
    ASSERT_TRUE(Shown(gm->Recive_Button)) << "the line has filled and the button is offered";
    EXPECT_EQ(CoinsFlying(), 0);
    const double before = gm->Money;
    Press(gm->Recive_Button);
    EXPECT_DOUBLE_EQ(gm->Money, before + gm->Reward_Money);
    EXPECT_TRUE(Effect("Burst")->activeSelf());
    EXPECT_GT(CoinsFlying(), 1);
    Run(1.2f);
    EXPECT_EQ(CoinsFlying(), 0) << "the coins went back to the pool";
    EXPECT_FALSE(Effect("Burst")->activeSelf());
}

TEST_F(HudJuiceTest, AStoreSaleHandsPiecesToTheCustomerAndPaysWithCoinsOnlyForTheWantedBox) {
    for (const bool wanted : {true, false}) {
        SCOPED_TRACE(wanted ? "the wanted buzzer held" : "a wrong buzzer held");
        TearDown();
        SetUp();
        LaunchWithMoney(0);
        Press(gm->Store_Button);
        game::StoreManager* store = gm->_storemanager.Get();
        kw::GameObject* layer = gm->Effects_Layer.Get();
        ASSERT_TRUE(store && layer && layer->activeInHierarchy()) << "the effects go with the view";
        const int order = store->Mission_Num, size = store->Mission_Max_Count;
        const int held = wanted ? order : (order + 1) % game::StoreManager::PRODUCTS;
        store->Corn_Count.fill(size);
        store->PointerDown(held);
        int mostPieces = 0, piecesSeen = 0, wasUp = 0;
        // Draining the order takes size x 0.05 s; the payout comes 1.5 s after it is sold out.
        const float drain = float(size) * store->_reduceTime;
        for (int f = 0; f < int((drain + 0.3f) * 60); ++f) {
            Frame();
            const int up = Up(layer, "Coin_");
            if (up > wasUp) piecesSeen += up - wasUp;
            wasUp = up;
            mostPieces = std::max(mostPieces, up);
        }
        store->PointerUp(held);
        EXPECT_EQ(piecesSeen > 0, wanted) << "a piece is seen leaving the box only when it is sold";
        EXPECT_LE(mostPieces, HudJuice::COIN_COUNT);
        if (wanted) EXPECT_GE(piecesSeen, size / game::StoreManager::UNITS_PER_TOSS / 2);
        Run(1.5f);
        EXPECT_EQ(store->Stats.OrdersDone, wanted ? 1 : 0);
        EXPECT_EQ(Up(layer, "Coin_") > 0, wanted) << "the payout's coins fly to the store's counter";
        EXPECT_EQ(EffectOn(layer, "Burst")->activeSelf(), wanted);
        Run(1.5f);
        EXPECT_EQ(Up(layer, "Coin_"), 0);
        ASSERT_TRUE(gm->Store_Money_Text);
        EXPECT_EQ(gm->Store_Money_Text->text, GameManager::ToCurrencyString(gm->Money, 0));
        // Back in the machine view the layer is where it was, and a coin wears the coin again.
        Press(gm->Machine_Button);
        EXPECT_EQ(layer->transform()->parent(), gm->Main_Canvas->transform());
        gm->Juice.CoinsFrom({270, 500}, 1, false);
        Frame();
        for (kw::Transform* c : layer->transform()->Children())
            if (c->gameObject()->activeSelf() && c->gameObject()->Name().rfind("Coin_", 0) == 0)
                EXPECT_EQ(c->gameObject()->GetComponent<kw::UI::Image>()->sprite, "Game/Coin");
    }
}

} // namespace
