/*
 * Drives the stage buttons and compares money, levels, sent events and the stored record before
 * and after. A test stores a record, launches the scene from it, notes how many events exist and
 * then presses; EventsSince returns just what the presses caused. The record has to be stored
 * before the launch, because the controller takes its start from it.
 */
#include "tests/game/core/GameSceneFixture.h"

using game::GameData;
using game::GameManager;
using game_test::GameSceneTest;
using game_test::StageProbe;
using nlohmann::json;

namespace {

class StageFlowTest : public GameSceneTest {
  protected:
    // Starts with stages 0 to maxStage reached and the highest on screen.
    void LaunchReached(int maxStage, double money) {
        GameData record;
        record.Max_Stage_Level = maxStage;
        record.Money = money;
        StoreRecord(record);
        Launch();
    }
    // first is the event count noted before the action, so the events of the launch stay out of
    // the comparison. Order counts, as the result is compared as a list.
    std::vector<std::pair<std::string, json>> EventsSince(std::size_t first) const {
        std::vector<std::pair<std::string, json>> out;
        const auto all = Events();
        for (std::size_t i = first; i < all.size(); ++i)
            out.push_back({all[i].name, all[i].params});
        return out;
    }
    // The frame after the click lets the controller refresh prices and button states, and it also
    // adds one frame to the play time.
    void Press(kw::UI::Button* button) {
        ASSERT_NE(button, nullptr);
        button->onClick.Invoke();
        Frame();
    }
    std::string PriceText() const { return gm->NextLevel_Price_text->text; }
};

TEST_F(StageFlowTest, UnlockingAtExactlyThePriceChargesItAndReportsClearPlayTimeAndTheNextAttempt) {
    LaunchReached(0, PRICE[0]);
    // The next frame takes it to about 95.72 s, which is reported as 95s because the fraction is
    // dropped.
    gm->_PlayTime = 95.7f;
    Frame();
    // Money equal to the price is enough; the next test covers one unit less.
    EXPECT_TRUE(gm->NextLevel_Button->interactable);
    EXPECT_EQ(PriceText(), "1K");
    const std::size_t before = Events().size();

    Press(gm->NextLevel_Button.Get());
    EXPECT_EQ(gm->Money, 0);
    EXPECT_EQ(gm->Current_Max_Stage_Level, 1);
    EXPECT_EQ(gm->Current_Stage_Level, 1);
    EXPECT_EQ(ActiveStages(), std::vector<int>{1});
    EXPECT_EQ(gm->_PlayTime, 0 + game_test::FRAME); // restarted at the clear, one frame since
    // Events number the stages from one, so index 0 is "Stage 001" and "1_Stage". The clear and
    // its play time belong to the stage left behind and come before the try of the new one.
    const std::vector<std::pair<std::string, json>> expected = {
        {"Clear", {{"Stage", "Stage 001"}}},
        {"Stage_PlayTime", {{"1_Stage", "95s"}}},
        {"Try", {{"Stage", "Stage 002"}}},
    };
    EXPECT_EQ(EventsSince(before), expected);
    // The new stage is the highest reached: its own price is offered, and stands out of reach.
    EXPECT_EQ(PriceText(), "5K");
    EXPECT_FALSE(gm->NextLevel_Button->interactable);

    // The unlock is in the record at once, without waiting for the game to quit.
    const GameData stored = Stored();
    EXPECT_EQ(stored.Max_Stage_Level, 1);
    EXPECT_EQ(stored.Money, 0);
}

TEST_F(StageFlowTest, OneUnitShortOfThePriceNothingIsUnlocked) {
    LaunchReached(0, PRICE[0] - 1);
    Frame();
    EXPECT_FALSE(gm->NextLevel_Button->interactable);
    // Counted after the launch and one frame, so any event from here on would come from the
    // refused press.
    const std::size_t before = Events().size();
    // The button's state is a frame old; a press that reaches the handler anyway changes nothing.
    Press(gm->NextLevel_Button.Get());
    EXPECT_EQ(gm->Money, PRICE[0] - 1);
    EXPECT_EQ(gm->Current_Max_Stage_Level, 0);
    EXPECT_EQ(gm->Current_Stage_Level, 0);
    EXPECT_TRUE(EventsSince(before).empty());
    EXPECT_EQ(Stored().Max_Stage_Level, 0);
}

TEST_F(StageFlowTest, GoingBackAndForwardIsFreeSendsNothingAndReusesTheStages) {
    LaunchReached(2, 10);
    kw::GameObject* stage1 = gm->Stage_Group[1].Get();
    // The probe records each stage made, so an unchanged count at the end proves that switching
    // reuses them.
    const std::size_t made = StageProbe::visits.size();
    const std::size_t before = Events().size();

    Press(gm->Previous_Button.Get());
    EXPECT_EQ(gm->Current_Stage_Level, 1);
    EXPECT_EQ(gm->Stage_Group[1].Get(), stage1);
    // A stage already reached has no price, so the text is empty; it returns as 25K on the highest
    // one.
    EXPECT_EQ(PriceText(), "");
    EXPECT_TRUE(gm->NextLevel_Button->interactable); // forward to a reached stage costs nothing

    Press(gm->NextLevel_Button.Get());
    EXPECT_EQ(gm->Current_Stage_Level, 2);
    EXPECT_EQ(gm->Current_Max_Stage_Level, 2);
    EXPECT_EQ(PriceText(), "25K");
    EXPECT_EQ(gm->Money, 10);
    EXPECT_TRUE(EventsSince(before).empty());
    EXPECT_EQ(StageProbe::visits.size(), made); // no stage was made again
    EXPECT_EQ(Stored().Max_Stage_Level, 2);
    EXPECT_EQ(Stored().Stage_Level, 1); // saved before the move forward, on stage 1
}

TEST_F(StageFlowTest, StageButtonsOfferTheReachedStagesOfTheGroupOnScreen) {
    struct Case {
        int maxStage, onScreen;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {0, 0, {0}},       {3, 2, {0, 1, 2}}, {3, 3, {3}}, {3, 0, {0, 1, 2}}, {5, 4, {3, 4, 5}},
        {5, 5, {3, 4, 5}}, {5, 1, {0, 1, 2}}, {4, 5, {}}, // 5 is out of reach with 4 reached
    };
    // Buttons come in groups of three, 0 to 2 and 3 to 5, and only reached stages are shown. With
    // 3 reached, stage 3 on screen shows button 3 alone, while stage 0 or 2 shows the whole first
    // group.
    for (const Case& c : cases) {
        SCOPED_TRACE("reached " + std::to_string(c.maxStage) + ", on " + std::to_string(c.onScreen));
        // Each case needs a fresh scene and record, so the fixture is rebuilt by hand inside the
        // one test; the framework's own TearDown ends the last case.
        TearDown();
        SetUp();
        LaunchReached(c.maxStage, 0);
        // The launch puts the highest reached stage on screen, so this press moves to the wanted
        // one. It invokes the click directly, which works for a hidden or disabled button too.
        Press(gm->MPS_Button[c.onScreen].Get());
        if (c.shown.empty()) {
            EXPECT_EQ(gm->Current_Stage_Level, c.maxStage); // the press did nothing
            continue;
        }
        EXPECT_EQ(gm->Current_Stage_Level, c.onScreen);
        EXPECT_EQ(ShownStageButtons(), c.shown);
        for (int i : c.shown)
            EXPECT_EQ(gm->MPS_Button[i]->interactable, i != c.onScreen) << "button " << i;
        EXPECT_EQ(gm->Previous_Button->gameObject()->activeSelf(), c.onScreen != 0);
        EXPECT_EQ(gm->NextLevel_Button->gameObject()->activeSelf(), c.onScreen != GameManager::LAST_STAGE);
        // Without money only the way forward to a reached stage is open.
        EXPECT_EQ(gm->NextLevel_Button->interactable, c.onScreen < c.maxStage);
        // The label is found by position, as the button's second child.
        const std::string label =
            gm->Upgrade_Button[0]->transform()->GetChild(1)->gameObject()->GetComponent<kw::UI::Text>()->text;
        EXPECT_EQ(label, c.onScreen == 1 ? "添加珠宝" : "添加爆米花");
    }
}

TEST_F(StageFlowTest, QuittingReportsThePlayTimeOfTheStageOnScreen) {
    LaunchReached(2, 0);
    gm->_PlayTime = 12.9f;
    const std::size_t before = Events().size();
    // No frame runs in between, so exactly 12.9 s are reported, cut to 12s; stage index 2 becomes
    // "3_Stage".
    loop.NotifyQuit();
    const std::vector<std::pair<std::string, json>> expected = {{"Stage_PlayTime", {{"3_Stage", "12s"}}}};
    EXPECT_EQ(EventsSince(before), expected);
    EXPECT_EQ(gm->_PlayTime, 0);
}

// The stage has to be made before anything is charged or reported, so that a failure leaves money,
// level and events as they were.
TEST_F(StageFlowTest, UnlockingIntoAMissingTemplateChargesNothing) {
    LaunchReached(0, 5000);
    // Removed after the launch, so the game starts normally on stage 0 and misses the template
    // only at the unlock. The 5000 covers the price of 1K, which rules out a refusal for lack of
    // money.
    RemoveStage(1);
    const std::size_t before = Events().size();
    Press(gm->NextLevel_Button.Get());
    EXPECT_EQ(gm->Money, 5000);
    EXPECT_EQ(gm->Current_Max_Stage_Level, 0);
    EXPECT_EQ(gm->Current_Stage_Level, 0);
    EXPECT_TRUE(EventsSince(before).empty());
    bool named = false;
    // The error has to name the path that was looked up, so that the log shows which template is
    // absent.
    for (const auto& line : log.AtLeast(kw::LogLevel::Error))
        named = named || line.message.find("Prefab/Stage/Stage_1") != std::string::npos;
    EXPECT_TRUE(named) << log.Joined();
}

} // namespace
