/*
 * Drives the dye station, the mesh changer and the press against pieces that carry a state, a look
 * and a mesh, then reads the outcome from the piece and from the controller's money, order count
 * and text pools. In most cases the test hands a piece's collider straight to the part's trigger
 * handler, so each contact happens exactly when the test says; one case lets a piece fall through
 * under real physics. A part is built inactive, given its fields and then activated, because it
 * sets itself up on waking. The controller's totals add up over a test, so a table of cases has to
 * clear them between rows.
 */
#include "game/core/HudKeepOut.h"
#include "game/machine/ColorChanger.h"
#include "game/machine/Compressor.h"
#include "game/machine/FloatingMoneyText.h"
#include "game/machine/MeshChanger.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "tests/game/machine/MachinePartsFixture.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <vector>

using game::ColorChanger;
using game::Compressor;
using game::GameManager;
using game::MeshChanger;
using game::Popcorn;
using game_test::MachinePartsTest;
using State = game::Popcorn::State;

namespace {

// PLAIN differs from both dyes, which lets a test tell that a piece was dyed just by comparing its
// material with PLAIN.
const kw::Color RED{1, 0, 0}, BLUE{0, 0, 1}, PLAIN{1, 1, 0.9f};

class TransformingPartsTest : public MachinePartsTest {
  protected:
    void SetUp() override {
        // The base goes first: it creates the scene and the controller that the lines below write
        // to.
        MachinePartsTest::SetUp();
        // Dyeing counts towards the order under this state; the test about other orders replaces
        // it.
        gm->Order_State = GameManager::Order::ColorChange;
        gm->Order_Current_Count = 0;
        gm->Money = 0;
        // A shown text moves from the waiting pool to the using pool, so the child counts of the
        // two tell how many are on display.
        gm->Floating_Waiting_Pool = Object("Floating_Waiting_Pool")->transform();
        gm->Floating_Using_Pool = Object("Floating_Using_Pool")->transform();
        // Texts made the way the template makes them: the amount lives on child 1.
        for (int i = 0; i < 4; ++i) {
            kw::GameObject* text = Object("Floating_Money", false, gm->Floating_Waiting_Pool->gameObject());
            // Creation order fixes the child index: the icon takes 0, which puts the amount at 1,
            // where it is looked up.
            Object("Icon", true, text);
            Object("Amount", true, text)->AddComponent<kw::UI::Text>();
        }
    }
    // The dyes and TypeNum are in place before the station wakes. Its box reaches only 0.5 from
    // the origin, far from where PlainPiece puts its pieces, so running frames causes no contacts
    // besides those a test makes by hand.
    ColorChanger* Station(int typeNum, std::vector<kw::Color> dyes = {RED}) {
        auto* station = Part<ColorChanger>("Dye", {0, 0, 0}, {1, 1, 1});
        station->TypeNum = typeNum;
        station->_ChangeMat = std::move(dyes);
        station->gameObject()->SetActive(true);
        return station;
    }
    // Placed at x = 40, clear of the station's box, and without gravity, so it stays there until a
    // test hands it over.
    Popcorn* PlainPiece(State state = State::Type0) {
        Popcorn* p = Piece({40, 0, 0});
        p->SetMat(PLAIN);
        p->PopcornState = state;
        return p;
    }
    int TextsShown() const { return gm->Floating_Using_Pool->childCount(); }
};

} // namespace

// Pay starts from the fixture's temp_money of 10. A Type0 piece through TypeNum 2 becomes Type2,
// counts 1 and pays 10; a Type3 piece keeps state and material, counts 0 and pays 3 × 10 = 30.
TEST_F(TransformingPartsTest, ColourChangerDyesOnlyPlainPiecesAndPaysEveryPieceByItsState) {
    struct Case {
        State before;
        int typeNum;
        State after;
        bool dyed;
        int ordered;
        double paid;
    };
    const Case cases[] = {
        {State::Type0, 1, State::Type1, true, 1, 10},  {State::Type0, 2, State::Type2, true, 1, 10},
        {State::Type3, 1, State::Type3, false, 0, 30}, // gold stays gold, uncounted, pays triple
        {State::Type1, 2, State::Type1, false, 0, 10}, // dyed once is dyed for good
        {State::Type2, 1, State::Type2, false, 0, 10},
    };
    for (const Case& c : cases) {
        // Both totals carry over from the row before, so without the reset the second row would
        // read 20 instead of 10.
        gm->Money = 0;
        gm->Order_Current_Count = 0;
        ColorChanger* station = Station(c.typeNum, {RED, BLUE});
        Popcorn* piece = PlainPiece(c.before);
        station->OnTriggerEnter(ColliderOf(piece));
        EXPECT_EQ(piece->PopcornState, c.after) << int(c.before) << " through TypeNum " << c.typeNum;
        EXPECT_EQ(piece->Mat() != PLAIN, c.dyed);
        if (c.dyed) {
            // With two dyes either one may be drawn, so both are accepted.
            EXPECT_TRUE(piece->Mat() == RED || piece->Mat() == BLUE);
        }
        EXPECT_EQ(gm->Order_Current_Count, c.ordered);
        EXPECT_DOUBLE_EQ(gm->Money, c.paid);
    }
}

