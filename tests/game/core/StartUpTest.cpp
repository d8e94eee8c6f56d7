#include "platform/engine/WallClock.h"
#include "tests/game/core/GameSceneFixture.h"

using game::GameData;
using game::GameManager;
using game_test::GameSceneTest;
using game_test::StageProbe;

namespace {

struct StartUpCase {
    const char* name;
    std::optional<GameData> record; // empty: a first run
    int onScreen;
    std::vector<nlohmann::json> attempts;
};

void PrintTo(const StartUpCase& c, std::ostream* os) {
    *os << c.name;
}

GameData Reached3() {
    GameData d;
    d.Max_Stage_Level = 3;
    d.Stage_Level = 1;
    d.Popcorn_Level = {1, 2, 3, 4, 0, 0};
    d.Income_Level = {5, 6, 7, 8, 0, 0};
    d.Object_Level = {0, 1, 0, 2, 0, 0};
    d.Money = 777;
    return d;
}

class StartUpTest : public GameSceneTest, public ::testing::WithParamInterface<StartUpCase> {};

// Start-up makes every reached stage in order, saving after each: each stage object finds the save made
// on the stage before it. The highest stays on screen, and only a player who has not cleared stage 1 is
// reported as attempting it.
TEST_P(StartUpTest, EveryReachedStageIsSetUpInOrderAndSavedAfterEach) {
    const StartUpCase& c = GetParam();
    if (c.record) StoreRecord(*c.record);
    constexpr double SAVED_AT = 1'800'000'000;
    kw::WallClock::SetSource([] { return SAVED_AT; });
    Launch();
    const GameData before = c.record.value_or(GameData{});

    ASSERT_EQ(StageProbe::visits.size(), size_t(c.onScreen + 1));
    for (int i = 0; i <= c.onScreen; ++i) {
        EXPECT_EQ(StageProbe::visits[i].stage, i);
        // Stage i is made after the save of stage i - 1 and before its own.
        if (i == 0)
            EXPECT_EQ(StageProbe::visits[i].storedStage,
                      c.record ? std::optional<int>(before.Stage_Level) : std::nullopt);
        else
            EXPECT_EQ(StageProbe::visits[i].storedStage, i - 1);
    }
    EXPECT_EQ(gm->Current_Stage_Level, c.onScreen);
    EXPECT_EQ(ActiveStages(), std::vector<int>{c.onScreen});
    for (int i = c.onScreen + 1; i < GameManager::STAGE_COUNT; ++i)
        EXPECT_FALSE(gm->Stage_Group[i]) << "stage " << i << " is not reached";

    // The last save is the one after the stage on screen; nothing of the player's progress is lost.
    GameData expected = before;
    expected.Stage_Level = c.onScreen;
    expected.Last_Save_Time = SAVED_AT;
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(gm->Money, before.Money);

    // Every reached stage took its levels from the record and reported its income per piece.
    for (int i = 0; i <= c.onScreen; ++i) {
        EXPECT_EQ(StageOf(i)->Popcorn_Level, before.Popcorn_Level[i]);
        EXPECT_EQ(StageOf(i)->Income_Level, before.Income_Level[i]);
        EXPECT_EQ(StageOf(i)->Object_Level, before.Object_Level[i]);
        EXPECT_DOUBLE_EQ(gm->Stage_Income[i],
                         GameManager::IncomeAtLevel(1 << i, 1.1f, before.Income_Level[i]));
    }
    EXPECT_EQ(gm->Current_Popcorn_Level, before.Popcorn_Level[c.onScreen]);
    EXPECT_EQ(gm->_maincam->backgroundColor, kw::Color::FromRGB8(COLOR[c.onScreen][0], COLOR[c.onScreen][1],
                                                                 COLOR[c.onScreen][2], COLOR[c.onScreen][3]));

    std::vector<nlohmann::json> attempts;
    for (const auto& e : Events()) {
        EXPECT_EQ(e.name, "Try") << "start-up sends attempts only";
        attempts.push_back(e.params);
    }
    EXPECT_EQ(attempts, c.attempts);

    // The in-game ad boards of the reached stages are off.
    for (int i = 0; i <= c.onScreen; ++i)
        EXPECT_FALSE(StageOf(i)->stage_ads->activeSelf()) << "stage " << i;
}

INSTANTIATE_TEST_SUITE_P(Saves, StartUpTest,
                         ::testing::Values(StartUpCase{"fresh", std::nullopt, 0, {{{"Stage", "Stage 001"}}}},
                                           StartUpCase{"reached3", Reached3(), 3, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

using StartUpErrorTest = GameSceneTest;

TEST_F(StartUpErrorTest, AMissingTemplateIsReportedAndSkippedWithoutLosingTheReachedStage) {
    GameData reached2;
    reached2.Max_Stage_Level = 2;
    reached2.Money = 50;
    StoreRecord(reached2);
    RemoveStage(1);
    Launch();

    bool named = false;
    for (const auto& line : log.AtLeast(kw::LogLevel::Error))
        named = named || (line.message.find("Prefab/Stage/Stage_1") != std::string::npos &&
                          line.context.find("GameManager") != std::string::npos);
    EXPECT_TRUE(named) << log.Joined();
    EXPECT_TRUE(gm->Stage_Group[0]);
    EXPECT_FALSE(gm->Stage_Group[1]);
    EXPECT_EQ(gm->Current_Stage_Level, 2);
    EXPECT_EQ(ActiveStages(), std::vector<int>{2});
    EXPECT_EQ(Stored().Max_Stage_Level, 2);
    EXPECT_EQ(Stored().Money, 50);
}

} // namespace
