/*
 * Checks the round trip of a piece through one stage: a spawner takes it from its waiting pool, a
 * goal or the fallen-piece floor receives it, and it goes back to the pool for another release.
 * The fixture builds a new world in SetUp, and the tests share its controller, spawner, goal and
 * record of sales. Most tests call Spawn_Popcorn and then either hand the piece straight to
 * Goal::Receive or let stepped physics carry it into a collider. They then read the money, the
 * counters in the spawner's Stats, the pool each object hangs under and the look left on the
 * piece. Scenery must be complete before its object is activated, and a frame must run before
 * pieces are released.
 */
#include "game/core/GameManager.h"
#include "game/core/StageManager.h"
#include "game/machine/GameMachineTypes.h"
#include "game/machine/Goal.h"
#include "game/machine/Limit_Floor.h"
#include "game/machine/Popcorn.h"
#include "game/machine/Spawner.h"
#include "game/store/StoreManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateDocument.h"
#include "platform/engine/Time.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITypes.h"
#include "tests/game/GameWorld.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using game::GameManager;
using game::Goal;
using game::Limit_Floor;
using game::Popcorn;
using game::Spawner;
using game::StageManager;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// The store as the goal sees it: it only notes each piece handed over.
class RecordingStore : public game::StoreManager {
  public:
    // Overrides the store's own handling, so a sale leaves nothing behind but the number passed
    // in, which the tests compare with the piece's state.
    void AddCount(int _num) override { sold->push_back(_num); }
    // Not owned. It points at the fixture's vector, which outlives the store object, and must be
    // set before a goal can sell, because AddCount dereferences it unchecked.
    std::vector<int>* sold = nullptr;
};

// Differs from the red and blue the tests dye pieces with, so finding it on a recycled piece shows
// that the goal put its own look back.
const kw::Color GOAL_MAT{0.5f, 0.5f, 0.5f};

// A stage with a spawner whose launch point hangs over a goal's trigger volume, and a fallen-piece floor
// far below, under a controller whose object stays inactive (its fields are the contract under test).
// Physics and tweens are stepped; floating texts come from the controller and its real template.
class RecyclingTest : public ::testing::Test {
  protected:
    // Some tests call this again inside their loops to get a clean world for each case, so it has
    // to reset whatever the fixture object itself carries over, such as the sold list.
    void SetUp() override {
        game_test::FreshGameWorld(5);
        sold.clear();

        scene = kw::SceneManager::GetActiveScene();
        kw::GameObject* controller = Object("GameManager", nullptr, false);
        gm = controller->AddComponent<GameManager>();
        GameManager::instance = gm;
        // The pay for one plain piece. The amounts expected below follow from it: 10 for a plain
        // or dyed piece, 30 for a gold one, 50 for five plain ones.
        gm->temp_money = 10;
        kw::GameObject* storeObject = Object("Store", nullptr, true);
        auto* store = storeObject->AddComponent<RecordingStore>();
        store->sold = &sold;
        gm->_storemanager = store;
        gm->Floating_Waiting_Pool = Object("Floating_Waiting_Pool", nullptr, true)->transform();
        gm->Floating_Using_Pool = Object("Floating_Using_Pool", nullptr, true)->transform();

        kw::GameObject* root = Object("Stage_0", nullptr, true);
        root->AddComponent<StageManager>();
        // The spawner, goal and floor are created inactive so that their fields and colliders are
        // in place before the components wake. Activating them earlier would start them on default
        // values.
        spawnerObject = Object("Spawner", root, false);
        spawner = spawnerObject->AddComponent<Spawner>();
        // The launch point is supplied only as a child of the spawner; Spawn_Pos itself is left
        // unset here.
        Object("Launch", spawnerObject, true)->transform()->SetPosition({0, 3, 0});
        spawner->Waiting_Pool = Object("Waiting_Pool", root, true)->transform();
        spawner->Using_Pool = Object("Using_Pool", root, true)->transform();
        spawner->Start_Pool_Size = 20;
        spawner->Add_Pool_Size = 10;
        // About eleven days in seconds, so no automatic release falls within a test and the pieces
        // in play are the ones the test asked for.
        spawner->Auto_Spawn_Interval = 1e6f;
        spawner->Power = 0; // pieces just drop
        gm->_spawner = spawner;

        goalObject = Object("Goal", root, false);
        goalObject->transform()->SetLocalScale({4, 1, 4});
        goalObject->AddComponent<kw::BoxCollider>()->SetTrigger(true);
        goal = goalObject->AddComponent<Goal>();
        goal->_waiting_Pool = spawner->Waiting_Pool;
        goal->Base_Mat = GOAL_MAT;
        goal->Base_Mesh = "Popcorn";
        goal->add_size = 0; // a still goal keeps the trigger volume where the test put it

        floorObject = Object("Limit_Floor", root, false);
        // Twenty units to the side of the goal and launch point, so a piece dropped over the goal
        // that passes through it does not land here.
        floorObject->transform()->SetPosition({20, -10, 0});
        floorObject->transform()->SetLocalScale({10, 1, 10});
        floorObject->AddComponent<kw::BoxCollider>();
        floorObject->AddComponent<kw::MeshRenderer>();
        floorObject->AddComponent<Limit_Floor>();

        spawnerObject->SetActive(true);
        goalObject->SetActive(true);
        floorObject->SetActive(true);
        // Lets the newly activated components have their first frame, so the spawner's pool is
        // ready when a test body begins.
        Frame();
    }
    void TearDown() override { game_test::ClearGameWorld(); }

