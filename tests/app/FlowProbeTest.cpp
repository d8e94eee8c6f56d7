#include "app/kernelworks/FlowProbe.h"
#include "game/core/GameManager.h"
#include "game/machine/Goal.h"
#include "game/machine/Spawner.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "tests/game/GameWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A stage's pools and a goal under an inactive controller: the test moves pieces between them the way the
// spawner, the goals and the floor do, with their counters, and reads the probe's row.
class FlowProbeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game_test::FreshGameWorld(3);
        scene = kw::SceneManager::GetActiveScene();
        gm = Object("GameManager")->AddComponent<game::GameManager>();
        game::GameManager::instance = gm;
        spawner = Object("Spawner")->AddComponent<game::Spawner>();
        spawner->Waiting_Pool = Object("Waiting_Pool", true)->transform();
        spawner->Using_Pool = Object("Using_Pool", true)->transform();
        gm->_spawner = spawner;
        goal = Object("Goal")->AddComponent<game::Goal>()->transform();
        for (int i = 0; i < 6; ++i) {
            kw::GameObject* p = Object("Piece", false, spawner->Waiting_Pool->gameObject());
            p->transform()->SetPosition({float(i), 5, 0});
            pieces.push_back(p->transform());
        }
    }
    void TearDown() override {
        game_test::ClearGameWorld();
        game::GameManager::instance = nullptr;
    }
    kw::GameObject* Object(const char* name, bool active = false, kw::GameObject* parent = nullptr) {
        kw::GameObject* go = scene->CreateGameObject(name, parent ? parent->transform() : nullptr);
        go->SetActive(active);
        return go;
    }
    void At(double t) { kw::Time::time = t; }
    void Release(int i) { pieces[size_t(i)]->SetParent(spawner->Using_Pool.Get()); }
    void Pay(int i) {
        pieces[size_t(i)]->SetParent(spawner->Waiting_Pool.Get());
        ++spawner->Stats.Paid;
    }
    void Floor(int i) {
        pieces[size_t(i)]->SetPosition({0, 0, 0});
        pieces[size_t(i)]->SetParent(spawner->Waiting_Pool.Get());
        ++spawner->Stats.Returned;
    }
    void Keep(int i) {
        pieces[size_t(i)]->SetParent(goal);
        ++spawner->Stats.Paid;
        ++spawner->Stats.Kept;
    }

    kw::Scene* scene = nullptr;
    game::GameManager* gm = nullptr;
    game::Spawner* spawner = nullptr;
    kw::Transform* goal = nullptr;
    std::vector<kw::Transform*> pieces;
    kw::FlowProbe probe;
};

} // namespace

TEST_F(FlowProbeTest, EveryPieceIsFollowedToWhereItArrivedAndWhenAndStillOnesAreStuck) {
    At(1);
    probe.AfterFrame(); // the run's first frame
    for (int i : {0, 1, 3, 4})
        Release(i);
    probe.AfterFrame();
    At(2);
    Pay(0);
    probe.AfterPhysicsStep();
    At(3);
    Floor(1);
    probe.AfterPhysicsStep();
    At(5);
    Release(2);
    probe.AfterFrame();
    // A goal and the floor in the same step: the floor's piece is the one it put at the origin. Piece 2 is
    // 16.5 s out and in time; piece 3, 20.5 s out, would not have been.
    At(21.5);
    Pay(2);
    Floor(3);
    probe.AfterPhysicsStep();

    At(22);
    Release(5);
    probe.AfterFrame();
    nlohmann::json row = probe.Row();
    EXPECT_EQ(row["released"], 6);
    EXPECT_EQ(row["paid_at_goal"], 2);
    EXPECT_EQ(row["returned_by_floor"], 2);
    EXPECT_EQ(row["in_flight"], 1);
    EXPECT_EQ(row["still_out_after_20s"], 1);
    EXPECT_EQ(row["stuck"], 1) << "piece 4 has lain still since it was released 21 s ago";
    EXPECT_EQ(row["reached_goal_in_20s"], 2);
    EXPECT_DOUBLE_EQ(row["share_in_20s"], 0.4); // pieces 0 and 2 of the 5 whose outcome is known
    ASSERT_EQ(row["late_pieces_at"].size(), 1u);
    EXPECT_FLOAT_EQ(row["late_pieces_at"][0][0].get<float>(), 4);

    // Kept by a full goal, but 25 s after its release: it arrived, too late to count.
    At(47);
    Keep(5);
    probe.AfterPhysicsStep();
    probe.AfterFrame();
    row = probe.Row();
    EXPECT_EQ(row["kept_by_full_goals"], 1);
    EXPECT_EQ(row["in_flight"], 0);
    EXPECT_EQ(row["reached_goal_in_20s"], 2);
    EXPECT_NEAR(row["share_in_20s"].get<double>(), 2.0 / 6.0, 1e-9);

    // A recycled piece that is released again is a new release.
    Release(0);
    probe.AfterFrame();
    EXPECT_EQ(probe.Row()["released"], 7);
}