TEST_F(TransformingPartsTest, EveryDyeOfTheArrayIsDrawnAndOtherOrdersAreNotCounted) {
    gm->Order_State = GameManager::Order::Tap;
    ColorChanger* station = Station(1, {RED, BLUE});
    bool sawRed = false, sawBlue = false;
    // If both dyes are equally likely, 40 draws miss one of them with odds of about 2 in 2^40, so
    // a failure here means a dye is left out.
    for (int i = 0; i < 40; ++i) {
        Popcorn* piece = PlainPiece();
        station->OnTriggerEnter(ColliderOf(piece));
        sawRed |= piece->Mat() == RED;
        sawBlue |= piece->Mat() == BLUE;
        piece->gameObject()->SetActive(false);
    }
    EXPECT_TRUE(sawRed && sawBlue);
    EXPECT_EQ(gm->Order_Current_Count, 0);
}

TEST_F(TransformingPartsTest, APieceDyedByOneStationIsPaidAgainButNotDyedAgainByTheNext) {
    ColorChanger* first = Station(1, {RED});
    ColorChanger* second = Station(2, {BLUE});
    Popcorn* piece = PlainPiece();
    first->OnTriggerEnter(ColliderOf(piece));
    second->OnTriggerEnter(ColliderOf(piece));
    EXPECT_EQ(piece->PopcornState, State::Type1);
    EXPECT_EQ(piece->Mat(), RED);
    EXPECT_EQ(gm->Order_Current_Count, 1);
    // Both stations pay 10, while only the first one dyes and counts.
    EXPECT_DOUBLE_EQ(gm->Money, 20);
}

TEST_F(TransformingPartsTest, TenPiecesWithinAThrottleIntervalPayTenTimesAndShowOneText) {
    ColorChanger* station = Station(1);
    Run(0.35f); // the station's timer has passed its 0.3 s
    std::vector<Popcorn*> pieces;
    for (int i = 0; i < 10; ++i) {
        Popcorn* p = PlainPiece();
        p->transform()->SetPosition({float(i), 2, 3});
        pieces.push_back(p);
    }
    for (int i = 0; i < 10; ++i) {
        station->OnTriggerEnter(ColliderOf(pieces[size_t(i)]));
        Frame(); // ten pieces over about 0.17 s
    }
    // Payment is not throttled: 10 pieces × 10 = 100, though the single text reads 10, the pay of
    // the piece that triggered it and not the sum.
    EXPECT_DOUBLE_EQ(gm->Money, 100);
    ASSERT_EQ(TextsShown(), 1);
    kw::Transform* text = gm->Floating_Using_Pool->GetChild(0);
    EXPECT_EQ(text->GetChild(1)->gameObject()->GetComponent<kw::UI::Text>()->text, "10");
    // Shown over the first piece, one unit up, at the fixed depth; then it rises two units.
    EXPECT_NEAR(text->position().x, 0, 1e-4f);
    EXPECT_NEAR(text->position().z, -6, 1e-4f);
    // The piece is at y = 2 and the text starts one unit above it, at 3; ten frames later it is
    // already on its way up.
    EXPECT_GT(text->position().y, 3);
    // Long enough for the text to finish and return to its pool, and also for the 0.3 s throttle
    // to run out before the gold piece arrives.
    Run(0.8f);
    EXPECT_EQ(TextsShown(), 0);
    EXPECT_EQ(gm->Floating_Waiting_Pool->childCount(), 4);

    // After the interval the next piece shows the next text, the tripled amount for gold.
    Popcorn* gold = PlainPiece(State::Type3);
    station->OnTriggerEnter(ColliderOf(gold));
    ASSERT_EQ(TextsShown(), 1);
    EXPECT_EQ(
        gm->Floating_Using_Pool->GetChild(0)->GetChild(1)->gameObject()->GetComponent<kw::UI::Text>()->text,
        "30");
}