    kw::GameObject* Object(const std::string& name, kw::GameObject* parent, bool active) {
        kw::GameObject* go = scene->CreateGameObject(name, parent ? parent->transform() : nullptr);
        go->SetActive(active);
        return go;
    }
    void Frame() { loop.RunFrame(FRAME); }
    void Run(float seconds) {
        // The small slack absorbs rounding in the summed frame times. Run(0.25f) should take 15
        // frames of 1/60 s; if their sum came out a hair under 0.25, a bare comparison would run a
        // sixteenth.
        const double until = kw::Time::time + seconds - 1e-4;
        while (kw::Time::time < until)
            Frame();
    }
    // One piece out of the pool, held still above everything so only the test moves it.
    Popcorn* Release() {
        spawner->Spawn_Popcorn(1);
        // Relies on the newest piece being the last child of Using_Pool. The pool must have had a
        // piece to give, or this would pick up an earlier one or index -1. The piece is still
        // under gravity when returned; tests that need it to stay put call HoldStill next.
        kw::Transform* t = spawner->Using_Pool->GetChild(spawner->Using_Pool->childCount() - 1);
        return t->gameObject()->GetComponent<Popcorn>();
    }
    // A text counts as showing by the pool it hangs under, not by its active flag, which is why
    // the tests check the flag separately.
    std::vector<kw::Transform*> TextsShowing() const { return gm->Floating_Using_Pool->Children(); }
    void HoldStill(Popcorn* piece) {
        auto* body = piece->GetComponent<kw::Rigidbody>();
        body->SetUseGravity(false);
        body->SetVelocity({0, 0, 0});
        // Far from both the goal at the origin and the floor at x = 20, so no trigger or contact
        // fires by itself and a direct call to Receive is the only thing that handles the piece.
        piece->transform()->SetPosition({50, 50, 0});
    }

    kw::FrameLoop& loop = kw::Engine::Get().Loop();
    kw::Scene* scene = nullptr;
    GameManager* gm = nullptr;
    kw::GameObject* spawnerObject = nullptr;
    Spawner* spawner = nullptr;
    kw::GameObject* goalObject = nullptr;
    Goal* goal = nullptr;
    kw::GameObject* floorObject = nullptr;
    std::vector<int> sold;
};

