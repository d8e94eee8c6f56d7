// The store's controller on a small store built in code: boxes filled by pieces, buzzers that drain them,
// the sale and its payout, the line turning, the panel chosen at creation, and what happens when the store
// or its buzzers are switched off in the middle of things.
#include "game/store/StoreManager.h"
#include "game/core/GameManager.h"
#include "game/store/StoreBuzzer.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/input/Input.h"
#include "platform/input/InputState.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "tests/game/GameWorld.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using game::GameManager;
using game::StoreManager;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// The controller as the store sees it: its money fields, and the sound and pulses it is asked for.
class RecordingController : public GameManager {
  public:
    // Notes the call instead of passing it to the base class, so a test can count the sounds and
    // compare their arguments.
    void Sound(int _num, int audio_num) override { sounds.emplace_back(_num, audio_num); }
    void Vibe(int _num) override { vibes.push_back(_num); }
    std::vector<std::pair<int, int>> sounds;
    std::vector<int> vibes;
};

// A test calls MakeController, BuildStore and Open, usually in that order, on the world that SetUp
// made. Fresh starts over inside one test; the pointers below refer to the old world's objects
// until the builders have set them again.
class StoreManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { Fresh(11); }
    void TearDown() override {
        game_test::ClearGameWorld();
        // The current input points at a member of this fixture and the instance at an object of
        // its world, so both are cleared before they can dangle into the next test.
        kw::Input::SetCurrent(nullptr);
        GameManager::instance = nullptr;
    }

    // A new world for the next case of a table.
    void Fresh(uint32_t seed) {
        game_test::FreshGameWorld(seed);
        kw::Input::SetCurrent(&input);
        // Opens and closes the input's frame in the loop's Input phase. The lambda reaches into
        // the fixture, so it must not run once the fixture is gone.
        loop.Add(kw::FramePhase::Input, [this](float) {
            input.BeginFrame(kw::Time::realtimeSinceStartup);
            input.EndFrame();
        });
        scene = kw::SceneManager::GetActiveScene();
        // BuildStore appends to this list. Without the clear, customers[2] in a second world would
        // still be an animator of the first.
        customers.clear();
    }
    kw::GameObject* Object(const std::string& name, kw::GameObject* parent, bool active = true) {
        kw::GameObject* go = scene->CreateGameObject(name, parent ? parent->transform() : nullptr);
        go->SetActive(active);
        return go;
    }
    // A figure's parts, for its animator to move.
    kw::Animator* Animated(kw::GameObject* go, const char* controller) {
        // Switched off while the parts and the controller are put in place, so the animator first
        // becomes active with both present.
        go->SetActive(false);
        kw::GameObject* body = Object("Body", go);
        for (const char* part : {"Torso", "Head", "Arm_L", "Arm_R", "Leg_L", "Leg_R", "Box"})
            Object(part, body);
        auto* a = go->AddComponent<kw::Animator>();
        a->controller = controller;
        go->SetActive(true);
        return a;
    }
    void MakeController(int stage = 0) {
        // The object stays inactive, so the fixture registers the instance and sets the fields by
        // hand.
        controllerObject = Object("GameManager", nullptr, false);
        gm = controllerObject->AddComponent<RecordingController>();
        GameManager::instance = gm;
        gm->Current_Stage_Level = stage;
        // An income of 3 is behind the sums in the tests: 50 units pay 3 * 50 * 10 = 1500. It is
        // set before the refresh, as is the boost where a test uses it.
        gm->Current_Up_Income = 3;
        gm->RefreshMoneyPerSecond();
    }
    // The store's objects, inactive, with every reference set; Open() creates the store.
    void BuildStore() {
        storeObject = Object("Store", nullptr, false);
        store = storeObject->AddComponent<StoreManager>();
        kw::GameObject* staff = Object("Staff", storeObject);
        store->Staff = staff;
        clerk = Animated(staff, "Anim/Clerk");
        for (int i = 0; i < StoreManager::LINE; ++i) {
            kw::GameObject* place = Object("WaitPos_" + std::to_string(i), storeObject);
            // Each place has its own position and angle, so a customer sent to the wrong one is
            // noticed: place 2 is at (4, 0, 2), turned by 60 degrees. The customers start away
            // from the line, at x = -10.
            place->transform()->SetPosition({float(i) * 2, 0, float(i)});
            place->transform()->SetEulerAngles({0, float(i) * 30, 0});
            store->WaitPos.push_back(place->transform());
            kw::GameObject* customer = Object("Customer_" + std::to_string(i), storeObject);
            customer->transform()->SetPosition({-10, 0, float(i)});
            customers.push_back(Animated(Object("Figure", customer), "Anim/Customer"));
            store->Customers.push_back(customer->transform());
        }
        for (int g = 0; g < StoreManager::PANELS; ++g)
            store->Buzzer_Group.push_back(Object("Buzzer_Group_" + std::to_string(g), storeObject));
        for (int b = 0; b < StoreManager::BUZZERS; ++b) {
            // The integer division puts buzzers 0, 1 and 2 under panel 0.
            kw::GameObject* buzzer = Object("Buzzer_" + std::to_string(b), store->Buzzer_Group[b / 3].Get());
            // Cap() reads the buzzer's child 0, so this has to be the first object made under it.
            Object("Cap", buzzer);
            store->Buzzers.push_back(buzzer->transform());
        }
        for (int i = 0; i < StoreManager::PRODUCTS; ++i)
            store->Corn_Box.push_back(Object("Fill_" + std::to_string(i), storeObject)->transform());
        store->SignBoard_RawImg = Object("Sign", storeObject)->AddComponent<kw::UI::RawImage>();
        store->Raw_Textures = {"Store/Corn_0", "Store/Corn_1", "Store/Corn_2"};
        kw::GameObject* text = Object("Text", storeObject);
        store->Mission_Text = text->AddComponent<kw::UI::Text>();
        // Off until the animator has its controller, for the same reason as in Animated.
        text->SetActive(false);
        store->_storeTextAni = text->AddComponent<kw::Animator>();
        store->_storeTextAni->controller = "Anim/StoreText";
        text->SetActive(true);
        store->Money_img = Object("Money", storeObject);
    }
    void Open() {
        // Needs BuildStore first, since the references must be set before the store wakes. The
        // frame that follows lets it do its first work before a test looks at it.
        storeObject->SetActive(true);
        Frame();
    }
    void Frame() { loop.RunFrame(FRAME); }
    void Run(float seconds) {
        // Stopping 0.0001 s early keeps rounding in the summed frame times from adding a frame:
        // Run(1) gives 60 frames.
        const double until = kw::Time::time + seconds - 1e-4;
        while (kw::Time::time < until)
            Frame();
    }
    // Runs frames until the condition holds; the game seconds it took, or -1 after `limit` seconds.
    template <class F> double Until(F done, float limit) {
        // A condition that already holds returns 0 without running a frame. Callers that assert
        // more than 0 therefore also demand that time has passed, while those that assert at least
        // 0 accept a condition met at once; the -1 of a timeout fails both.
        const double start = kw::Time::time;
        while (!done()) {
            if (kw::Time::time - start > limit) return -1;
            Frame();
        }
        return kw::Time::time - start;
    }
    // An order of `count` units of `product`, as if drawn.
    void Order(int product, int count) {
        // Sets fields only. The text and the sign keep what they showed until the store next
        // writes them.
        store->Mission_Num = product;
        store->Mission_Max_Count = store->Mission_Current_Count = count;
    }
    std::string Text() const { return store->Mission_Text->text; }
    kw::Vector3 Cap(int b) const { return store->Buzzers[b]->GetChild(0)->localPosition(); }
    kw::Transform* Front() const { return store->Queue_Customers.front().Get(); }

    kw::InputState input;
    // The engine's own loop, shared by the tests and not owned here.
    kw::FrameLoop& loop = kw::Engine::Get().Loop();
    kw::Scene* scene = nullptr;
    kw::GameObject* controllerObject = nullptr;
    RecordingController* gm = nullptr;
    kw::GameObject* storeObject = nullptr;
    StoreManager* store = nullptr;
    kw::Animator* clerk = nullptr;
    std::vector<kw::Animator*> customers;
    kw::LogCapture log;
};

