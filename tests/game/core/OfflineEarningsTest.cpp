// Offline earnings at start: what the panel offers for each kind of absence, that its button pays once and
// saves, and that the switch in the scene leaves the game as it was.
#include "game/core/OfflineEarnings.h"
#include "platform/engine/WallClock.h"
#include "tests/game/core/GameSceneFixture.h"

#include <cmath>
#include <functional>

using game::GameData;
using game::OfflineEarnings;
using game_test::GameSceneTest;

namespace {

constexpr double NOW = 1'800'000'000; // a Friday in 2027, UTC

class OfflineEarningsTest : public GameSceneTest {
  protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        // The shipped stages: their spawners write the pieces-per-second estimate the earnings use.
        UseShippedAssets();
        // A fixed clock makes each absence exact: a record saved at NOW - 3600 is 3600 seconds old
        // however long the test runs.
        kw::WallClock::SetSource([] { return NOW; });
    }

    // A player who left with stages 0 and 1 reached, some levels bought, 1000 in hand.
    static GameData Record(std::optional<double> lastSave) {
        GameData r;
        r.Max_Stage_Level = 1;
        r.Stage_Level = 1;
        r.Popcorn_Level = {3, 1, 0, 0, 0, 0};
        r.Income_Level = {5, 2, 0, 0, 0, 0};
        r.Money = 1000;
        // An empty value passes straight through and stands for a record that carries no save
        // time.
        r.Last_Save_Time = lastSave;
        return r;
    }
    OfflineEarnings* Offline() const { return gm->GetComponent<OfflineEarnings>(); }
    // A panel that is not wired counts as not shown, so a test that expects the panel fails here
    // instead of dereferencing null.
    bool PanelShown() const { return Offline()->Welcome_Panel && Offline()->Welcome_Panel->activeSelf(); }
    // The controller's own estimate of what stage i pays each second while off screen.
    double StageRate(int i) const { return gm->Stage_Income[i] * gm->MPS_Temp[i]; }
    int OfflineWarnings() const {
        int n = 0;
        // AtLeast also returns lines above warning level, so an error under this tag raises the
        // count as well.
        for (const auto& l : log.AtLeast(kw::LogLevel::Warning))
            n += l.tag == "OfflineEarnings";
        return n;
    }
};