TEST_F(RecyclingTest, AGoalPaysByStateShowsTheAmountAndRecyclesThePiece) {
    struct Case {
        Popcorn::State state;
        double pay;
        const char* text;
    };
    // Dyed pieces are worth a plain one; only gold pays more.
    const Case cases[] = {{Popcorn::State::Type0, 10, "10"},
                          {Popcorn::State::Type1, 10, "10"},
                          {Popcorn::State::Type2, 10, "10"},
                          {Popcorn::State::Type3, 30, "30"}};
    // All four cases run in one world, so money and the goal's count are compared as differences
    // from the values noted before Receive, and sold is emptied after each case.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        Popcorn* piece = Release();
        HoldStill(piece);
        piece->PopcornState = c.state;
        // Gives the piece a look that is neither the goal's colour nor its mesh, so the recycling
        // checks further down cannot pass on an untouched piece.
        piece->SetMat(kw::Color{1, 0, 0});
        piece->SetMesh("Ball");
        const kw::Vector3 at = piece->transform()->position();
        const double money = gm->Money;
        const int count = goal->Current_Count;
        // Fills the throttle timer so that this piece is certain to show a text and make a sale.
        // Receive sets the timer back to 0, so without this line a later case would depend on how
        // long the earlier ones ran.
        goal->Floating_Current_time = goal->Floating_Max_Time;

        goal->Receive(*piece);
        EXPECT_DOUBLE_EQ(gm->Money - money, c.pay);
        EXPECT_EQ(goal->Current_Count, count + 1);
        EXPECT_EQ(goal->Floating_Current_time, 0);
        ASSERT_EQ(sold.size(), 1u);
        EXPECT_EQ(sold.back(), static_cast<int>(c.state));
        sold.clear();

        // The text appears above and in front of the piece, pops up to its tiny size, fades as it rises by
        // Floating_End_Offset.
        ASSERT_EQ(TextsShowing().size(), 1u);
        // Kept for the whole case: the same object is followed from its appearance, through the
        // fade, to its return to the free pool. Its second child carries the amount.
        kw::Transform* text = TextsShowing()[0];
        EXPECT_TRUE(text->gameObject()->activeSelf());
        EXPECT_EQ(text->GetChild(1)->gameObject()->GetComponent<kw::UI::Text>()->text, c.text);
        // The piece is held at (50, 50, 0), so the text should start at (50, 52, -3).
        EXPECT_NEAR(kw::Vector3::Distance(text->position(), at + kw::Vector3{0, 2, -3}), 0, 1e-4);
        EXPECT_LT(text->localScale().x, 0.01f);
        auto* amount = text->GetChild(1)->gameObject()->GetComponent<kw::UI::Text>();
        EXPECT_FLOAT_EQ(amount->color.a, 1);
        // The runs in this case step through the text's life: full size at 0.25 s, visibly faded
        // at 0.55 s, and back in the waiting pool by 0.8 s.
        Run(0.25f);
        EXPECT_NEAR(text->localScale().x, 0.01f, 1e-4);
        Run(0.3f);
        EXPECT_LT(amount->color.a, 0.9f) << "fading";

        // Recycled: inactive in the spawner's pool with the goal's look.
        EXPECT_FALSE(piece->gameObject()->activeSelf());
        EXPECT_EQ(piece->transform()->parent(), spawner->Waiting_Pool.Get());
        EXPECT_EQ(piece->Mat(), GOAL_MAT);
        EXPECT_EQ(piece->Mesh(), "Popcorn");

        Run(0.25f);
        EXPECT_TRUE(TextsShowing().empty());
        EXPECT_FALSE(text->gameObject()->activeSelf());
        EXPECT_EQ(text->parent(), gm->Floating_Waiting_Pool.Get());
        // Recycling leaves the text where its rise ended, so the start offset and
        // Floating_End_Offset together can still be measured after it is hidden.
        EXPECT_NEAR(
            kw::Vector3::Distance(text->position(), at + kw::Vector3{0, 2, -3} + goal->Floating_End_Offset),
            0, 1e-3);
    }
    // The controller made texts once, when its free pool was empty, by its own batch size.
    EXPECT_EQ(gm->Floating_Count, gm->Add_Pool_Size);
}