TEST_F(StoreManagerTest, PiecesFillTheirBoxGoldAsPlainAndDyedTwiceOverUpToOneOverCapacity) {
    MakeController();
    BuildStore();
    Open();
    struct Case {
        int state, before, after;
    };
    // Box of the state (gold goes to the plain box), what it held, what it holds after one piece.
    const Case cases[] = {{0, 0, 1},     {3, 0, 1},     {1, 0, 2},     {2, 0, 2},     {0, 399, 400},
                          {1, 399, 401}, {2, 398, 400}, {0, 400, 400}, {1, 400, 400}, {2, 401, 401}};
    // State 1 adds 2 and looks at the room before adding, so 399 becomes 401, one over capacity.
    // At 400 or more a piece adds nothing, which is why 400 and 401 stay as they are.
    for (const Case& c : cases) {
        const int box = c.state == 3 ? 0 : c.state;
        store->Corn_Count = {0, 0, 0};
        store->Corn_Count[box] = c.before;
        store->AddCount(c.state);
        Run(0.05f);
        EXPECT_EQ(store->Corn_Count[box], c.after) << "state " << c.state << " into " << c.before;
        for (int other = 0; other < 3; ++other)
            if (other != box) {
                EXPECT_EQ(store->Corn_Count[other], 0) << "state " << c.state;
            }
        // The counts are written by hand, which moves no fill, so the height is compared only
        // where a piece went in. It runs from -6 when empty to 0 at 400; 200 would give 200 / 400
        // * 6 - 6 = -3.
        if (c.after != c.before) {
            EXPECT_NEAR(store->Corn_Box[box]->localPosition().y, c.after / 400.0f * 6 - 6, 1e-4)
                << "the fill shows state " << c.state << "'s count";
        }
    }
}

