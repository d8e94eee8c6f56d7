// Start-up from save files that parse but hold values no stage can have: the game bounds them, says which
// file and field it changed, and plays on.
#include "tests/game/core/GameSceneFixture.h"

#include <climits>
#include <cmath>

using game::GameData;
using game_test::GameSceneTest;

namespace {

class DamagedSaveTest : public GameSceneTest {
  protected:
    // Warnings that name the save file and the field.
    int WarningsAbout(const std::string& field) const {
        int n = 0;
        for (const auto& l : log.AtLeast(kw::LogLevel::Warning))
            n +=
                l.message.find(SaveFile()) != std::string::npos && l.message.find(field) != std::string::npos;
        return n;
    }
};

// A build with higher maxima may have raised them: the levels stay as saved, the stage treats them as at its
// maximum, and they earn what they are worth.
TEST_F(DamagedSaveTest, LevelsAboveTheStagesMaximumAreKeptShowTheMaximumAndPayTheirIncome) {
    WriteStage(0, {{"Popcorn_Max_Level", 5}, {"Income_Max_Level", 5}, {"Obj_Max_Level", 5}});
    GameData record;
    record.Popcorn_Level = {7, 0, 0, 0, 0, 0};
    record.Income_Level = {9, 0, 0, 0, 0, 0};
    record.Object_Level = {2, 0, 0, 0, 0, 0};
    record.Money = 1e12;
    StoreRecord(record);

    Launch();
    game::StageManager* s0 = StageOf(0);
    ASSERT_TRUE(s0);
    EXPECT_EQ(s0->Popcorn_Level, 7);
    EXPECT_EQ(s0->Income_Level, 9);
    EXPECT_EQ(gm->Current_Popcorn_Level, 7);
    EXPECT_EQ(gm->Current_Income_Level, 9);
    ASSERT_TRUE(gm->Upgrade_Button_Text[0] && gm->Upgrade_Button_Text[1] && gm->Upgrade_Button_Text[2]);
    EXPECT_EQ(gm->Upgrade_Button_Text[0]->text, "最大");
    EXPECT_EQ(gm->Upgrade_Button_Text[1]->text, "最大");
    EXPECT_NE(gm->Upgrade_Button_Text[2]->text, "最大") << "the object level 2 is below its maximum";
    // U x L + U x T^L at the saved level 9, with U = 1 and T = 1.1 on this stage: not the 6.6 of level 5.
    const double income9 = 1 * 9 + std::pow(1.1, 9);
    EXPECT_NEAR(gm->Current_Up_Income, income9, 1e-4 * income9);
    EXPECT_NEAR(gm->Stage_Income[0], income9, 1e-4 * income9);

    // Nothing can be bought past the maximum, however rich.
    gm->Popcorn_Upgrade();
    gm->Income_Upgrade();
    EXPECT_EQ(gm->Current_Popcorn_Level, 7);
    EXPECT_EQ(gm->Current_Income_Level, 9);
    EXPECT_EQ(gm->Money, 1e12);
    Run(1);
    game::DataManager::instance->Save_Data();
    const GameData stored = Stored();
    EXPECT_EQ(stored.Popcorn_Level[0], 7);
    EXPECT_EQ(stored.Income_Level[0], 9);
    EXPECT_EQ(WarningsAbout("Level"), 0) << "nothing to correct: " << log.Joined();
}

// Levels of 2e9 once kept the start from ever ending; every loop and count they drive is bounded.
TEST_F(DamagedSaveTest, HugeLevelsStartAndPlayWithoutAFloodOfLines) {
    GameData record;
    record.Max_Stage_Level = 1;
    record.Stage_Level = 1;
    record.Object_Level = {2'000'000'000, INT_MAX, 0, 0, 0, 0};
    record.Popcorn_Level = {INT_MAX, 2'000'000'000, 0, 0, 0, 0};
    record.Income_Level = {2'000'000'000, INT_MAX, 0, 0, 0, 0};
    record.Money = 50;
    StoreRecord(record);

    Launch();
    ASSERT_EQ(gm->Current_Stage_Level, 1);
    EXPECT_EQ(gm->Current_Popcorn_Level, 2'000'000'000);
    EXPECT_EQ(gm->Current_Object_Level, INT_MAX);
    Run(2);
    EXPECT_LT(log.Lines().size(), 200u) << "the start-up wrote a flood of lines";
    const GameData stored = Stored();
    EXPECT_EQ(stored.Object_Level, record.Object_Level);
    EXPECT_EQ(stored.Popcorn_Level, record.Popcorn_Level);
    EXPECT_EQ(stored.Income_Level, record.Income_Level);
    EXPECT_EQ(stored.Money, 50);
}

TEST_F(DamagedSaveTest, ANegativeLevelBecomesZeroWithOneWarningNamingFileAndField) {
    GameData record;
    record.Max_Stage_Level = 2;
    record.Stage_Level = 2;
    record.Popcorn_Level = {1, 0, -3, 0, 0, 0};
    record.Object_Level = {0, INT_MIN, 0, 0, 0, 0};
    StoreRecord(record);

    Launch();
    EXPECT_EQ(StageOf(2)->Popcorn_Level, 0);
    EXPECT_EQ(StageOf(1)->Object_Level, 0);
    EXPECT_EQ(StageOf(0)->Popcorn_Level, 1);
    EXPECT_EQ(WarningsAbout("'Popcorn_Level[2]' is -3, below 0; using 0"), 1) << log.Joined();
    EXPECT_EQ(WarningsAbout("'Object_Level[1]'"), 1) << log.Joined();
    const GameData stored = Stored();
    EXPECT_EQ(stored.Popcorn_Level[2], 0);
    EXPECT_EQ(stored.Object_Level[1], 0);
    EXPECT_EQ(stored.Popcorn_Level[0], 1);
}

TEST_F(DamagedSaveTest, NegativeMoneyInTheSaveIsReplacedOnceWithAWarningNamingFileAndField) {
    GameData record;
    record.Money = -5;
    StoreRecord(record);
    Launch();
    EXPECT_EQ(gm->Money, game::DataManager::NEGATIVE_MONEY_REPLACEMENT);
    EXPECT_EQ(WarningsAbout("'Money'"), 1) << log.Joined();
    EXPECT_EQ(Stored().Money, game::DataManager::NEGATIVE_MONEY_REPLACEMENT);
}

TEST_F(DamagedSaveTest, NegativeMoneyDuringPlayIsStoredAsTheReplacementAndLogged) {
    Launch();
    gm->Money = -1;
    game::DataManager::instance->Save_Data();
    EXPECT_EQ(Stored().Money, game::DataManager::NEGATIVE_MONEY_REPLACEMENT);
    EXPECT_EQ(WarningsAbout("'Money'"), 1) << log.Joined();
}

} // namespace