TEST_F(OfflineEarningsTest, OffersTheReachedStagesEstimateForTheTimeAwayCappedAtTwoHours) {
    struct Case {
        const char* name;
        std::function<GameData()> record;
        double paidSeconds; // of the reached stages' income; 0: no panel
        int reachedStages;  // whose income counts
        int warnings;       // lines about the save's time
    };
    // The rows sit on both sides of each limit: 59 s pays nothing while 60 s pays all 60, and 5 h
    // is 18000 s but pays only 7200. A save time in the future or a missing one pays nothing and
    // logs one warning.
    const Case cases[] = {
        {"saved just now", [] { return Record(NOW); }, 0, 2, 0},
        {"59 s away", [] { return Record(NOW - 59); }, 0, 2, 0},
        {"60 s away", [] { return Record(NOW - 60); }, 60, 2, 0},
        {"1 h away", [] { return Record(NOW - 3600); }, 3600, 2, 0},
        {"5 h away, capped", [] { return Record(NOW - 5 * 3600); }, 7200, 2, 0},
        {"clock set back an hour", [] { return Record(NOW + 3600); }, 0, 2, 1},
        {"record from before the field", [] { return Record(std::nullopt); }, 0, 2, 1},
        {"stage 1 not reached though it has levels",
         [] {
             // Only the reached stage is lowered; stage 1 keeps its levels 1 and 2, so the row
             // fails if levels alone were enough to earn.
             GameData r = Record(NOW - 3600);
             r.Max_Stage_Level = 0;
             r.Stage_Level = 0;
             return r;
         },
         3600, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a newly built fixture, since the loop runs inside one test and the
        // framework calls these two only around the whole of it.
        TearDown();
        SetUp();
        std::filesystem::remove(SaveFile());
        StoreRecord(c.record());
        // Counting from here leaves out warnings logged before this row's launch.
        const int warningsBefore = OfflineWarnings();
        Launch();
        Frame();
        ASSERT_NE(Offline(), nullptr);
        // The controller holds the highest stage as an index from zero, so two reached stages read
        // as 1.
        ASSERT_EQ(gm->Current_Max_Stage_Level, c.reachedStages - 1);

        double rate = 0;
        for (int i = 0; i < c.reachedStages; ++i) {
            // A zero rate would make the expected sum zero and let the row pass without an offer,
            // so each reached stage must earn something.
            EXPECT_GT(StageRate(i), 0) << "stage " << i;
            rate += StageRate(i);
        }
        for (int i = c.reachedStages; i < game::GameManager::STAGE_COUNT; ++i)
            EXPECT_EQ(StageRate(i), 0) << "stage " << i << " is not reached";
        // Rows with 0 paid seconds expect 0 here, which below also means no panel.
        const double expected = rate * c.paidSeconds;
        EXPECT_DOUBLE_EQ(Offline()->Pending_Money, expected);
        EXPECT_EQ(PanelShown(), expected > 0);
        EXPECT_EQ(OfflineWarnings() - warningsBefore, c.warnings) << log.Joined();
        EXPECT_EQ(gm->Money, 1000) << "nothing is paid before the button";
        if (expected > 0) {
            EXPECT_EQ(Offline()->Earned_Text->text, "+" + game::GameManager::ToCurrencyString(expected, 0));
            // Of the rows that get this far, only the 60 s one is under an hour and must name one
            // minute; the 3600 s and 7200 s rows must use the word for hours.
            EXPECT_NE(Offline()->Away_Text->text.find(c.paidSeconds < 3600 ? "1 分钟" : "小时"),
                      std::string::npos)
                << Offline()->Away_Text->text;
        }
    }
}

TEST_F(OfflineEarningsTest, TheButtonPaysOnceAndSaves) {
    StoreRecord(Record(NOW - 3600));
    Launch();
    Frame();
    const double offered = Offline()->Pending_Money;
    ASSERT_GT(offered, 0);
    ASSERT_TRUE(PanelShown());

    Offline()->Collect_Button->onClick.Invoke();
    EXPECT_DOUBLE_EQ(gm->Money, 1000 + offered);
    EXPECT_FALSE(PanelShown());
    // Reads the record back from storage, so the payment must have been saved and not just added
    // in memory.
    const GameData stored = Stored();
    EXPECT_DOUBLE_EQ(stored.Money, 1000 + offered);
    ASSERT_TRUE(stored.Last_Save_Time);
    // The stored time moves from an hour ago to now, so the hour just paid is not there to be
    // offered again at the next start.
    EXPECT_EQ(*stored.Last_Save_Time, NOW);

    // Invoking the click directly reaches the handler even with the panel hidden, so this checks
    // that the handler itself refuses a second payment.
    Offline()->Collect_Button->onClick.Invoke();
    Frame();
    EXPECT_DOUBLE_EQ(gm->Money, 1000 + offered);
}

TEST_F(OfflineEarningsTest, AHugeIncomeEarnsAFiniteAmount) {
    // 1e305 x 3600 is 3.6e308, beyond the largest double of about 1.8e308, so the product
    // overflows to infinity and has to be held at that maximum.
    EXPECT_EQ(OfflineEarnings::Earned(1e305, 3600), std::numeric_limits<double>::max());
    EXPECT_EQ(OfflineEarnings::Earned(INFINITY, 3600), std::numeric_limits<double>::max());
    // Amounts that are not a number, and negative rates, come out as 0, so they cannot spoil the
    // player's money when added to it.
    EXPECT_EQ(OfflineEarnings::Earned(NAN, 3600), 0);
    EXPECT_EQ(OfflineEarnings::Earned(-5, 3600), 0);
    EXPECT_EQ(OfflineEarnings::Earned(10, NAN), 0);
}

TEST_F(OfflineEarningsTest, SwitchedOffTheGameStartsAsBefore) {
    StoreRecord(Record(NOW - 3600));
    // The scene is built without running a frame, which leaves room to turn the switch off before
    // the first one. The record is an hour old, an absence that would otherwise be paid.
    BuildScene();
    Offline()->Offline_Earnings_On = false;
    Frame();
    Frame();
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Offline()->Pending_Money, 0);
    EXPECT_EQ(gm->Money, 1000);
    EXPECT_EQ(OfflineWarnings(), 0);
}

} // namespace
