/*
 * Checks how the controller earns money: by piece, by second and idly from the stages not on
 * screen. Most tests need no scene: they set the fields of a plain GameManager and call
 * RefreshMoneyPerSecond, which has to run again after a change of income, estimate or boost before
 * the per-second values are right. The last test uses real scene objects, as it is about the
 * shared instance.
 */
#include "game/core/GameManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

#include <gtest/gtest.h>

using game::GameManager;

namespace {

TEST(Money, IncomePerPieceByStateAndBoost) {
    struct Row {
        int type;
        bool boost;
        double gain;
    };
    // Types 0 to 2 pay the income once, type 3 three times, and a boost doubles it: 10 x 3 x 2 =
    // 60. Types outside 0 to 3 pay nothing, boosted or not.
    const Row rows[] = {{0, false, 10}, {1, false, 10}, {2, false, 10}, {3, false, 30}, {1, true, 20},
                        {3, true, 60},  {4, false, 0},  {-1, false, 0}, {4, true, 0}};
    for (const auto& r : rows) {
        GameManager gm;
        // A start other than 0 shows that the gain is added to the money and does not replace it.
        gm.Money = 5;
        gm.Current_Up_Income = 10;
        gm.RV_Income_Double_bool = r.boost;
        gm.RefreshMoneyPerSecond();
        gm.ManagerAddMoney(r.type);
        EXPECT_DOUBLE_EQ(gm.Money - 5, r.gain) << "type " << r.type << (r.boost ? " with boost" : "");
    }
}

TEST(Money, MoneyPerSecondFollowsIncomeEstimateAndBoost) {
    GameManager gm;
    gm.Stage_Income = {10, 5, 0, 0, 0, 0};
    gm.MPS_Temp = {4, 8, 0, 0, 0, 0};
    gm.RefreshMoneyPerSecond();
    EXPECT_DOUBLE_EQ(gm.MPS_value[0], 40);
    EXPECT_DOUBLE_EQ(gm.MPS_value[1], 40);
    EXPECT_EQ(gm.MoneyPerSecondText(0), "40/s");
    EXPECT_EQ(gm.MoneyPerSecondText(2), "0/s"); // a stage not reached yet

    gm.RV_Income_Double_bool = true;
    gm.Stage_Income[0] = 1000;
    gm.RefreshMoneyPerSecond();
    // 1000 a piece x 4 x 2 for the boost.
    EXPECT_DOUBLE_EQ(gm.MPS_value[0], 8000);
    EXPECT_EQ(gm.MoneyPerSecondText(0), "8K/s");
}

TEST(Money, IdleIncomeSkipsTheStageOnScreen) {
    // Stages 0 and 1 reached, stage 1 on screen: only stage 0's 40 a second comes in idly.
    GameManager gm;
    gm.Current_Stage_Level = 1;
    gm.Stage_Income = {10, 5, 0, 0, 0, 0};
    gm.MPS_Temp = {4, 8, 0, 0, 0, 0};
    gm.RefreshMoneyPerSecond();
    for (int second = 0; second < 3; ++second)
        gm.PayIdleIncome();
    EXPECT_DOUBLE_EQ(gm.Money, 120);

    gm.RV_Income_Double_bool = true;
    gm.RefreshMoneyPerSecond();
    // Stage 0's 40 is doubled to 80, which takes 120 to 200.
    gm.PayIdleIncome();
    EXPECT_DOUBLE_EQ(gm.Money, 200);

    // Back on stage 0, stage 1 is the one that earns idly.
    gm.Current_Stage_Level = 0;
    // No refresh is needed, as the values do not depend on the stage on screen: stage 1 adds 5 x 8
    // x 2 = 80.
    gm.PayIdleIncome();
    EXPECT_DOUBLE_EQ(gm.Money, 280);
}

TEST(Money, FirstControllerStaysTheInstance) {
    kw::Engine::Get().Reset();
    // Set to another rate first, so that the 60 below can only come from the controller.
    kw::Application::targetFrameRate = 30;
    kw::Scene& scene = *kw::SceneManager::GetActiveScene();
    auto* first = scene.CreateGameObject("Game")->AddComponent<GameManager>();
    scene.CreateGameObject("Other")->AddComponent<GameManager>();
    EXPECT_EQ(GameManager::instance.Get(), first);
    EXPECT_EQ(kw::Application::targetFrameRate, 60);
    kw::SceneManager::UnloadAll();
    // The instance must empty with its scene, or a later controller would find the place taken.
    EXPECT_FALSE(GameManager::instance);
}

} // namespace