TEST_F(RecyclingTest, AStreamOfPiecesPaysEachButShowsOneTextAndSellsOnePiecePerThrottleTime) {
    for (bool storeHidden : {false, true}) {
        SCOPED_TRACE(storeHidden ? "store hidden" : "store shown");
        // Rebuilds the world for each setting on top of the one the test framework already set up.
        // The TearDown at the end of the loop is likewise followed by the framework's own, so both
        // helpers must bear being run twice in a row.
        SetUp();
        gm->isStore_Hide = storeHidden;
        Run(0.4f); // the goal's timer is past its 0.3 s
        const double money = gm->Money;
        // The first piece finds the timer full and resets it. The tenth comes 9 frames later, at
        // 0.15 s, which is half the 0.3 s throttle, so it is paid but shows no text and makes no
        // sale.
        for (int i = 0; i < 10; ++i) { // ten pieces in 10 frames: well within 0.3 s
            Popcorn* piece = Release();
            HoldStill(piece);
            goal->Receive(*piece);
            Frame();
        }
        EXPECT_DOUBLE_EQ(gm->Money - money, 100);
        EXPECT_EQ(spawner->Stats.FloatingTexts, 1);
        // Hiding the store stops sales alone: the money and the text count are expected to be the
        // same in both rounds.
        EXPECT_EQ(sold.size(), storeHidden ? 0u : 1u);

        // Adds to the 10 frames already run since the first piece, giving about 0.52 s, so the
        // timer is full again and the eleventh piece shows a text.
        Run(0.35f);
        Popcorn* piece = Release();
        HoldStill(piece);
        goal->Receive(*piece);
        EXPECT_EQ(spawner->Stats.FloatingTexts, 2);
        EXPECT_EQ(sold.size(), storeHidden ? 0u : 2u);
        EXPECT_EQ(spawner->Stats.Paid, 11);
        TearDown();
    }
}

TEST_F(RecyclingTest, DroppedPiecesFallIntoTheGoalAndOtherBodiesPassThroughUnpaid) {
    kw::GameObject* stone = Object("Stone", nullptr, true);
    // Off the launch point so the stone does not knock into the falling pieces, yet still above
    // the goal, which is scaled to 4 by 4 across.
    stone->transform()->SetPosition({1, 3, 1});
    stone->AddComponent<kw::SphereCollider>()->SetRadius(0.15f);
    stone->AddComponent<kw::Rigidbody>();
    stone->AddComponent<Popcorn>(); // it is the tag that makes a piece, not the component

    spawner->Spawn_Popcorn(5);
    // Under a gravity of 9.81 the drop from y = 3 to the goal takes roughly 0.7 s, which leaves
    // time for all five pieces to be received and for the stone to fall well past the goal.
    Run(1.5f);
    EXPECT_DOUBLE_EQ(gm->Money, 50);
    EXPECT_EQ(goal->Current_Count, 5);
    EXPECT_EQ(spawner->Stats.Paid, 5);
    EXPECT_EQ(spawner->InUse(), 0);
    // Every piece the spawner has made is back in the waiting pool, so none was lost or left under
    // another parent.
    EXPECT_EQ(spawner->Waiting_Pool->childCount(), spawner->Current_popcorn_count);
    // The untagged body fell through the trigger, unpaid and untouched.
    EXPECT_TRUE(stone->activeSelf());
    EXPECT_LT(stone->transform()->position().y, -1);
    EXPECT_EQ(stone->transform()->parent(), nullptr);
}

TEST_F(RecyclingTest, APieceInsideTwoGoalsAtOnceIsPaidOnce) {
    // A second goal over the same volume: the piece enters both in one step, and the first to hear it
    // recycles it before the other's turn.
    kw::GameObject* twin = Object("Goal_Twin", goalObject->transform()->parent()->gameObject(), false);
    twin->transform()->SetLocalScale({4, 1, 4});
    twin->AddComponent<kw::BoxCollider>()->SetTrigger(true);
    Goal* second = twin->AddComponent<Goal>();
    second->_waiting_Pool = spawner->Waiting_Pool;
    second->add_size = 0;
    twin->SetActive(true);
    Frame();

    Popcorn* piece = Release();
    HoldStill(piece);
    const double money = gm->Money;
    // The centre of both goals. HoldStill has switched gravity off, so the piece stays inside the
    // two volumes instead of falling through them.
    piece->transform()->SetPosition({0, 0, 0});
    Run(0.2f);
    EXPECT_DOUBLE_EQ(gm->Money - money, 10);
    // The sum is checked because it does not matter which of the two goals hears the piece first.
    EXPECT_EQ(goal->Current_Count + second->Current_Count, 1);
    EXPECT_EQ(spawner->Stats.Paid, 1);
}