TEST_F(StoreManagerTest, APieceOfAnUnknownStateIsRefusedWithAWarning) {
    MakeController();
    BuildStore();
    Open();
    // The valid states are 0 to 3, so -1 and 4 lie just outside each end.
    for (int state : {-1, 4, 99}) {
        store->AddCount(state);
        EXPECT_EQ(store->Corn_Count, (std::array<int, 3>{0, 0, 0})) << state;
    }
    const auto warnings = log.AtLeast(kw::LogLevel::Warning);
    // An assertion that stops the test, because the next line indexes the list. Entry 1 belongs to
    // state 4.
    ASSERT_EQ(warnings.size(), 3u) << log.Joined();
    EXPECT_NE(warnings[1].message.find("4"), std::string::npos) << warnings[1].message;
    // The buzzers' operations refuse a number that is no buzzer the same way.
    store->PointerDown(3);
    store->RemoveCorn(-1);
    EXPECT_FALSE(store->isPress);
    // Three from the pieces and two from the buzzer calls above.
    EXPECT_EQ(log.AtLeast(kw::LogLevel::Warning).size(), 5u);
}

TEST_F(StoreManagerTest, HoldingTheWantedBuzzerSellsAtTwentyAUnitASecondThenPaysAndOpensTheNextOrder) {
    MakeController();
    BuildStore();
    Open();
    Order(1, 50);
    // The box holds 10 more than the order, so the 10 left at the end show that the drain stops
    // with the order and not with the box.
    store->Corn_Count = {7, 60, 0};
    // Starting from 1000 and not from zero shows that the payout is added to the money and does
    // not replace it.
    const double moneyBefore = gm->Money = 1000;

    store->PointerDown(1);
    EXPECT_EQ(Cap(1).y, StoreManager::CAP_PRESSED_Y) << "the cap goes down";
    const double sold = Until([&] { return store->Mission_State == StoreManager::State::Clear; }, 5);
    EXPECT_NEAR(sold, 2.5, 2 * FRAME) << "50 drains, one each 0.05 s";
    EXPECT_EQ(store->Corn_Count[1], 10);
    EXPECT_EQ(store->Corn_Count[0], 7) << "the other boxes are untouched";
    EXPECT_EQ(Text(), "X0");
    EXPECT_FALSE(store->isPress) << "the sale releases the buzzers";
    EXPECT_FALSE(store->Corn_bool[1]);
    EXPECT_EQ(Cap(1).y, 0);
    EXPECT_FALSE(gm->vibes.empty());
    EXPECT_TRUE(std::all_of(gm->vibes.begin(), gm->vibes.end(), [](int v) { return v == 0; }));

    // The payout: sold out after 0.5 s, paid after 1.5 s, the line turns after 2.5 s, next order at 3.5 s.
    kw::Transform* atCounter = Front();
    // Until measures from its own start, so the spans are added up to get the time since the sale
    // ended: about 0.5 s to the sold-out text plus about 1 s to the money makes 1.5. Each check
    // allows two frames of slack.
    const double soldOut = Until([&] { return Text() == StoreManager::SOLD_OUT_TEXT; }, 5);
    EXPECT_NEAR(soldOut, 0.5, 2 * FRAME);
    EXPECT_EQ(gm->Money, moneyBefore);
    const double paid = Until([&] { return gm->Money != moneyBefore; }, 5);
    EXPECT_NEAR(soldOut + paid, 1.5, 2 * FRAME);
    // Income 3 times 50 units times 10.
    EXPECT_DOUBLE_EQ(gm->Money - moneyBefore, 3.0 * 50 * 10);
    EXPECT_EQ(Text(), "+" + GameManager::ToCurrencyString(1500, 3));
    EXPECT_FALSE(store->SignBoard_RawImg->gameObject()->activeSelf());
    EXPECT_TRUE(store->Money_img->activeSelf());
    EXPECT_TRUE(store->_storeTextAni->GetBool("isStop"));
    EXPECT_EQ(gm->sounds, (std::vector<std::pair<int, int>>{{2, 1}}));
    const double turned = Until([&] { return Front() != atCounter; }, 5);
    EXPECT_NEAR(soldOut + paid + turned, 2.5, 2 * FRAME);
    const double next = Until([&] { return store->Mission_State == StoreManager::State::Mission; }, 5);
    EXPECT_NEAR(soldOut + paid + turned + next, 3.5, 2 * FRAME);
    EXPECT_TRUE(store->SignBoard_RawImg->gameObject()->activeSelf());
    EXPECT_FALSE(store->Money_img->activeSelf());
    EXPECT_FALSE(store->_storeTextAni->GetBool("isStop"));
    EXPECT_EQ(Text(), "X" + std::to_string(store->Mission_Current_Count));
    // Checked again after the next order has opened, when a second payment would have shown.
    EXPECT_EQ(gm->Money - moneyBefore, 1500) << "paid once";
    EXPECT_EQ(store->Stats.OrdersDone, 1);
    EXPECT_EQ(store->Stats.UnitsSold, 50);
}

