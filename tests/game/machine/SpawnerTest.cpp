#include "game/machine/Spawner.h"
#include "game/core/GameManager.h"
#include "game/core/StageManager.h"
#include "game/machine/GameMachineTypes.h"
#include "game/machine/Popcorn.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/input/Input.h"
#include "platform/input/InputState.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"
#include "tests/game/GameWorld.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using game::GameManager;
using game::Popcorn;
using game::Spawner;
using game::StageManager;

namespace {

constexpr float FRAME = 1.0f / 60.0f;
constexpr int STAGE = 2;

// The controller as the spawner reaches it, noting every sound and pulse asked for; what the controller
// does with them is its own tests' business.
class ListeningController : public GameManager {
  public:
    void Sound(int _num, int audio_num) override { sounds->push_back({_num, audio_num}); }
    void Vibe(int _num) override { vibes->push_back(_num); }
    std::vector<std::pair<int, int>>* sounds = nullptr;
    std::vector<int>* vibes = nullptr;
};

// One stage with its spawner, pools and door parts, under a controller whose object stays inactive: its
// public fields are the contract the spawner reads and writes, its own loops are not under test here.
// No physics steps run, so released pieces stay in the using pool where the spawner put them.
class SpawnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game_test::FreshGameWorld(11);
        sounds.clear();
        vibes.clear();
        nextFinger = 0;
        kw::Input::SetCurrent(&input);
        loop.Reset(); // a case may set the fixture up again
        loop.Add(kw::FramePhase::Input, [this](float) {
            input.BeginFrame(kw::Time::realtimeSinceStartup);
            input.EndFrame();
        });

        scene = kw::SceneManager::GetActiveScene();
        kw::GameObject* controller = scene->CreateGameObject("GameManager");
        controller->SetActive(false);
        auto* listening = controller->AddComponent<ListeningController>();
        listening->sounds = &sounds;
        listening->vibes = &vibes;
        gm = listening;
        GameManager::instance = gm;
        gm->Current_Stage_Level = STAGE;
        gm->TapToSpawn_Img = Object("TapToSpawn_Img", nullptr, false);
        gm->Fever_Img_Group = Object("Fever_Img_Group", nullptr, true);
        gm->Fever_Effect = Object("Fever_Effect", nullptr, true);
        gm->_maincam = Object("Main Camera", nullptr, true)->AddComponent<kw::Camera>();

        kw::GameObject* root = Object("Stage_2", nullptr, true);
        stage = root->AddComponent<StageManager>();
        stage->BackGround_Color = {51, 102, 153, 255};
        for (int i = 0; i < 5; ++i)
            stage->Off_Object.push_back(
                Object("Off_" + std::to_string(i), root, i != StageManager::OFF_DOOR_OPEN));