// A full goal still pays and shows the text. What changes is where the piece ends up: under the
// goal and active, with its state kept, instead of reset in the waiting pool.
TEST_F(RecyclingTest, AFullGoalKeepsItsPiecesActiveAndAsTheyAre) {
    goal->isFull = true;
    Popcorn* piece = Release();
    HoldStill(piece);
    piece->PopcornState = Popcorn::State::Type1;
    goal->Floating_Current_time = goal->Floating_Max_Time;
    goal->Receive(*piece);

    EXPECT_DOUBLE_EQ(gm->Money, 10);
    EXPECT_EQ(piece->transform()->parent(), goal->transform());
    EXPECT_TRUE(piece->gameObject()->activeInHierarchy());
    EXPECT_EQ(piece->PopcornState, Popcorn::State::Type1);
    EXPECT_EQ(TextsShowing().size(), 1u);
    // No longer in use for the spawner's overflow door, and counted as kept.
    EXPECT_EQ(spawner->InUse(), 0);
    EXPECT_EQ(spawner->Stats.Kept, 1);
}

TEST_F(RecyclingTest, RecycledPiecesAreReleasedAgainAsNewWithoutAnyBeingMade) {
    // Taken after SetUp has built the pool, so anything beyond this number was made during the
    // test.
    const size_t objects = scene->ObjectCount();
    std::set<const kw::GameObject*> first;
    for (int i = 0; i < spawner->Start_Pool_Size; ++i) {
        Popcorn* piece = Release();
        HoldStill(piece);
        first.insert(piece->gameObject());
        // What the machine parts do to a piece on its way.
        piece->PopcornState = i % 2 ? Popcorn::State::Type2 : Popcorn::State::Type3;
        piece->SetMat(kw::Color{0, 0, 1});
        piece->SetMesh("Gem");
        goal->Receive(*piece);
    }
    // Each piece goes back before the next is released, so 20 different pieces mean that the pool
    // hands out the one that has waited longest. If it reused the newest, this set would hold a
    // single piece.
    ASSERT_EQ(first.size(), size_t(spawner->Start_Pool_Size));

    std::set<const kw::GameObject*> second;
    // These pieces are not returned, so the loop drains the pool to exactly empty. One more
    // release would need a new piece, and the counts below would no longer hold.
    for (int i = 0; i < spawner->Start_Pool_Size; ++i) {
        Popcorn* piece = Release();
        second.insert(piece->gameObject());
        EXPECT_TRUE(piece->gameObject()->activeSelf());
        EXPECT_EQ(piece->PopcornState, Popcorn::State::Type0);
        EXPECT_EQ(piece->Mat(), piece->Plain_Mat); // the template's plain look: the scene gave none
        EXPECT_EQ(piece->Mesh(), "Popcorn");
    }
    EXPECT_EQ(second, first);
    EXPECT_EQ(spawner->Current_popcorn_count, spawner->Start_Pool_Size);
    // Gives work left to the frame loop a chance to happen before the objects are counted. The
    // count allows for one batch of texts, at three objects per text.
    Frame();
    EXPECT_EQ(scene->ObjectCount(), objects + size_t(gm->Add_Pool_Size) * 3); // only floating texts were made
}

TEST_F(RecyclingTest, TheFloorReturnsAFallenPieceToThePoolAtTheOriginUnpaid) {
    Popcorn* piece = Release();
    // HoldStill is not called, so gravity is still on. The fall of about 4.5 units to the floor
    // takes just under a second, within the 1.5 s run below.
    piece->transform()->SetPosition({20, -5, 0}); // above the floor, away from the goal
    piece->PopcornState = Popcorn::State::Type3;
    piece->SetMesh("Gem");
    Run(1.5f);

    EXPECT_FALSE(piece->gameObject()->activeSelf());
    EXPECT_EQ(piece->transform()->parent(), spawner->Waiting_Pool.Get());
    EXPECT_NEAR(piece->transform()->position().Magnitude(), 0, 1e-4);
    // The origin, where the piece is parked, lies inside the goal's trigger, so this also shows
    // that a parked piece is not paid for there.
    EXPECT_DOUBLE_EQ(gm->Money, 0);
    EXPECT_EQ(spawner->Stats.Returned, 1);
    // Look and state are left for the spawner to reset; the floor itself is never drawn.
    EXPECT_EQ(piece->PopcornState, Popcorn::State::Type3);
    EXPECT_EQ(piece->Mesh(), "Gem");
    EXPECT_FALSE(floorObject->GetComponent<kw::MeshRenderer>()->enabled());
}