TEST_F(StoreManagerTest, AnEmptyOrUnwantedBoxGivesTheOrderNothing) {
    MakeController();
    BuildStore();
    Open();
    Order(0, 100);
    // The wanted box 0 is empty and only box 1 has stock, so the two holds below try an empty box
    // and then a wrong one.
    store->Corn_Count = {0, 30, 0};
    store->PointerDown(0);
    Run(1);
    EXPECT_EQ(store->Mission_Current_Count, 100) << "an empty box sells nothing; the order waits";
    EXPECT_EQ(store->Mission_State, StoreManager::State::Mission);
    store->PointerUp(0);

    const float fillBefore = store->Corn_Box[1]->localPosition().y;
    store->PointerDown(1);
    Run(1);
    store->PointerUp(1);
    // The count read after this pause is still 10, so the drain ended with the release.
    Run(0.2f);
    EXPECT_EQ(store->Corn_Count[1], 10) << "20 units a second leave the wrong box";
    EXPECT_EQ(store->Mission_Current_Count, 100);
    EXPECT_EQ(Text(), "X100");
    EXPECT_EQ(store->Corn_Box[1]->localPosition().y, fillBefore) << "its fill waits for the next change";
    EXPECT_EQ(store->Stats.UnitsWasted, 20);

    // The machine refills the wanted box and the order goes on.
    store->AddCount(3);
    // State 3 also goes to the plain box, so the two pieces make 2 units. Half a second could
    // drain 10, but the order drops only from 100 to 98.
    store->AddCount(0);
    store->PointerDown(0);
    Run(0.5f);
    EXPECT_EQ(store->Mission_Current_Count, 98);
    EXPECT_EQ(store->Corn_Count[0], 0);
}