        spawnerObject = Object("Spawner", root, false);
        spawner = spawnerObject->AddComponent<Spawner>();
        launch = Object("Launch", spawnerObject, true)->transform(); // first child: the default Spawn_Pos
        launch->SetPosition({1, 5, 2});
        spawner->Waiting_Pool = Object("Waiting_Pool", root, true)->transform();
        spawner->Using_Pool = Object("Using_Pool", root, true)->transform();
        spawner->Base_Mat = {kw::Color{0.9f, 0.9f, 0.8f}, kw::Color{1, 0.8f, 0}};
        spawner->Power = 10;
        // Automatic spawns stay out of the way unless a test brings the timer to its interval.
        spawner->Auto_Spawn_Interval = 1e6f;
        spawner->Start_Pool_Size = 30;
        spawner->Add_Pool_Size = 10;
    }
    void TearDown() override {
        game_test::ClearGameWorld();
        kw::Input::SetCurrent(nullptr);
    }

    kw::GameObject* Object(const std::string& name, kw::GameObject* parent, bool active) {
        kw::GameObject* go = scene->CreateGameObject(name, parent ? parent->transform() : nullptr);
        go->SetActive(active);
        return go;
    }
    // Enables the spawner and runs its first frame, which fills the pool.
    void Begin() {
        spawnerObject->SetActive(true);
        Frame();
    }
    void Frame() { loop.RunFrame(FRAME); }
    void Run(float seconds) {
        const double until = kw::Time::time + seconds - 1e-4;
        while (kw::Time::time < until)
            Frame();
    }
    // Runs until game time t (seconds since the test began).
    void RunUntil(double t) {
        while (kw::Time::time + 1e-4 < t)
            Frame();
    }
    // Fingers that go down together on the next frame and lift on the one after.
    void Tap(int fingers = 1) {
        std::vector<int> ids;
        for (int i = 0; i < fingers; ++i) {
            ids.push_back(nextFinger++);
            input.TouchDown(ids.back(), {200, 300});
        }
        Frame();
        for (int id : ids)
            input.TouchUp(id);
    }
    int Out() const { return spawner->Using_Pool->childCount(); }
    int Free() const { return spawner->Waiting_Pool->childCount(); }
    long long Released() const { return spawner->Stats.Released; }
    bool Shown(int offIndex) const { return stage->Off_Object[offIndex]->activeSelf(); }
    int SoundsOf(int clip) const {
        int n = 0;
        for (auto& s : sounds)
            n += s == std::pair{clip, 0};
        return n;
    }

    kw::InputState input;
    kw::FrameLoop loop;
    kw::Scene* scene = nullptr;
    GameManager* gm = nullptr;
    StageManager* stage = nullptr;
    kw::GameObject* spawnerObject = nullptr;
    Spawner* spawner = nullptr;
    kw::Transform* launch = nullptr;
    std::vector<std::pair<int, int>> sounds;
    std::vector<int> vibes;
    int nextFinger = 0;
};

TEST_F(SpawnerTest, SpawnCountsAndEstimateFollowThePopcornLevelAndTheSpawnBoost) {
    struct Case {
        int level;
        bool boost;
        int tap, autoCount;
        double estimate; // tap × 4 + auto
    };
    const Case cases[] = {
        {0, false, 2, 1, 9},  {1, false, 2, 2, 10}, // half the level, truncated
        {3, false, 3, 4, 16}, {3, true, 5, 8, 28}, // the boost doubles auto but adds the whole level to a tap
        {5, false, 4, 6, 22}, {6, true, 8, 14, 46},
    };
    gm->Order_State = GameManager::Order::Spawn;
    Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.boost ? " with" : " without") + " the boost");
        gm->RV_Spawn_Double_bool = c.boost;

        // DataSet reads the stage's own level, not the controller's.
        gm->Current_Popcorn_Level = 0;
        stage->Popcorn_Level = c.level;
        gm->MPS_Temp[STAGE] = -1;
        spawner->DataSet();
        EXPECT_EQ(spawner->Total_Spawn_Count_Tap, c.tap);
        EXPECT_EQ(spawner->Total_Spawn_Count_Auto, c.autoCount);
        EXPECT_DOUBLE_EQ(gm->MPS_Temp[STAGE], c.estimate);

        // Each frame recomputes them from the controller's level, and a tap and an automatic spawn release
        // exactly those counts.
        stage->Popcorn_Level = 0;
        gm->Current_Popcorn_Level = c.level;
        gm->MPS_Temp[STAGE] = -1;
        Run(0.2f);
        EXPECT_DOUBLE_EQ(gm->MPS_Temp[STAGE], c.estimate);
        long long before = Released();
        Tap();
        EXPECT_EQ(Released() - before, c.tap);
        before = Released();
        spawner->Auto_Current_Time = spawner->Auto_Spawn_Interval;
        Frame();
        EXPECT_EQ(Released() - before, c.autoCount);
        EXPECT_EQ(spawner->Auto_Current_Time, FRAME); // reset, then this frame's time added
    }
    // Every released piece counted for the spawn order, and only those.
    EXPECT_EQ(gm->Order_Current_Count, Released());
    EXPECT_EQ(Out(), Released());
}

