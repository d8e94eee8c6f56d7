// The three upgrades: what a press buys at the edge of affordability, the prices and texts it leaves, the
// button faces, the parts an object level reveals, and the review request at the early milestone.
#include "tests/game/core/HudSceneFixture.h"

using game::GameData;
using game::GameManager;
using game_test::HudSceneTest;

namespace {

const std::array<std::string, 2> FACES{"Sprites/Can_Buy", "Sprites/Cannot_Buy"};
const std::array<std::string, 2> LINES{"Sprites/Line_On", "Sprites/Line_Off"};

class UpgradesTest : public HudSceneTest {
  protected:
    // Stage 0 of the test templates with room to buy: 100 x 5^L popcorn, 100 x 1.2^L income, 500 x 10^L
    // object, ten levels of each.
    void LaunchWithRoom() {
        LaunchWith([](GameManager& g) {
            g.Upgrade_Img = FACES;
            g.Income_Img = LINES;
        });
        gm->Current_Popcorn_Max_Level = 10;
        gm->Current_Popcorn_Base_Price = 100;
        gm->Current_Popcorn_Upgrade_Scope = 5;
        gm->Current_Income_Max_Level = 10;
        gm->Current_Obj_Max_Level = 10;
        gm->Current_Object_Base_Price = 500;
        gm->Current_Object_Upgrade_Scope = 10;
    }
    std::string Face(int button) const {
        return gm->Upgrade_Button[button]->GetComponent<kw::UI::Image>()->sprite;
    }
    std::string IncomeLine() const {
        return gm->Upgrade_Button[1]->transform()->GetChild(1)->GetComponent<kw::UI::Image>()->sprite;
    }
};

// The popcorn upgrade may spend the last coin; the income and object upgrades want a little more than
// their price. The faces say the same before the press.
TEST_F(UpgradesTest, AtExactlyThePriceOnlyPopcornIsBoughtAndTheFacesSaySoFirst) {
    struct Row {
        const char* what;
        int button;
        double money;
        bool bought;
    };
    const Row rows[] = {
        {"popcorn at its price", 0, 100, true}, {"popcorn a cent short", 0, 99.99, false},
        {"income at its price", 1, 100, false}, {"income a cent over", 1, 100.01, true},
        {"object at its price", 2, 500, false}, {"object a cent over", 2, 500.01, true},
    };
    LaunchWithRoom();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        gm->Current_Popcorn_Level = gm->Current_Income_Level = gm->Current_Object_Level = 0;
        gm->Money = r.money;
        Frame();
        EXPECT_EQ(Face(r.button), FACES[r.bought ? 0 : 1]);
        if (r.button == 1) {
            EXPECT_EQ(IncomeLine(), LINES[r.bought ? 0 : 1]);
        }

        int* levels[3] = {&gm->Current_Popcorn_Level, &gm->Current_Income_Level, &gm->Current_Object_Level};
        Press(gm->Upgrade_Button[r.button]);
        EXPECT_EQ(*levels[r.button], r.bought ? 1 : 0);
        const double price = r.button == 2 ? 500 : 100;
        EXPECT_DOUBLE_EQ(gm->Money, r.bought ? r.money - price : r.money);
        if (r.bought) {
            const GameData saved = Stored();
            EXPECT_EQ(saved.Popcorn_Level[0] + saved.Income_Level[0] + saved.Object_Level[0], 1)
                << "saved at once";
        }
        gm->Current_StageManager->Popcorn_Level = gm->Current_StageManager->Income_Level =
            gm->Current_StageManager->Object_Level = 0;
    }
}