TEST_F(StoreManagerTest, TheSalePaysTenTimesTheOrderAtTheIncomeOfThePieceBoostIncluded) {
    struct Case {
        int count;
        bool boost;
        double paid;
    };
    const Case cases[] = {{50, false, 1500}, {100, false, 3000}, {200, false, 6000},
                          {50, true, 3000},  {100, true, 6000},  {200, true, 12000}};
    for (const Case& c : cases) {
        // Each case needs its own world because the money is compared as a total, not as a
        // difference.
        Fresh(3);
        MakeController();
        gm->RV_Income_Double_bool = c.boost;
        // The refresh has to follow the change of the boost for the doubled income to count: 50
        // units then pay 6 * 50 * 10 = 3000.
        gm->RefreshMoneyPerSecond();
        BuildStore();
        Open();
        Order(2, c.count);
        store->Corn_Count[2] = c.count;
        store->PointerDown(2);
        ASSERT_GT(Until(
                      [&] {
                          // The state is already Mission before the sale, so the count of finished
                          // orders is what makes this wait. The largest order takes 200 / 20 = 10
                          // s to drain and 3.5 s to pay out, within the limit of 20.
                          return store->Mission_State == StoreManager::State::Mission &&
                                 store->Stats.OrdersDone;
                      },
                      20),
                  0);
        EXPECT_DOUBLE_EQ(gm->Money, c.paid) << c.count << (c.boost ? " boosted" : "");
        EXPECT_DOUBLE_EQ(store->Mission_Money, c.paid);
        EXPECT_DOUBLE_EQ(store->Stats.MoneyPaid, c.paid);
    }
}