TEST_F(TransformingPartsTest, AStationWithoutDyesReportsItAndStillPays) {
    // Opened before the station wakes, so a report made on waking would be counted as well.
    kw::LogCapture log;
    ColorChanger* station = Station(1, {});
    for (int i = 0; i < 3; ++i) {
        Popcorn* piece = PlainPiece();
        station->OnTriggerEnter(ColliderOf(piece));
        EXPECT_EQ(piece->PopcornState, State::Type0);
    }
    EXPECT_DOUBLE_EQ(gm->Money, 30);
    EXPECT_EQ(gm->Order_Current_Count, 0);
    const auto errors = log.AtLeast(kw::LogLevel::Error);
    // Three pieces passed but one error is expected: the missing dyes are reported once, not for
    // each piece.
    ASSERT_EQ(errors.size(), 1u) << log.Joined();
    EXPECT_NE(errors[0].message.find("_ChangeMat"), std::string::npos);
}

TEST_F(TransformingPartsTest, APieceFallingThroughAStationIsDyedAndPaidOnce) {
    auto* station = Part<ColorChanger>("Dye", {0, 0, 0}, {3, 1, 3});
    station->_ChangeMat = {RED};
    station->gameObject()->SetActive(true);
    // Free fall for 1.5 s covers about 11 units, from y = 3 to roughly -8. Ending below -2 shows
    // that the trigger did not hold the piece up, and a total of 10 shows that the passage was
    // paid a single time.
    Popcorn* piece = Piece({0, 3, 0}, /*gravity=*/true);
    Run(1.5f);
    EXPECT_LT(piece->transform()->position().y, -2);
    EXPECT_EQ(piece->PopcornState, State::Type1);
    EXPECT_DOUBLE_EQ(gm->Money, 10);
}

TEST_F(TransformingPartsTest, FloatingTextsOfPartsAtTheSidesStayOnScreen) {
    kw::Camera::SetScreenSize(540, 960);
    kw::Canvas::SetScreenSize(540, 960);
    kw::GameObject* eye = Object("Main Camera");
    eye->SetTag("MainCamera");
    eye->AddComponent<kw::Camera>();
    eye->transform()->SetPosition({0, 0, -20}); // looking along +z at the machine
    kw::Camera* cam = kw::Camera::main();
    ASSERT_NE(cam, nullptr);
    // World canvases of the template's size, so each text has a box on screen.
    for (kw::Transform* t : gm->Floating_Waiting_Pool->Children()) {
        auto* canvas = t->gameObject()->AddComponent<kw::Canvas>();
        canvas->renderMode = 2;
        canvas->worldSize = {300, 90};
    }
    struct Case {
        kw::Vector3 at;
        bool moved;
    };
    // One in the middle stays where it is; ones far out at the sides come in, at their depth.
    const Case cases[] = {{{0, 2, 0}, false}, {{40, 2, 0}, true}, {{-40, -3, 0}, true}};
    for (const auto& c : cases) {
        ASSERT_EQ(game::FloatingMoneyText::Show(*gm, c.at, {0, 0, 0}, 10),
                  game::FloatingMoneyText::Result::Shown);
        // The newest text is taken to be the last child. No frame runs inside this loop, so the
        // earlier texts are still in the pool beside it.
        kw::Transform* text = gm->Floating_Using_Pool->GetChild(gm->Floating_Using_Pool->childCount() - 1);
        // At this scale the 300 by 90 canvas measures 3 by 0.9 world units, the size the screen
        // rectangle is worked out from.
        text->SetLocalScale({0.01f, 0.01f, 0.01f});
        kw::UIRect r;
        ASSERT_TRUE(game::HudKeepOut::CanvasScreenRect(*text->gameObject(), *cam, r));
        EXPECT_GE(r.x, 0) << c.at.x;
        EXPECT_LE(r.x + r.width, 540) << c.at.x;
        EXPECT_GT(r.width, 50) << "a readable size";
        // The z of a screen point is its distance from the camera; keeping it means the text was
        // shifted across the view and not pulled nearer.
        EXPECT_NEAR(cam->WorldToScreenPoint(text->position()).z, cam->WorldToScreenPoint(c.at).z, 1e-3)
            << c.at.x;
        EXPECT_EQ((text->position() - c.at).Magnitude() > 1e-3f, c.moved) << c.at.x;
    }
}