TEST_F(UpgradesTest, PurchasesShowTheNextPricesTheIncomeStepAndMaxAtTheTop) {
    LaunchWithRoom();
    gm->Current_Popcorn_Max_Level = 3;
    gm->Current_Income_Max_Level = 2;
    gm->Money = 1e9;
    Press(gm->Upgrade_Button[0]); // any purchase rewrites the texts
    gm->Money = 1e9;
    gm->Current_Popcorn_Level = 0;
    struct Row {
        int button;
        std::string price;  // price text after the press
        std::string income; // income text after the press
    };
    // Popcorn 100 x 5^L, income 100 x 1.2^L with 1 x L + 1.1^L a piece, object 500 x 10^L. Amounts under
    // a thousand show their whole part, as every amount does: 2.1 a piece reads 2.
    const Row rows[] = {
        {0, "500", "1➜2"}, {0, "2.5K", "1➜2"}, {0, "最大", "1➜2"}, {0, "最大", "1➜2"}, // no fourth level
        {1, "120", "2➜3"}, {1, "最大", "3"},   {2, "5K", "3"},     {2, "50K", "3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("button " + std::to_string(r.button) + " -> " + r.price);
        Press(gm->Upgrade_Button[r.button]);
        EXPECT_EQ(gm->Upgrade_Button_Text[r.button]->text, r.price);
        EXPECT_EQ(gm->Income_Text->text, r.income);
    }
    EXPECT_EQ(gm->Current_Popcorn_Level, 3);
    EXPECT_EQ(gm->Stage_Income[0], GameManager::IncomeAtLevel(1, 1.1f, 2));
    const GameData saved = Stored();
    EXPECT_EQ(saved.Popcorn_Level[0], 3);
    EXPECT_EQ(saved.Income_Level[0], 2);
    EXPECT_EQ(saved.Object_Level[0], 2);
    Frame();
    EXPECT_EQ(Face(0), FACES[1]) << "at the top the face says it cannot be bought";
    EXPECT_EQ(Face(2), FACES[0]);
}

TEST_F(UpgradesTest, UpgradeAdIconsStayHidden) {
    LaunchWithRoom();
    gm->Upgrade_Button[0]->transform()->GetChild(2)->gameObject()->SetActive(true);
    gm->Upgrade_Button[1]->transform()->GetChild(3)->gameObject()->SetActive(true);
    Frame();
    EXPECT_FALSE(gm->Upgrade_Button[0]->transform()->GetChild(2)->gameObject()->activeSelf());
    EXPECT_FALSE(gm->Upgrade_Button[1]->transform()->GetChild(3)->gameObject()->activeSelf());
}

class ShippedUpgradesTest : public UpgradesTest {
  protected:
    void SetUp() override {
        UpgradesTest::SetUp();
        UseShippedAssets();
    }
    void BuyObjects(int n) {
        for (int k = 0; k < n; ++k) {
            gm->Money = 1e15;
            Press(gm->Upgrade_Button[2]);
        }
    }
};

// Stage 0 ships with its cover removed at object level 3: the press that reveals the third part also takes
// the cover away, and a restart shows the same machine.
TEST_F(ShippedUpgradesTest, ObjectLevelsRevealPartsAndRemoveTheCoverInTheSamePress) {
    Launch();
    game::StageManager* stage = StageOf(0);
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(stage->Off_Num, 3);
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE("object level " + std::to_string(k));
        BuyObjects(1);
        ASSERT_EQ(gm->Current_Object_Level, k);
        for (int part = 0; part < 5; ++part)
            EXPECT_EQ(stage->Add_Object[part]->activeSelf(), part < k) << "part " << part;
        EXPECT_EQ(stage->Off_Object[0]->activeSelf(), k < 3);
    }
    EXPECT_EQ(gm->Upgrade_Button_Text[2]->text, "最大");

    TearDown();
    SetUp();
    GameData record;
    record.Object_Level[0] = 3;
    StoreRecord(record);
    Launch();
    stage = StageOf(0);
    for (int part = 0; part < 5; ++part)
        EXPECT_EQ(stage->Add_Object[part]->activeSelf(), part < 3) << "part " << part;
    EXPECT_FALSE(stage->Off_Object[0]->activeSelf());
}

TEST_F(ShippedUpgradesTest, TheFourthObjectOnTheFirstStageAsksForARatingOnce) {
    struct Row {
        int stage;
        int requests; // after the fifth object
    };
    for (const Row& r : {Row{0, 1}, Row{1, 0}}) {
        SCOPED_TRACE("stage " + std::to_string(r.stage));
        TearDown();
        SetUp();
        GameData record;
        record.Max_Stage_Level = r.stage;
        StoreRecord(record);
        Launch();
        BuyObjects(3);
        EXPECT_EQ(review->Requests(), 0);
        BuyObjects(1);
        EXPECT_EQ(review->Requests(), r.requests) << "asked in the press";
        BuyObjects(1);
        EXPECT_EQ(review->Requests(), r.requests);
        Run(1);
        EXPECT_EQ(review->Sheet() != nullptr, r.requests == 1);
        if (review->Sheet()) {
            review->NotNow();
            Frame();
            EXPECT_EQ(review->Ratings(), std::vector<int>{0});
        }
    }
}

// Without a review component in the scene the purchase still goes through; the gap is reported once.
TEST_F(ShippedUpgradesTest, AMissingReviewComponentLeavesThePurchaseWhole) {
    Launch();
    kw::Destroy(CustomReviewManager::instance->gameObject());
    Frame();
    EXPECT_FALSE(CustomReviewManager::instance);
    BuyObjects(4);
    EXPECT_EQ(gm->Current_Object_Level, 4);
    EXPECT_EQ(Stored().Object_Level[0], 4);
    EXPECT_EQ(review->Requests(), 0);
    int reports = 0;
    for (const auto& line : log.AtLeast(kw::LogLevel::Error))
        if (line.message.find("CustomReviewManager") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
}

} // namespace

// An object level far past the stage's parts (set in memory, past every load-time limit) shows every part
// and the cover's removal, and costs one error line, not a step and a line per level.
TEST_F(ShippedUpgradesTest, CheckDataStopsAtTheStagesParts) {
    Launch();
    game::StageManager* stage = StageOf(0);
    ASSERT_NE(stage, nullptr);
    const size_t errorsBefore = log.AtLeast(kw::LogLevel::Error).size();
    gm->Current_Object_Level = 2000000000;
    gm->Check_Data();
    for (int part = 0; part < 5; ++part)
        EXPECT_TRUE(stage->Add_Object[part]->activeSelf()) << "part " << part;
    EXPECT_FALSE(stage->Off_Object[0]->activeSelf());
    EXPECT_EQ(log.AtLeast(kw::LogLevel::Error).size(), errorsBefore)
        << "a level above the maximum counts as the maximum, which has its parts";
    // A maximum the stage has no parts for is a set-up error, said once however high the level.
    gm->Current_Obj_Max_Level = 8;
    gm->Check_Data();
    ASSERT_EQ(log.AtLeast(kw::LogLevel::Error).size(), errorsBefore + 1);
    EXPECT_NE(log.AtLeast(kw::LogLevel::Error).back().message.find("object levels 6 to 8 show none"),
              std::string::npos)
        << log.AtLeast(kw::LogLevel::Error).back().message;
}
