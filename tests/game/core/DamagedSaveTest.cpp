// Start-up from save files that parse but hold values no stage can have: the game bounds them, says which
// file and field it changed, and plays on.
#include "tests/game/core/GameSceneFixture.h"

#include <climits>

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

TEST_F(DamagedSaveTest, LevelsAboveTheStagesMaximumAreLimitedWithAWarningAndSavedLimited) {
    GameData record;
    record.Max_Stage_Level = 1;
    record.Stage_Level = 1;
    // The object level drives a loop over the stage's parts; a million of them used to mean a million
    // error lines before the first frame, and 2e9 a start that never ends.
    record.Object_Level = {1'000'000, 3, 0, 0, 0, 0};
    record.Popcorn_Level = {INT_MAX, 4, 0, 0, 0, 0};
    record.Income_Level = {7, 101, 0, 0, 0, 0};
    record.Money = 50;
    StoreRecord(record);

    Launch();
    ASSERT_EQ(gm->Current_Stage_Level, 1);
    const game::StageManager* s0 = StageOf(0);
    const game::StageManager* s1 = StageOf(1);
    ASSERT_TRUE(s0 && s1);
    EXPECT_EQ(s0->Object_Level, s0->Obj_Max_Level);
    EXPECT_EQ(s0->Popcorn_Level, POPCORN_MAX_LEVEL);
    EXPECT_EQ(s0->Income_Level, 7); // within the maximum: untouched
    EXPECT_EQ(s1->Income_Level, s1->Income_Max_Level);
    EXPECT_EQ(s1->Popcorn_Level, 4);
    EXPECT_EQ(gm->Current_Income_Level, s1->Income_Max_Level);

    for (const char* field : {"'Object_Level[0]'", "'Popcorn_Level[0]'", "'Income_Level[1]'"})
        EXPECT_EQ(WarningsAbout(field), 1) << field << "\n" << log.Joined();
    EXPECT_EQ(WarningsAbout("'Income_Level[0]'"), 0);
    EXPECT_LT(log.Lines().size(), 200u) << "the start-up wrote a flood of lines";

    // The start-up saves store the limited levels, so the next start has nothing to correct.
    const GameData stored = Stored();
    EXPECT_EQ(stored.Object_Level[0], s0->Obj_Max_Level);
    EXPECT_EQ(stored.Popcorn_Level[0], POPCORN_MAX_LEVEL);
    EXPECT_EQ(stored.Income_Level[1], s1->Income_Max_Level);
    EXPECT_EQ(stored.Money, 50);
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