TEST_F(SpawnerTest, EveryBeganTouchGivesFeedbackButOnlyAcceptedTapsSpawnAndFillTheGauge) {
    gm->Order_State = GameManager::Order::Tap;
    Begin();
    Run(0.2f);
    sounds.clear();

    // Two fingers in one frame: both are felt, heard and counted; the second finds the tap timer at 0.
    Tap(2);
    EXPECT_EQ(vibes, (std::vector<int>{0, 0}));
    EXPECT_EQ(SoundsOf(0), 2);
    EXPECT_EQ(gm->Order_Current_Count, 2);
    EXPECT_EQ(Released(), 2);
    EXPECT_EQ(gm->Fever_time, 1);

    // The frames in which those fingers lift, and a finger held down, add nothing.
    input.TouchDown(nextFinger, {10, 10});
    Frame();
    Run(0.1f);
    EXPECT_EQ(vibes.size(), 3u);
    input.TouchUp(nextFinger++);
    Frame();

    // A tap 0.05 s after an accepted one: feedback and order progress, no pieces, no gauge.
    Run(0.3f);
    Tap();
    const long long accepted = Released();
    const float gauge = gm->Fever_time;
    Run(0.05f - FRAME);
    Tap();
    EXPECT_EQ(Released(), accepted);
    EXPECT_EQ(gm->Fever_time, gauge);
    EXPECT_EQ(vibes.size(), 5u);
    EXPECT_EQ(gm->Order_Current_Count, 5);

    // Once 0.1 s have passed since the accepted one, the next tap spawns again.
    Run(0.06f);
    Tap();
    EXPECT_EQ(Released(), accepted + 2);
    EXPECT_EQ(gm->Fever_time, gauge + 1);
}

TEST_F(SpawnerTest, TheGaugeIsCappedAndTheTapHintComesBackAfterFiveIdleSeconds) {
    gm->Max_Fever_time = 30;
    gm->Fever_time = 29.5f;
    Begin();
    Run(0.2f);
    Tap();
    EXPECT_EQ(gm->Fever_time, 30);

    Run(4.9f);
    EXPECT_FALSE(gm->TapToSpawn_Img->activeSelf());
    Run(0.2f);
    EXPECT_TRUE(gm->TapToSpawn_Img->activeSelf());
    Tap();
    EXPECT_FALSE(gm->TapToSpawn_Img->activeSelf());
}

TEST_F(SpawnerTest, FeverModesReleaseTheirBurstsAndFeverStopsTheGaugeAndTheHint) {
    struct Mode {
        const char* name;
        bool fever, superFever;
        int perBurst;
        float interval;
        bool gaugeGrows;
    };
    const Mode modes[] = {
        {"fever", true, false, 5, 0.2f, false},
        {"auto-click", false, true, 10, 0.1f, true},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        SetUp();
        Begin();
        spawner->isFever = m.fever;
        spawner->isSuperFever = m.superFever;
        sounds.clear();
        Run(1.0f);
        const int bursts = SoundsOf(1);
        // Frame-rounded timers: about one burst each interval, never more.
        EXPECT_GE(bursts, int(0.8f / m.interval));
        EXPECT_LE(bursts, int(1.0f / m.interval));
        EXPECT_EQ(Released(), bursts * m.perBurst);
        EXPECT_EQ(SoundsOf(0), 0);

        const long long before = Released();
        const float gauge = gm->Fever_time;
        spawner->Current_Tap_Time = 1; // the next tap is accepted
        const int burstsBefore = SoundsOf(1);
        Tap();
        const int burstNow = SoundsOf(1) - burstsBefore;
        EXPECT_EQ(Released() - before, spawner->Total_Spawn_Count_Tap + burstNow * m.perBurst);
        EXPECT_EQ(gm->Fever_time, m.gaugeGrows ? gauge + 1 : gauge);

        Run(5.5f);
        EXPECT_FALSE(gm->TapToSpawn_Img->activeSelf());
        TearDown();
    }
}