TEST_F(RecyclingTest, EachPieceTemplateIsATaggedBodyAboutAThirdOfAUnitAcross) {
    struct Kind {
        Spawner::Obj_Type type;
        const char* mesh;
    };
    const Kind kinds[] = {{Spawner::Obj_Type::Popcorn, "Popcorn"},
                          {Spawner::Obj_Type::Gem, "Gem"},
                          {Spawner::Obj_Type::Coin, "Coin"},
                          {Spawner::Obj_Type::Ball, "Ball"}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.mesh);
        SetUp();
        // A spawner of this kind on a plain floor, away from the goal.
        kw::GameObject* ground = Object("Ground", nullptr, true);
        // One unit thick and centred at -0.5, so its top is at y = 0 and the piece's height can be
        // read directly as its distance above the ground.
        ground->transform()->SetPosition({-20, -0.5f, 0});
        ground->transform()->SetLocalScale({10, 1, 10});
        ground->AddComponent<kw::BoxCollider>();
        kw::GameObject* other = Object("Spawner_" + std::string(k.mesh), nullptr, false);
        // A second spawner beside the fixture's own, which stays in the world, so the checks must
        // go through s. Its Power is left at the default, hence the 2 units of sideways tolerance
        // at the end.
        auto* s = other->AddComponent<Spawner>();
        Object("Launch", other, true)->transform()->SetPosition({-20, 0.5f, 0});
        s->_obj = k.type;
        s->Waiting_Pool = Object("Waiting", nullptr, true)->transform();
        s->Using_Pool = Object("Using", nullptr, true)->transform();
        s->Start_Pool_Size = 1;
        s->Auto_Spawn_Interval = 1e6f;
        other->SetActive(true);
        Frame();

        s->Spawn_Popcorn(1);
        kw::GameObject* piece = s->Using_Pool->GetChild(0)->gameObject();
        EXPECT_EQ(piece->tag(), "Popcorn");
        auto* popcorn = piece->GetComponent<Popcorn>();
        ASSERT_NE(popcorn, nullptr);
        EXPECT_EQ(popcorn->Mesh(), k.mesh);
        // Not set by the test, so the spawner itself has to fill in the mesh name that matches its
        // _obj.
        EXPECT_EQ(s->Base_Mesh, k.mesh);
        EXPECT_EQ(popcorn->Mat(), popcorn->Plain_Mat);
        EXPECT_NE(popcorn->Gold_Mat, popcorn->Plain_Mat);
        ASSERT_NE(piece->GetComponent<kw::Rigidbody>(), nullptr);

        // It settles on the ground with its centre a piece's half-size or less above it.
        Run(3);
        const float height = piece->transform()->position().y;
        // The lower bound catches a piece that sank into or through the ground, yet leaves room
        // for a coin lying flat.
        EXPECT_GT(height, 0.01f);
        EXPECT_LT(height, 0.2f);
        EXPECT_NEAR(piece->transform()->position().x, -20, 2);
        TearDown();
    }
}

