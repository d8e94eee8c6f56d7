#include "game/machine/KettleSquash.h"
#include "game/machine/Spawner.h"
#include "tests/game/machine/MachinePartsFixture.h"

#include <algorithm>
#include <vector>

using game::KettleSquash;
using game::Spawner;
using game_test::MachinePartsTest;

namespace {

constexpr kw::Vector3 REST{1.5f, 0.55f, 1.5f};

// A spawner with a hand-filled pool (no template, no routine: the test releases bursts itself) and the
// kettle watching it, at a rest scale that is not 1 so a squash that forgets it shows.
class KettleSquashTest : public MachinePartsTest {
  protected:
    void SetUp() override {
        MachinePartsTest::SetUp();
        kw::GameObject* holder = Object("Spawner", false);
        spawner = holder->AddComponent<Spawner>();
        spawner->Spawn_Pos = Object("Spawn_Pos", true, holder)->transform();
        spawner->Waiting_Pool = Object("Waiting_Pool")->transform();
        spawner->Using_Pool = Object("Using_Pool")->transform();
        spawner->Add_Pool_Size = 0;
        spawner->Max_Pool_Size = 0; // the pool never grows: only the pieces put in below exist
        spawner->isMax = true;
        for (int i = 0; i < 12; ++i) {
            game::Popcorn* p = Piece({0, 0, 0});
            p->gameObject()->SetActive(false);
            p->transform()->SetParent(spawner->Waiting_Pool.Get());
        }
        kw::GameObject* body = Object("Body", false);
        body->transform()->SetLocalScale(REST);
        kettle = body->AddComponent<KettleSquash>();
        kettle->_spawner = spawner;
        body->SetActive(true);
        Frame();
    }
    // Runs for seconds, noting the lowest height scale the kettle showed and how many times it sank
    // below 95 % of its rest height.
    float LowestOver(float seconds, int* dips = nullptr) {
        float lowest = Scale().y;
        bool down = lowest < REST.y * 0.95f;
        const double until = kw::Time::time + seconds - 1e-4;
        while (kw::Time::time < until) {
            Frame();
            lowest = std::min(lowest, Scale().y);
            const bool now = Scale().y < REST.y * 0.95f;
            if (now && !down && dips) ++*dips;
            down = now;
        }
        return lowest;
    }
    kw::Vector3 Scale() const { return kettle->transform()->localScale(); }

    Spawner* spawner = nullptr;
    KettleSquash* kettle = nullptr;
};

void ExpectRest(kw::Vector3 s) {
    EXPECT_EQ(s.x, REST.x);
    EXPECT_EQ(s.y, REST.y);
    EXPECT_EQ(s.z, REST.z);
}

} // namespace

TEST_F(KettleSquashTest, EachBurstSquashesOnceAndTheKettleComesBackExactlyToRest) {
    int dips = 0;
    EXPECT_EQ(LowestOver(1.0f, &dips), REST.y) << "no burst, no squash";
    for (int burst = 0; burst < 2; ++burst) {
        SCOPED_TRACE("burst " + std::to_string(burst));
        spawner->Spawn_Popcorn(3);
        const float early = LowestOver(0.05f, &dips);
        EXPECT_GT(Scale().x, REST.x) << "a squash widens as it flattens";
        EXPECT_LT(std::min(early, LowestOver(0.95f, &dips)), REST.y * 0.85f);
        ExpectRest(Scale());
    }
    EXPECT_EQ(dips, 2);
}

TEST_F(KettleSquashTest, OverlappingBurstsRestartFromRestAndNeverDrift) {
    // Bursts closer together than one squash lasts, again and again: each restarts from rest.
    std::vector<float> lows;
    for (int burst = 0; burst < 8; ++burst) {
        spawner->Spawn_Popcorn(1);
        lows.push_back(LowestOver(0.1f));
    }
    for (float low : lows)
        EXPECT_NEAR(low, lows.front(), 1e-4f) << "every squash reaches the same depth";
    LowestOver(0.6f);
    ExpectRest(Scale());
}

TEST_F(KettleSquashTest, ABurstThatReleasesNothingAndAStageSwitchMidSquashLeaveTheKettleAtRest) {
    spawner->Spawn_Popcorn(12); // the whole pool is out
    LowestOver(0.6f);
    spawner->Spawn_Popcorn(5); // nothing left to release
    EXPECT_FLOAT_EQ(LowestOver(0.5f), REST.y);

    for (kw::Transform* t = spawner->Using_Pool.Get(); t->childCount() > 0;) {
        t->GetChild(0)->gameObject()->SetActive(false);
        t->GetChild(0)->SetParent(spawner->Waiting_Pool.Get());
    }
    spawner->Spawn_Popcorn(2);
    Frames(2);
    ASSERT_LT(Scale().y, REST.y);
    kettle->gameObject()->SetActive(false); // the stage goes off screen mid-squash
    ExpectRest(Scale());
    Frames(30);
    ExpectRest(Scale());
}