TEST_F(SpawnerTest, GoldBoostMakesNewPiecesGoldAndLeavesEarlierOnesAlone) {
    struct Looks {
        const char* name;
        std::vector<kw::Color> baseMat;
        kw::Color plain, gold;
    };
    // Without scene materials the spawner uses the looks the Popcorn template carries.
    const Looks looks[] = {
        {"scene materials",
         {kw::Color{0.9f, 0.9f, 0.8f}, kw::Color{1, 0.8f, 0}},
         {0.9f, 0.9f, 0.8f},
         {1, 0.8f, 0}},
        {"template looks", {}, {1, 1, 1}, {1, 0.78f, 0.2f}},
    };
    for (const Looks& l : looks) {
        SCOPED_TRACE(l.name);
        SetUp();
        spawner->Base_Mat = l.baseMat;
        Begin();
        spawner->Spawn_Popcorn(3);
        spawner->isGold = true;
        spawner->Spawn_Popcorn(2);
        ASSERT_EQ(Out(), 5);
        for (int i = 0; i < 5; ++i) {
            auto* piece = spawner->Using_Pool->GetChild(i)->gameObject()->GetComponent<Popcorn>();
            const bool gold = i >= 3;
            EXPECT_EQ(piece->PopcornState, gold ? Popcorn::State::Type3 : Popcorn::State::Type0) << i;
            EXPECT_EQ(piece->Mat(), gold ? l.gold : l.plain) << i;
            EXPECT_EQ(piece->Mesh(), "Popcorn") << i;
        }
        TearDown();
    }
}

TEST_F(SpawnerTest, ReleasedPiecesLeaveFromTheLaunchPointAimedUpInOneOfTenDirections) {
    Begin();
    for (int i = 0; i < 20; ++i) {
        spawner->Spawn_Popcorn(1);
        kw::Transform* piece = spawner->Using_Pool->GetChild(i);
        EXPECT_TRUE(piece->gameObject()->activeSelf());
        const kw::Vector3 at = piece->position();
        EXPECT_NEAR(kw::Vector3::Distance(at, launch->position()), 0, 1e-4);
        const kw::Vector3 d = spawner->Shoot_Dir;
        EXPECT_NEAR(d.Magnitude(), 1, 1e-5);
        EXPECT_NEAR(d.y, 0.9397f, 1e-3); // 70 degrees up
        // The heading around the vertical is a whole multiple of 36 degrees.
        const float heading = std::atan2(d.x, d.z) * 180.0f / 3.14159265f;
        const float steps = heading / 36.0f;
        EXPECT_NEAR(steps, std::round(steps), 1e-3) << heading;
    }
}

// A level no stage allows (a damaged save) must neither wrap the counts negative nor ask the pool for
// more than it can ever give.
TEST_F(SpawnerTest, AHugeLevelGivesTheLargestCountsAndATapReleasesWhatThePoolHas) {
    spawner->Max_Pool_Size = 40;
    gm->Order_State = GameManager::Order::Spawn;
    Begin();
    gm->RV_Spawn_Double_bool = true;
    stage->Popcorn_Level = INT_MAX;
    spawner->DataSet();
    EXPECT_EQ(spawner->Total_Spawn_Count_Auto, INT_MAX);
    EXPECT_EQ(spawner->Total_Spawn_Count_Tap, INT_MAX);
    EXPECT_GT(gm->MPS_Temp[STAGE], 0);

    gm->Current_Popcorn_Level = INT_MAX;
    Run(0.2f); // past the shortest time between taps
    Tap();
    EXPECT_EQ(Released(), 40);
    EXPECT_EQ(Out(), 40);
    EXPECT_EQ(gm->Order_Current_Count, 40);
    EXPECT_TRUE(spawner->isMax);
}