TEST_F(StoreManagerTest, TheLineTurnsByOnePlaceAndTheCustomerFromTheCounterCarriesABoxToTheBack) {
    MakeController();
    BuildStore();
    Open();
    // Creation turned the line once: customer 1 is at the counter.
    auto order = [&] {
        // Plain pointers in queue order, counter first, so that whole lines can be compared at
        // once.
        std::vector<kw::Transform*> out;
        for (auto& c : store->Queue_Customers)
            out.push_back(c.Get());
        return out;
    };
    auto customer = [&](int i) { return store->Customers[i].Get(); };
    EXPECT_EQ(order(), (std::vector<kw::Transform*>{customer(1), customer(2), customer(3), customer(4),
                                                    customer(5), customer(0)}));
    // Two turns with no frame between them: the second comes while the customers are still due to
    // walk for the first. With the turn at creation that makes three, so customer 3 is at the
    // counter and customer 2 at the back.
    store->Move_Customer_Pos();
    store->Move_Customer_Pos();
    EXPECT_EQ(order(), (std::vector<kw::Transform*>{customer(3), customer(4), customer(5), customer(0),
                                                    customer(1), customer(2)}));
    Frame();
    EXPECT_TRUE(customers[2]->GetBool("Walking_Box")) << "the last one to leave the counter carries a box";
    EXPECT_EQ(customers[2]->CurrentStateName(), "Walking_Box") << "carrying wins over walking";
    for (int i : {0, 1, 3, 4, 5})
        EXPECT_TRUE(customers[i]->GetBool("Walking")) << i;
    EXPECT_FALSE(clerk->GetBool("Greeting")) << "the clerk stops greeting while the line moves";
    // Long enough for the walk to end, and the walking flags must be down by then.
    Run(1.1f);
    for (int k = 0; k < StoreManager::LINE; ++k) {
        kw::Transform* c = order()[k];
        const kw::Vector3 d = c->position() - store->WaitPos[k]->position();
        EXPECT_LT(d.Magnitude(), 1e-3f) << "place " << k;
        const float yaw = c->eulerAngles().y, want = store->WaitPos[k]->eulerAngles().y;
        // Wraps the difference into -180 to 180 so that angles on either side of zero compare as
        // close: 359.95 against 0 gives fmod(899.95, 360) - 180 = -0.05.
        EXPECT_NEAR(std::fmod(yaw - want + 540.0f, 360.0f) - 180.0f, 0, 0.1f) << "place " << k;
        // Here k is a customer's number and not a place; the loop still covers the whole line.
        EXPECT_FALSE(customers[k]->GetBool("Walking"));
        EXPECT_FALSE(customers[k]->GetBool("Walking_Box"));
    }
    Run(1);
    for (int i = 0; i < StoreManager::LINE; ++i)
        EXPECT_TRUE(customers[i]->GetBool("Wave"))
            << "customer " << i << " waves within a second of arriving";

    // The developer key turns the line as a sale does.
    input.KeyDown(kw::KeyCode::F);
    // The press and the release get a frame each. Customer 4 at the front, after customer 3, shows
    // that one press gives one turn.
    Frame();
    input.KeyUp(kw::KeyCode::F);
    Frame();
    EXPECT_EQ(Front(), customer(4));
}

TEST_F(StoreManagerTest, TheSecondStagesPanelIsShownWhenTheStoreIsCreatedOnTheSecondStage) {
    // Stage numbers start at 0, so 1 is the second stage; 2 and 5 check that later stages go back
    // to the first panel.
    for (int stage : {0, 1, 2, 5}) {
        Fresh(3);
        MakeController(stage);
        BuildStore();
        Open();
        EXPECT_EQ(store->Buzzer_Group[1]->activeSelf(), stage == 1) << stage;
        EXPECT_EQ(store->Buzzer_Group[0]->activeSelf(), stage != 1) << stage;
        // Moves the controller to a stage that would choose the other panel, so a store that chose
        // again while running would be caught.
        gm->Current_Stage_Level = stage == 1 ? 0 : 1;
        Run(4);
        EXPECT_EQ(store->Buzzer_Group[1]->activeSelf(), stage == 1) << "chosen once, at creation";
    }
}

