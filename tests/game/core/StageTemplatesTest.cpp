// The templates the game ships: what the controller and the machine rely on, and a machine that works.
#include "tests/game/core/GameSceneFixture.h"

#include "game/machine/Goal.h"
#include "game/machine/Spawner.h"
#include "platform/ui/Canvas.h"

#include <set>

using game::GameData;
using game::GameManager;
using game::Goal;
using game::Spawner;
using game::StageManager;
using game_test::GameSceneTest;

namespace {

class StageTemplatesTest : public GameSceneTest {
  protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        UseShippedAssets();
    }
};

TEST_F(StageTemplatesTest, EveryStageHasTheSpawnerDoorsGoalsAndPricesTheGameReliesOn) {
    Launch(); // the spawners want a controller to wake under
    const std::size_t linesBefore = log.Lines().size();
    std::set<Spawner::Obj_Type> kinds;
    std::set<std::array<std::uint8_t, 4>> colours;
    double lastPrice = 0;
    for (int i = 0; i < GameManager::STAGE_COUNT; ++i) {
        SCOPED_TRACE("stage " + std::to_string(i));
        kw::GameObject* root = kw::Resources::Instantiate("Prefab/Stage/Stage_" + std::to_string(i));
        ASSERT_NE(root, nullptr) << kw::Resources::LastError();
        auto* stage = root->GetComponent<StageManager>();
        ASSERT_NE(stage, nullptr);
        Spawner* spawner = stage->_spawner.Get();
        ASSERT_NE(spawner, nullptr);
        EXPECT_TRUE(spawner->Spawn_Pos && spawner->Waiting_Pool && spawner->Using_Pool);
        EXPECT_GT(spawner->Power, 0);
        kinds.insert(spawner->_obj);
        if (i == 1) {
            EXPECT_EQ(spawner->_obj, Spawner::Obj_Type::Gem);
        }

        ASSERT_GE(stage->Off_Object.size(), size_t(StageManager::OFF_OBJECT_MIN_SIZE));
        for (int k = 0; k < StageManager::OFF_OBJECT_MIN_SIZE; ++k)
            EXPECT_TRUE(stage->Off_Object[k]) << "Off_Object " << k;
        EXPECT_TRUE(stage->OffObject(StageManager::OFF_DOOR_CLOSED_A)->activeSelf());
        EXPECT_TRUE(stage->OffObject(StageManager::OFF_DOOR_CLOSED_B)->activeSelf());
        EXPECT_FALSE(stage->OffObject(StageManager::OFF_DOOR_OPEN)->activeSelf());
        ASSERT_EQ(int(stage->Add_Object.size()), stage->Obj_Max_Level);
        for (const auto& part : stage->Add_Object)
            EXPECT_TRUE(part && !part->activeSelf()); // revealed by object levels only
        EXPECT_TRUE(stage->stage_ads);

        // Every goal recycles into this stage's own pool, or its pieces would never come back.
        const auto goals = root->GetComponentsInChildren<Goal>(true);
        ASSERT_FALSE(goals.empty());
        for (Goal* goal : goals)
            EXPECT_EQ(goal->_waiting_Pool.Get(), spawner->Waiting_Pool.Get());

        EXPECT_TRUE(colours.insert(stage->BackGround_Color).second) << "each stage has its own colour";
        if (i < GameManager::LAST_STAGE) {
            EXPECT_GT(stage->NextLevel_Price, lastPrice);
            lastPrice = stage->NextLevel_Price;
        }
        root->SetActive(false);
    }
    EXPECT_EQ(kinds.size(), 4u) << "every kind of piece has a stage";

    kw::GameObject* text = kw::Resources::Instantiate(GameManager::FLOATING_MONEY_TEMPLATE);
    ASSERT_NE(text, nullptr) << kw::Resources::LastError();
    auto* canvas = text->GetComponent<kw::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->isWorldSpace());
    ASSERT_GE(text->transform()->childCount(), 2);
    EXPECT_NE(text->transform()->GetChild(1)->gameObject()->GetComponent<kw::UI::Text>(), nullptr);
    const auto lines = log.Lines();
    for (std::size_t k = linesBefore; k < lines.size(); ++k)
        EXPECT_LT(lines[k].level, kw::LogLevel::Warning) << lines[k].message;
}

// Each machine carries what it releases to a goal: of the pieces no longer in flight, at least nine in
// ten were paid, and the money came in.
TEST_F(StageTemplatesTest, EveryMachineDeliversItsPiecesToAGoal) {
    for (int i = 0; i < GameManager::STAGE_COUNT; ++i) {
        SCOPED_TRACE("stage " + std::to_string(i));
        TearDown();
        SetUp();
        GameData record;
        record.Max_Stage_Level = i;
        StoreRecord(record);
        Launch();
        ASSERT_EQ(gm->Current_Stage_Level, i);
        for (int tap = 0; tap < 60; ++tap) {
            input.TouchDown(0, {270, 480});
            Frame();
            input.TouchUp(0, {270, 480});
            Run(0.25f);
        }
        Run(10);
        const Spawner* spawner = gm->_spawner.Get();
        ASSERT_NE(spawner, nullptr);
        const long long settled = spawner->Stats.Released - spawner->InUse();
        EXPECT_GT(spawner->Stats.Released, 100);
        EXPECT_GT(settled, spawner->Stats.Released / 2);
        EXPECT_GE(double(spawner->Stats.Paid), 0.9 * double(settled))
            << spawner->Stats.Paid << " paid of " << settled << " settled, " << spawner->Stats.Returned
            << " returned by the floor";
        EXPECT_GT(gm->Money, 0);
        EXPECT_GT(gm->Floating_Count, 0);
    }
}

} // namespace
