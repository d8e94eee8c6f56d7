// The templates the game ships: what the controller and the machine rely on, and a machine that works.
#include "tests/game/core/GameSceneFixture.h"

#include "game/machine/ColorChanger.h"
#include "game/machine/Compressor.h"
#include "game/machine/Goal.h"
#include "game/machine/KettleSquash.h"
#include "game/machine/MeshChanger.h"
#include "game/machine/Spawner.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"

#include <array>
#include <cmath>
#include <set>

using game::GameData;
using game::GameManager;
using game::Goal;
using game::Spawner;
using game::StageManager;
using game_test::GameSceneTest;

namespace {

// These tests run on the shipped templates, not the fixture's own. The switch sits in SetUp, so it
// is also made again when a test calls SetUp by hand to start a new scene.
class StageTemplatesTest : public GameSceneTest {
  protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        UseShippedAssets();
    }
    // A fresh object of stage template i, or null (with the reason as a failure).
    static StageManager* MakeStage(int i) {
        // The index goes straight into the template name, so i = 2 loads Prefab/Stage/Stage_2.
        kw::GameObject* root = kw::Resources::Instantiate("Prefab/Stage/Stage_" + std::to_string(i));
        if (!root) {
            // ADD_FAILURE records the failure and carries on; the ASSERT macros can't be used here
            // because the function returns a value.
            ADD_FAILURE() << kw::Resources::LastError();
            return nullptr;
        }
        auto* stage = root->GetComponent<StageManager>();
        // This check doesn't stop the function, so null can still be returned and each caller
        // asserts on the result.
        EXPECT_NE(stage, nullptr) << "no StageManager on the root";
        return stage;
    }
};

TEST_F(StageTemplatesTest, EveryStageHasTheSpawnerDoorsGoalsAndPricesTheGameReliesOn) {
    Launch(); // the spawners want a controller to wake under
    // Marks the end of what Launch logged: the check at the end of the test judges only the lines
    // written after it.
    const std::size_t linesBefore = log.Lines().size();
    std::set<Spawner::Obj_Type> kinds;
    std::set<std::array<std::uint8_t, 4>> colours;
    // Starting from 0 makes the first stage's price have to be positive.
    double lastPrice = 0;
    for (int i = 0; i < GameManager::STAGE_COUNT; ++i) {
        SCOPED_TRACE("stage " + std::to_string(i));
        StageManager* stage = MakeStage(i);
        ASSERT_NE(stage, nullptr);
        kw::GameObject* root = stage->gameObject();
        Spawner* spawner = stage->_spawner.Get();
        ASSERT_NE(spawner, nullptr);
        EXPECT_TRUE(spawner->Spawn_Pos && spawner->Waiting_Pool && spawner->Using_Pool);
        EXPECT_GT(spawner->Power, 0);
        kinds.insert(spawner->_obj);
        if (i == 1) {
            EXPECT_EQ(spawner->_obj, Spawner::Obj_Type::Gem);
        }

        // Fatal on purpose, since the loop and the door checks below need these entries to exist.
        ASSERT_GE(stage->Off_Object.size(), size_t(StageManager::OFF_OBJECT_MIN_SIZE));
        for (int k = 0; k < StageManager::OFF_OBJECT_MIN_SIZE; ++k)
            EXPECT_TRUE(stage->Off_Object[k]) << "Off_Object " << k;
        EXPECT_TRUE(stage->OffObject(StageManager::OFF_DOOR_CLOSED_A)->activeSelf());
        EXPECT_TRUE(stage->OffObject(StageManager::OFF_DOOR_CLOSED_B)->activeSelf());
        EXPECT_FALSE(stage->OffObject(StageManager::OFF_DOOR_OPEN)->activeSelf());
        // One part for each object level: with five parts, level 3 shows parts 0 to 2 and level 5
        // shows them all.
        ASSERT_EQ(int(stage->Add_Object.size()), stage->Obj_Max_Level);
        for (const auto& part : stage->Add_Object)
            EXPECT_TRUE(part && !part->activeSelf()); // revealed by object levels only
        EXPECT_TRUE(stage->stage_ads);

        // Every goal recycles into this stage's own pool, or its pieces would never come back.
        const auto goals = root->GetComponentsInChildren<Goal>(true);
        // Without a goal the loop below would pass having checked nothing.
        ASSERT_FALSE(goals.empty());
        for (Goal* goal : goals)
            EXPECT_EQ(goal->_waiting_Pool.Get(), spawner->Waiting_Pool.Get());

        // insert reports false in second when an earlier stage already put the same four bytes in
        // the set.
        EXPECT_TRUE(colours.insert(stage->BackGround_Color).second) << "each stage has its own colour";
        // Prices must rise strictly from stage to stage. The last stage is left out, so its price
        // is not checked.
        if (i < GameManager::LAST_STAGE) {
            EXPECT_GT(stage->NextLevel_Price, lastPrice);
            lastPrice = stage->NextLevel_Price;
        }
        // The stage is only switched off, not destroyed, so it is not left active beside the next
        // one.
        root->SetActive(false);
    }
    EXPECT_EQ(kinds.size(), 4u) << "every kind of piece has a stage";

    kw::GameObject* text = kw::Resources::Instantiate(GameManager::FLOATING_MONEY_TEMPLATE);
    ASSERT_NE(text, nullptr) << kw::Resources::LastError();
    auto* canvas = text->GetComponent<kw::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->isWorldSpace());
    // Child 1 is read next and must hold the text, so at least two children are needed.
    ASSERT_GE(text->transform()->childCount(), 2);
    EXPECT_NE(text->transform()->GetChild(1)->gameObject()->GetComponent<kw::UI::Text>(), nullptr);
    const auto lines = log.Lines();
    for (std::size_t k = linesBefore; k < lines.size(); ++k)
        EXPECT_LT(lines[k].level, kw::LogLevel::Warning) << lines[k].message;
}