TEST_F(StoreManagerTest, ANewOrderPulsesItsBuzzerAndDrawsPlainHalfTheTime) {
    MakeController();
    BuildStore();
    Open();
    int drawn[3] = {0, 0, 0};
    int sizes[3] = {0, 0, 0};
    constexpr int N = 4000;
    for (int k = 0; k < N; ++k) {
        // Draws directly, without a sale between. With 4000 draws the spread of a share near one
        // half is about 0.008, so the tolerance of 0.03 leaves close to four times that.
        store->Mission_Update();
        ++drawn[store->Mission_Num];
        // Slot 2 takes whatever is neither 50 nor 100.
        ++sizes[store->Mission_Max_Count == 50 ? 0 : store->Mission_Max_Count == 100 ? 1 : 2];
        EXPECT_EQ(store->Mission_Max_Count, store->Mission_Current_Count);
    }
    EXPECT_NEAR(drawn[0] / double(N), 0.5, 0.03);
    EXPECT_NEAR(drawn[1] / double(N), 0.25, 0.03);
    EXPECT_NEAR(drawn[2] / double(N), 0.25, 0.03);
    for (int s : sizes)
        EXPECT_NEAR(s / double(N), 1 / 3.0, 0.03);

    // Just the last draw counts from here on. The draws before it ran without a frame between
    // them, so their pulses must not show on the other buzzers.
    const int wanted = store->Mission_Num;
    EXPECT_EQ(store->SignBoard_RawImg->texture, store->Raw_Textures[wanted]);
    Run(0.1f);
    EXPECT_GT(store->Buzzers[wanted]->localScale().x, 1.05f) << "the wanted buzzer swells";
    for (int b = 0; b < StoreManager::BUZZERS; ++b)
        if (b != wanted) {
            EXPECT_EQ(store->Buzzers[b]->localScale().x, 1) << b;
        }
    // The pulse is sampled on its way up at 0.1 s, at its peak of 1.2 at 0.2 s, and back at 1 at
    // 0.4 s.
    Run(0.1f);
    EXPECT_NEAR(store->Buzzers[wanted]->localScale().x, 1.2f, 0.02f);
    Run(0.2f);
    EXPECT_NEAR(store->Buzzers[wanted]->localScale().x, 1.0f, 0.02f) << "and back";
    EXPECT_TRUE(clerk->GetBool("Greeting"));
}

TEST_F(StoreManagerTest, OnlyTheFirstReleaseOfTwoHeldBuzzersStopsThePulses) {
    MakeController();
    BuildStore();
    Open();
    store->PointerDown(0);
    store->PointerDown(2);
    // Buzzer 2 is still held, and its own Corn_bool stays set, but isPress is shared, so this
    // release clears it for both.
    store->PointerUp(0);
    EXPECT_FALSE(store->isPress) << "one flag for all buzzers";
    EXPECT_TRUE(store->Corn_bool[2]);
    // Drops earlier pulses so that the check sees just those after the release.
    gm->vibes.clear();
    Run(0.5f);
    EXPECT_TRUE(gm->vibes.empty());
}

// The mends: a store switched off mid-sale still pays once and goes on; a held buzzer is let go when the
// store or the buzzer's touch area goes away; a store made before the controller still finds it.
TEST_F(StoreManagerTest, AStoreDisabledDuringThePayoutPaysOnceAndOpensTheNextOrderWhenBack) {
    struct Case {
        float offAfter; // seconds into the payout
        float offFor;
    };
    // The switch-off falls into each stretch of the payout: 0.2 s is before the sold-out text at
    // 0.5, 0.8 is before the money at 1.5, 1.6 is just after it, and 2.7 is between the turn of
    // the line at 2.5 and the next order at 3.5. The time spent off runs from shorter than the
    // payout to much longer.
    for (const Case& c : {Case{0.2f, 3}, Case{0.8f, 0.5f}, Case{1.6f, 10}, Case{2.7f, 1}}) {
        Fresh(5);
        MakeController();
        BuildStore();
        Open();
        Order(0, 50);
        store->Corn_Count[0] = 50;
        store->PointerDown(0);
        ASSERT_GT(Until([&] { return store->Mission_State == StoreManager::State::Clear; }, 5), 0);
        Run(c.offAfter);
        storeObject->SetActive(false);
        Run(c.offFor);
        storeObject->SetActive(true);
        // The next order may already be open when the store comes back, so a wait of 0 is
        // accepted.
        ASSERT_GE(Until([&] { return store->Mission_State == StoreManager::State::Mission; }, 5), 0)
            << "off after " << c.offAfter;
        // The controller is new in each case and starts without money, so 1500 means exactly one
        // payment, whether the store went off before or after it.
        EXPECT_DOUBLE_EQ(gm->Money, 1500) << "off after " << c.offAfter;
        EXPECT_EQ(gm->sounds.size(), 1u);
        EXPECT_EQ(store->Stats.OrdersDone, 1);
        // The drain routine came back too.
        Order(1, 50);
        // Ten units last 0.5 s at 20 a second, so the 0.3 s hold ends with the drain still at
        // work.
        store->Corn_Count[1] = 10;
        store->PointerDown(1);
        Run(0.3f);
        EXPECT_LT(store->Corn_Count[1], 10) << "off after " << c.offAfter;
    }
}