TEST_F(RecyclingTest, StageDocumentsSetEveryMachineField) {
    std::string error;
    // References name the id of another object and may point forward: the spawner refers to pools
    // that come later in the document. Colours are given both as a hex string and as a list of
    // numbers. Fields with no check below are covered only in that the document must load and
    // instantiate with them present.
    auto doc = kw::TemplateDocument::FromJson(nlohmann::json::parse(R"({
      "name": "Machine",
      "children": [
        {"name": "Spawner", "active": false,
         "components": [{"type": "Spawner", "_obj": 2, "Base_Mat": ["#FFFFFF", [1, 0.8, 0]], "Base_Mesh": "Coin",
                         "Power": 12.5, "Waiting_Pool": {"ref": "wait"}, "Using_Pool": {"ref": "use"},
                         "Spawn_Pos": {"ref": "launch"}, "Start_Pool_Size": 5, "Add_Pool_Size": 5,
                         "Max_Pool_Size": 400, "Default_Dir": [-60, 36, 0], "Tap_Limit_Interval": 0.15,
                         "Fever_Count": 6, "SuperFever_Interval": 0.05, "Auto_Spawn_Interval": 2}],
         "children": [{"name": "Launch", "id": "launch"}]},
        {"name": "Waiting_Pool", "id": "wait"},
        {"name": "Using_Pool", "id": "use"},
        {"name": "Goal", "components": [
          {"type": "BoxCollider", "isTrigger": true},
          {"type": "Goal", "Base_Mat": [1, 1, 1], "Base_Mesh": "Coin", "_waiting_Pool": {"ref": "wait"},
           "isFull": true, "Floating_Max_Time": 0.5, "Floating_End_Offset": [0, 3, 0], "add_size": 0.1,
           "Interval": 0.4, "Max_Count": 50, "Col_Radius": 3, "Front_Goal": null, "Back_Goal": null,
           "Floating_Start_Offset": [0, 4, -2]}]},
        {"name": "Floor", "components": [{"type": "BoxCollider"}, {"type": "Limit_Floor"}]}
      ]})"),
                                              "Machine.json", "Prefab/Machine", error);
    ASSERT_NE(doc, nullptr) << error;
    kw::GameObject* machine = doc->Instantiate(*scene);
    ASSERT_NE(machine, nullptr);
    kw::Transform* t = machine->transform();
    auto* s = t->Find("Spawner")->gameObject()->GetComponent<Spawner>();
    auto* g = t->Find("Goal")->gameObject()->GetComponent<Goal>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_NE(t->Find("Floor")->gameObject()->GetComponent<Limit_Floor>(), nullptr);

    // The document gives _obj as the number 2, so this ties the enumerator's position to stage
    // data; reordering Obj_Type would change what such documents mean.
    EXPECT_EQ(s->_obj, Spawner::Obj_Type::Coin);
    EXPECT_EQ(s->Base_Mat, (std::vector<kw::Color>{kw::Color::White(), kw::Color{1, 0.8f, 0}}));
    EXPECT_EQ(s->Waiting_Pool.Get(), t->Find("Waiting_Pool"));
    EXPECT_EQ(s->Spawn_Pos.Get(), t->Find("Spawner")->GetChild(0));
    EXPECT_EQ(s->Default_Dir, (kw::Vector3{-60, 36, 0}));
    EXPECT_EQ(g->_waiting_Pool.Get(), s->Waiting_Pool.Get());
    EXPECT_TRUE(g->isFull);
    EXPECT_FLOAT_EQ(g->Floating_Max_Time, 0.5f);

    // Once enabled it builds its pool from the coin template.
    s->gameObject()->SetActive(true);
    Frame();
    EXPECT_EQ(s->Current_popcorn_count, 5);
    s->Spawn_Popcorn(1);
    EXPECT_EQ(s->Using_Pool->GetChild(0)->gameObject()->GetComponent<Popcorn>()->Mesh(), "Coin");
}

// With neither its pool nor the text pool set, the goal must still pay and send pieces home. Three
// pieces meet both gaps, but each gap may be logged just once.
TEST_F(RecyclingTest, GoalSetUpErrorsAreReportedOnceAndPiecesAreNotLost) {
    kw::LogCapture log;
    goal->_waiting_Pool = nullptr;
    gm->Floating_Using_Pool = nullptr;
    for (int i = 0; i < 3; ++i) {
        Popcorn* piece = Release();
        HoldStill(piece);
        // Above the 0.3 s throttle, so each of the three pieces tries to show a text and runs into
        // the missing pool.
        goal->Floating_Current_time = 1;
        goal->Receive(*piece);
        // Paid, and home in the pool of the spawner that made it.
        EXPECT_EQ(piece->transform()->parent(), spawner->Waiting_Pool.Get());
        EXPECT_FALSE(piece->gameObject()->activeSelf());
    }
    EXPECT_DOUBLE_EQ(gm->Money, 30);
    std::vector<std::string> fields;
    for (auto& line : log.AtLeast(kw::LogLevel::Error)) {
        EXPECT_EQ(line.context, goal->Path());
        // Keeps the part before the first colon, which names the field at fault, so the wording
        // after it can change freely. The order matters in the comparison: the text pools are
        // reported before _waiting_Pool.
        fields.push_back(line.message.substr(0, line.message.find(':')));
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"GameManager.Floating_Waiting_Pool / Floating_Using_Pool",
                                                "_waiting_Pool"}));
}

} // namespace