TEST_F(TransformingPartsTest, MeshChangerSwapsTheMeshOnly) {
    auto* changer = Part<MeshChanger>("Shaper", {0, 0, 0}, {1, 1, 1});
    changer->Change_Mesh = "Gem";
    changer->gameObject()->SetActive(true);
    // Type2 is not the state a new piece has, so a changer that reset the state would be caught.
    Popcorn* piece = PlainPiece(State::Type2);
    changer->OnTriggerEnter(ColliderOf(piece));
    EXPECT_EQ(piece->Mesh(), "Gem");
    EXPECT_EQ(piece->Mat(), PLAIN);
    EXPECT_EQ(piece->PopcornState, State::Type2);
}

namespace {

class CompressorTest : public MachinePartsTest {
  protected:
    // Returns the press still inactive, so a test may change its fields or run it by hand. The
    // doors are added first because the press takes its first two children as doors. It rests at y
    // = 26 by default, and a stroke brings it down to 20.
    Compressor* Press(kw::Vector3 at = {0, 26, 0}) {
        kw::GameObject* go = nullptr;
        Compressor* press = Part<Compressor>("Press", at, {2, 2, 2}, &go);
        Object("Door_L", true, go);
        Object("Door_R", true, go);
        press->Coll_Size = {4, 4, 4};
        press->Change_Mesh = "Gem";
        press->_ChangeMat = RED;
        press->_ease = kw::Ease::InOutQuad;
        return press;
    }
};

} // namespace

TEST_F(CompressorTest, TheDoorsAreItsFirstTwoChildren) {
    Compressor* press = Press();
    press->gameObject()->SetActive(true);
    EXPECT_EQ(press->Door[0].Get(), press->transform()->GetChild(0));
    EXPECT_EQ(press->Door[1].Get(), press->transform()->GetChild(1));
}

TEST_F(CompressorTest, APressLastsEightPointThreeSecondsAndANewOneStartsEveryFivePointNine) {
    Compressor* press = Press();
    EXPECT_FLOAT_EQ(press->Period(), 5.9f);
    press->gameObject()->SetActive(true);

    // The shake is the mark of each press: the first frame the press swells above its size.
    std::vector<double> shakes;
    // Starts above the resting height of 26, so the first frame already replaces it.
    float lowest = 100;
    bool swollen = false;
    // With starts near 0, 5.9 and 11.8 s the shakes fall near 1.1, 7.0 and 12.9 s; a fourth would
    // come close to 18.8 s, so 14 s holds exactly three.
    while (kw::Time::time < 14) {
        Frame();
        const kw::Transform* t = press->transform();
        // Only the frame that crosses the threshold upwards can count. Crossings within 2 s of the
        // last recorded one belong to the same shake, and the next press is far enough away not to
        // be swallowed by that gap.
        const bool now = t->localScale().x > 1.02f;
        // Five pulses make one shake.
        if (now && !swollen && (shakes.empty() || kw::Time::time - shakes.back() > 2))
            shakes.push_back(kw::Time::time);
        swollen = now;
        lowest = std::min(lowest, t->localPosition().y);
    }
    ASSERT_EQ(shakes.size(), 3u);
    // The expected gap is 5.9 s plus one frame, about 5.917 s, with a tolerance of 2.5 frames,
    // about 0.042 s.
    EXPECT_NEAR(shakes[1] - shakes[0], 5.9 + FRAME, 2.5 * FRAME);
    EXPECT_NEAR(shakes[2] - shakes[1], 5.9 + FRAME, 2.5 * FRAME);
    // On the eased timeline the shake, 2.8 s into the plain 8.3 s, comes about 1.06 s after the start.
    EXPECT_NEAR(shakes[0], 2 * FRAME + 1.06, 3 * FRAME);
    EXPECT_NEAR(lowest, 20, 0.05f);
}