// The parts that change pieces have looks to give them, the kettle answers its own spawner, and the cover
// stands in front of the part that replaces it.
TEST_F(StageTemplatesTest, DyesPressesKettlesAndCoversAreWiredToWhatTheyShow) {
    Launch();
    std::set<int> typeNums;
    int presses = 0;
    auto meshExists = [](const std::string& name) {
        std::vector<kw::Vector3> vertices;
        std::vector<uint32_t> indices;
        return kw::RenderSystem::MeshGeometry(name, vertices, indices);
    };
    for (int i = 0; i < GameManager::STAGE_COUNT; ++i) {
        SCOPED_TRACE("stage " + std::to_string(i));
        StageManager* stage = MakeStage(i);
        ASSERT_NE(stage, nullptr);
        kw::GameObject* root = stage->gameObject();

        const auto dyes = root->GetComponentsInChildren<game::ColorChanger>(true);
        std::set<std::array<float, 3>> stationColours;
        // The store sells plain, pink and blue: the machine as it first stands (no part bought yet) has a
        // station of each dye, or one box stays empty until the player buys parts.
        std::set<int> baseTypeNums;
        for (game::ColorChanger* dye : dyes) {
            typeNums.insert(dye->TypeNum);
            if (dye->gameObject()->activeInHierarchy()) baseTypeNums.insert(dye->TypeNum);
            ASSERT_FALSE(dye->_ChangeMat.empty()) << dye->Path();
            // A station dyes in its own colour: two stations of a stage never share their first shade.
            const kw::Color c = dye->_ChangeMat[0];
            EXPECT_TRUE(stationColours.insert({c.r, c.g, c.b}).second) << dye->Path();
        }
        EXPECT_EQ(baseTypeNums, (std::set<int>{1, 2})) << "both dyes before any part is bought";
        for (game::Compressor* press : root->GetComponentsInChildren<game::Compressor>(true)) {
            ++presses;
            EXPECT_TRUE(meshExists(press->Change_Mesh)) << press->Path() << ": " << press->Change_Mesh;
            EXPECT_TRUE(press->Change_Mesh.ends_with("_Pressed")) << press->Path();
        }
        for (game::MeshChanger* shaper : root->GetComponentsInChildren<game::MeshChanger>(true))
            EXPECT_TRUE(meshExists(shaper->Change_Mesh)) << shaper->Path() << ": " << shaper->Change_Mesh;

        const auto kettles = root->GetComponentsInChildren<game::KettleSquash>(true);
        ASSERT_EQ(kettles.size(), 1u);
        EXPECT_EQ(kettles[0]->_spawner.Get(), stage->_spawner.Get());

        ASSERT_GE(stage->Off_Num, 1);
        ASSERT_LE(stage->Off_Num, int(stage->Add_Object.size()));
        const kw::Vector3 cover = stage->Off_Object[0]->transform()->position();
        const kw::Vector3 part = stage->Add_Object[size_t(stage->Off_Num - 1)]->transform()->position();
        EXPECT_LT(std::hypot(cover.x - part.x, cover.y - part.y), 1.0f)
            << "the cover at (" << cover.x << ", " << cover.y << ") hides nothing of the part at (" << part.x
            << ", " << part.y << ")";
        EXPECT_LT(cover.z, part.z) << "the cover stands in front";
        root->SetActive(false);
    }
    EXPECT_EQ(typeNums, (std::set<int>{1, 2})) << "both dyed kinds, so every store product is made";
    EXPECT_GE(presses, 1);
}

// Each machine carries what it releases to a goal: of the pieces no longer in flight, at least nine in
// ten were paid, and the money came in.
TEST_F(StageTemplatesTest, EveryMachineDeliversItsPiecesToAGoal) {
    for (int i = 0; i < GameManager::STAGE_COUNT; ++i) {
        SCOPED_TRACE("stage " + std::to_string(i));
        // The framework has already run SetUp once, so each pass first ends the scene before it
        // and then builds its own. The framework's closing TearDown ends the last one.
        TearDown();
        SetUp();
        GameData record;
        // Start-up leaves the highest reached stage on screen, so this picks the stage under test.
        // The record has to be stored before Launch reads it.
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
        // Ten seconds without taps let pieces still on their way reach a goal or the floor.
        Run(10);
        const Spawner* spawner = gm->_spawner.Get();
        ASSERT_NE(spawner, nullptr);
        // Pieces still out are neither paid nor lost yet, so they are left out. With 200 released
        // and 20 in use, 180 are settled: more than the 100 needed below, and at least 162 of them
        // must be paid.
        const long long settled = spawner->Stats.Released - spawner->InUse();
        EXPECT_GT(spawner->Stats.Released, 100);
        // Keeps the paid share below from being judged on a handful of pieces while most are still
        // out.
        EXPECT_GT(settled, spawner->Stats.Released / 2);
        EXPECT_GE(double(spawner->Stats.Paid), 0.9 * double(settled))
            << spawner->Stats.Paid << " paid of " << settled << " settled, " << spawner->Stats.Returned
            << " returned by the floor";
        EXPECT_GT(gm->Money, 0);
        EXPECT_GT(gm->Floating_Count, 0);
    }
}

} // namespace