TEST_F(StoreManagerTest, ABuzzerHeldWhenTheStoreGoesAwayIsReleased) {
    MakeController();
    BuildStore();
    Open();
    Order(1, 100);
    store->Corn_Count[1] = 100;
    store->PointerDown(1);
    // Takes about 4 of the 100 units, so stock and order both have plenty left for a drain that
    // wrongly went on.
    Run(0.2f);
    storeObject->SetActive(false);
    // Read with no frame in between: the release has to happen within the switch-off itself.
    EXPECT_FALSE(store->isPress);
    EXPECT_FALSE(store->Corn_bool[1]);
    EXPECT_EQ(Cap(1).y, 0);
    storeObject->SetActive(true);
    // Taken once the store is back on. A hold that had survived would remove about 20 units in the
    // second that follows.
    const int left = store->Corn_Count[1];
    gm->vibes.clear();
    Run(1);
    EXPECT_EQ(store->Corn_Count[1], left) << "no endless drain";
    EXPECT_TRUE(gm->vibes.empty()) << "no endless pulses";
}

TEST_F(StoreManagerTest, ATouchAreaSwitchedOffUnderAHeldFingerReleasesItsBuzzer) {
    MakeController();
    BuildStore();
    Open();
    kw::GameObject* area = Object("Area", storeObject);
    auto* buzzer = area->AddComponent<game::StoreBuzzer>();
    buzzer->_store = store;
    buzzer->Buzzer_Num = 2;
    // Calls the handler directly, so the test needs no pointer event from the input.
    buzzer->OnPointerDown({});
    EXPECT_TRUE(store->Corn_bool[2]);
    EXPECT_TRUE(store->isPress);
    area->SetActive(false);
    EXPECT_FALSE(store->Corn_bool[2]);
    EXPECT_FALSE(store->isPress);
    // Its late release changes nothing.
    store->PointerDown(0);
    // Buzzer 0 is held by now, and a release that belongs to buzzer 2 must not let it go.
    buzzer->OnPointerUp({});
    EXPECT_TRUE(store->Corn_bool[0]);
}

TEST_F(StoreManagerTest, AStoreCreatedBeforeTheControllerFindsIt) {
    BuildStore();
    // Activated without Open, which would run a frame; the controller has to appear between the
    // store's creation and its first frame.
    storeObject->SetActive(true); // created with no controller in the scene
    MakeController(1);
    Frame();
    EXPECT_TRUE(store->Buzzer_Group[1]->activeSelf()) << "the panel is chosen once the controller is there";
    EXPECT_EQ(store->_gamemamanger.Get(), gm);
    Order(0, 50);
    store->Corn_Count[0] = 50;
    store->PointerDown(0);
    Run(0.5f);
    EXPECT_FALSE(gm->vibes.empty());
    // From the press, the sale takes 2.5 s and the money comes 1.5 s later. At 4.5 s in all the
    // payment is made and the next order is not open yet.
    Run(4);
    EXPECT_DOUBLE_EQ(gm->Money, 1500);
    EXPECT_TRUE(log.AtLeast(kw::LogLevel::Error).empty()) << log.Joined();
}

} // namespace
