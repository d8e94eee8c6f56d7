// Saves during play: what a kill can lose is bounded by the autosave interval, and a save is written only
// when the progress changed.
#include "tests/game/core/GameSceneFixture.h"

using game::DataManager;
using game_test::GameSceneTest;

namespace {

class AutosaveTest : public GameSceneTest {};

TEST_F(AutosaveTest, EarningsReachTheFileWithinTheIntervalAndAnUnchangedGameWritesNothing) {
    Launch();
    DataManager* save = DataManager::instance.Get();
    ASSERT_NE(save, nullptr);
    const long long before = save->Autosaves();

    gm->Money += 500; // earned by pieces, no upgrade, no stage change
    const double earned = gm->Money;
    Run(DataManager::AUTOSAVE_INTERVAL - 0.5f);
    EXPECT_NE(Stored().Money, earned) << "saved before the interval";
    Run(1.0f);
    EXPECT_EQ(Stored().Money, earned);
    EXPECT_EQ(save->Autosaves(), before + 1);

    // Nothing changed: the timer passes without a write.
    Run(2 * DataManager::AUTOSAVE_INTERVAL);
    EXPECT_EQ(save->Autosaves(), before + 1);

    // A level bought on the stage counts as a change too.
    gm->Current_Income_Level += 1;
    Run(DataManager::AUTOSAVE_INTERVAL + 0.1f);
    EXPECT_EQ(save->Autosaves(), before + 2);
    EXPECT_EQ(Stored().Income_Level[0], gm->Current_Income_Level);
}

TEST_F(AutosaveTest, AStageChangeAfterAnAutosaveReloadsTheMoneyJustSaved) {
    Launch();
    gm->Money = 2000;
    Run(DataManager::AUTOSAVE_INTERVAL + 0.1f);
    ASSERT_EQ(Stored().Money, 2000);
    gm->Money = 3000; // earned after the autosave
    Frame();          // the button follows the money a frame later
    ASSERT_TRUE(gm->NextLevel_Button->interactable);
    gm->NextLevel_Button->onClick.Invoke(); // pays 1000 and saves, then the stage set-up reloads the record
    EXPECT_EQ(gm->Current_Stage_Level, 1);
    EXPECT_EQ(gm->Money, 2000);
    EXPECT_EQ(Stored().Money, 2000);
}

} // namespace