TEST_F(SpawnerTest, ThePoolGrowsWhenDryNeverPastItsCapAndAFullPoolSkipsSilently) {
    struct Step {
        int spawn;
        int created, out;
        bool isMax;
    };
    struct Case {
        const char* name;
        int start, add, max;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"initial sizes",
         300,
         100,
         1000,
         {{0, 300, 0, false},
          {300, 300, 300, false},
          {1, 400, 301, false},
          {699, 1000, 1000, true},
          {10, 1000, 1000, true}}},
        // The last batch is cut short at the cap.
        {"cap inside a batch", 30, 100, 50, {{0, 30, 0, false}, {40, 50, 40, true}, {20, 50, 50, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        spawner->Start_Pool_Size = c.start;
        spawner->Add_Pool_Size = c.add;
        spawner->Max_Pool_Size = c.max;
        gm->Order_State = GameManager::Order::Spawn;
        const size_t objectsBefore = scene->ObjectCount();
        Begin();
        for (const Step& s : c.steps) {
            spawner->Spawn_Popcorn(s.spawn);
            EXPECT_EQ(spawner->Current_popcorn_count, s.created) << "after " << s.spawn;
            EXPECT_EQ(Out(), s.out) << "after " << s.spawn;
            EXPECT_EQ(spawner->isMax, s.isMax) << "after " << s.spawn;
        }
        EXPECT_EQ(scene->ObjectCount() - objectsBefore, size_t(c.max)); // nothing past the cap was made
        // Skipped pieces count for nothing.
        EXPECT_EQ(Released(), c.max);
        EXPECT_EQ(gm->Order_Current_Count, c.max);

        // A piece given back is released again, and still nothing new is made.
        kw::Transform* back = spawner->Using_Pool->GetChild(0);
        back->gameObject()->SetActive(false);
        back->SetParent(spawner->Waiting_Pool.Get());
        spawner->Spawn_Popcorn(3);
        EXPECT_EQ(Out(), c.max);
        EXPECT_EQ(back->parent(), spawner->Using_Pool.Get());
        EXPECT_EQ(spawner->Current_popcorn_count, c.max);
        TearDown();
    }
}

class SpawnerDoorTest : public SpawnerTest {
  protected:
    void SetUp() override {
        SpawnerTest::SetUp();
        spawner->Start_Pool_Size = 100;
        spawner->Max_Pool_Size = 100; // the door opens with more than 80 out
        Begin();
    }
};

TEST_F(SpawnerDoorTest, MoreThanEightyPercentOutOpensTheDoorForTenSecondsThenItClosesOverTwo) {
    spawner->Spawn_Popcorn(80);
    Frame();
    EXPECT_FALSE(spawner->isOpen); // exactly 80 % is not more

    spawner->Spawn_Popcorn(1);
    Frame();
    const double opened = kw::Time::time;
    EXPECT_TRUE(spawner->isOpen);
    EXPECT_FALSE(Shown(StageManager::OFF_DOOR_CLOSED_A));
    EXPECT_FALSE(Shown(StageManager::OFF_DOOR_CLOSED_B));
    EXPECT_TRUE(Shown(StageManager::OFF_DOOR_OPEN));
    gm->_maincam->backgroundColor = kw::Color{1, 0, 0}; // a fever colour left behind

    RunUntil(opened + 9.9);
    EXPECT_FALSE(Shown(StageManager::OFF_DOOR_CLOSED_A));
    EXPECT_TRUE(gm->Fever_Img_Group->activeSelf());
    RunUntil(opened + 10.1);
    EXPECT_TRUE(Shown(StageManager::OFF_DOOR_CLOSED_A));
    EXPECT_TRUE(Shown(StageManager::OFF_DOOR_CLOSED_B));
    EXPECT_TRUE(Shown(StageManager::OFF_DOOR_OPEN));
    EXPECT_FALSE(gm->Fever_Img_Group->activeSelf());
    EXPECT_FALSE(gm->Fever_Effect->activeSelf());
    EXPECT_TRUE(spawner->isOpen);

    RunUntil(opened + 11.9);
    EXPECT_TRUE(Shown(StageManager::OFF_DOOR_OPEN));
    while (spawner->isOpen && kw::Time::time < opened + 13)
        Frame();
    EXPECT_NEAR(kw::Time::time - opened, 12, 1.5 * FRAME);
    EXPECT_FALSE(Shown(StageManager::OFF_DOOR_OPEN));
    EXPECT_EQ(gm->_maincam->backgroundColor, kw::Color::FromRGB8(51, 102, 153, 255));
    // Still more than 80 out and now closed, so the next frame opens it again.
    Frame();
    EXPECT_TRUE(spawner->isOpen);
    EXPECT_FALSE(Shown(StageManager::OFF_DOOR_CLOSED_A));
}

TEST_F(SpawnerDoorTest, AFeverKeepsTheDoorInTheControllersHands) {
    spawner->Fever_Interval = 1e6f; // the fever flag without its bursts, so the count out stays put
    // A running fever stops an opening...
    spawner->isFever = true;
    spawner->Spawn_Popcorn(81);
    Frame();
    EXPECT_FALSE(spawner->isOpen);
    EXPECT_TRUE(Shown(StageManager::OFF_DOOR_CLOSED_A));

    // ...and one running when the ten seconds end leaves the door as it is, open for the spawner, until
    // the spawner is enabled again.
    spawner->isFever = false;
    Frame();
    const double opened = kw::Time::time;
    ASSERT_TRUE(spawner->isOpen);
    spawner->isFever = true;
    RunUntil(opened + 15);
    EXPECT_TRUE(spawner->isOpen);
    EXPECT_FALSE(Shown(StageManager::OFF_DOOR_CLOSED_A));
    spawner->isFever = false;
    Frame();
    EXPECT_TRUE(spawner->isOpen);

    // Enabling clears it; with 80 out no new opening follows.
    spawnerObject->SetActive(false);
    kw::Transform* back = spawner->Using_Pool->GetChild(0);
    back->gameObject()->SetActive(false);
    back->SetParent(spawner->Waiting_Pool.Get());
    spawnerObject->SetActive(true);
    Run(0.5f);
    EXPECT_FALSE(spawner->isOpen);
}

TEST_F(SpawnerTest, SetUpErrorsAreReportedOnceWithThePathAndFieldAndNothingCrashes) {
    struct Case {
        const char* name;
        const char* field;
        std::function<void()> breakIt;
    };
    kw::TempFolder emptyAssets;
    const Case cases[] = {
        {"no waiting pool", "Waiting_Pool", [this] { spawner->Waiting_Pool = nullptr; }},
        {"no launch point", "Spawn_Pos", [this] { kw::Destroy(launch->gameObject()); }},
        {"no template", "_obj",
         [&emptyAssets] { kw::Application::SetAssetsPath(emptyAssets.Path().string()); }},
    };
    const std::string assets = kw::Application::assetsPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.breakIt();
        Frame(); // lets a destroyed launch point go
        kw::LogCapture log;
        gm->Order_State = GameManager::Order::Spawn;
        Begin();
        spawner->Current_Tap_Time = 1;
        Tap();
        spawner->Spawn_Popcorn(5);
        Run(0.5f);
        EXPECT_EQ(Released(), 0);
        EXPECT_EQ(gm->Order_Current_Count, 0);
        std::vector<kw::LogCapture::Line> errors;
        for (auto& line : log.AtLeast(kw::LogLevel::Error))
            if (line.tag == "Spawner") errors.push_back(line);
        ASSERT_EQ(errors.size(), 1u) << log.Joined();
        EXPECT_NE(errors[0].message.find(c.field), std::string::npos) << errors[0].message;
        EXPECT_EQ(errors[0].context, spawner->Path());
        kw::Application::SetAssetsPath(assets);
        TearDown();
    }
}

} // namespace