TEST_F(CompressorTest, TheEasedTimelineRisesBackWithinAboutFourPointTwoSeconds) {
    Compressor* press = Press();
    press->Door[0] = press->transform()->GetChild(0); // woken, the press would start its own routine
    press->Door[1] = press->transform()->GetChild(1);
    kw::SequenceHandle s = press->Press();
    EXPECT_NEAR(s.Duration(), 8.3f, 1e-4f);
    bool down = false;
    double upAgain = -1;
    const double start = kw::Time::time;
    // Runs past the full 8.3 s, so the handle must have ended by the check below, even though the
    // press is back up at about half that time.
    while (kw::Time::time - start < 8.5) {
        Frame();
        const float y = press->transform()->localPosition().y;
        if (y < 20.1f) down = true;
        // The press starts at 26, already above 25.99, so the height counts as a return only after
        // it has been down; -1 means not yet, which keeps the first such frame.
        if (down && upAgain < 0 && y > 25.99f) upAgain = kw::Time::time - start;
    }
    EXPECT_TRUE(down);
    EXPECT_NEAR(upAgain, 4.2, 0.1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(CompressorTest, SqueezeReshapesAndKicksThePiecesInItsBoxSidewaysAndKeepsTheirState) {
    Compressor* press = Press({0, 0, 0});
    press->gameObject()->SetActive(true);
    Popcorn* inside = Piece({0.5f, 0.5f, 0});
    inside->PopcornState = State::Type3;
    // With its radius of 0.25 this piece reaches in to x = 4.75, beyond the press's box, while the
    // untagged one lies inside it and is passed over for its tag alone.
    Popcorn* outside = Piece({5, 0, 0});
    Popcorn* untagged = Piece({-0.8f, -0.8f, 0.8f});
    untagged->gameObject()->SetTag("Untagged");
    kw::PhysicsSystem::Instance().Step(0.02f); // bodies in the world for the box query

    press->Squeeze();
    // The kick turns into velocity during this step, so the speeds can be read only after it.
    kw::PhysicsSystem::Instance().Step(0.02f);
    EXPECT_EQ(inside->Mesh(), "Gem");
    EXPECT_EQ(inside->Mat(), RED);
    EXPECT_EQ(inside->PopcornState, State::Type3);
    const kw::Vector3 v = BodyOf(inside)->velocity();
    // Pieces here have no gravity, so any vertical speed would have come from the kick.
    EXPECT_NEAR(v.y, 0, 1e-4f);
    EXPECT_NEAR(v.z, 0, 1e-4f);
    // A force of up to 1000 over one 0.02 s step gives a mass of 1 at most 20 units per second, in
    // either direction.
    EXPECT_LE(std::abs(v.x), 1000 * 0.02f + 1e-3f);
    EXPECT_GE(press->_colls.size(), 3u); // the press's own volume, the piece and the untagged body
    for (Popcorn* p : {outside, untagged}) {
        EXPECT_EQ(p->Mesh(), "Popcorn");
        EXPECT_LT(BodyOf(p)->velocity().Magnitude(), 1e-4f);
    }

    // A press not active in the scene squeezes nothing.
    Popcorn* later = Piece({-0.5f, 0.5f, 0});
    // Puts the new piece where the box query could find it, so its unchanged mesh is owed to the
    // inactive press.
    kw::PhysicsSystem::Instance().Step(0.02f);
    press->gameObject()->SetActive(false);
    press->Squeeze();
    EXPECT_EQ(later->Mesh(), "Popcorn");
}

TEST_F(CompressorTest, APieceLeavingThePressGetsItsOwnSizeBack) {
    // A piece made at scale 1 comes back to 1; one made larger (the thick coins) to the size it was made
    // with, not to 1, or it would shrink for good at its first press.
    const kw::Vector3 rests[] = {{1, 1, 1}, {1.2f, 2.0f, 1.2f}};
    Compressor* press = Press({0, 0, 0});
    press->gameObject()->SetActive(true);
    for (kw::Vector3 rest : rests) {
        SCOPED_TRACE("made at y scale " + std::to_string(rest.y));
        // Built by hand because Piece() activates the object before returning it, and the size
        // must be set before the piece wakes to count as the one it was made with.
        kw::GameObject* go = Object("Piece", false);
        go->SetTag("Popcorn");
        go->transform()->SetLocalScale(rest);
        go->AddComponent<kw::Rigidbody>()->SetUseGravity(false);
        go->AddComponent<kw::SphereCollider>()->SetRadius(0.25f);
        go->AddComponent<Popcorn>();
        go->SetActive(true);
        // Differs from both resting sizes on every axis, so each of the three checks below needs a
        // real change back.
        go->transform()->SetLocalScale({1.5f, 1.5f, 1.5f}); // disturbed while inside
        press->OnTriggerExit(go->GetComponent<kw::Collider>());
        // The size returns over time and not at once, so frames have to pass before it is read.
        Run(0.15f);
        const kw::Vector3 now = go->transform()->localScale();
        EXPECT_NEAR(now.x, rest.x, 1e-4f);
        EXPECT_NEAR(now.y, rest.y, 1e-4f);
        EXPECT_NEAR(now.z, rest.z, 1e-4f);
    }
}
