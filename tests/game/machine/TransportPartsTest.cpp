/*
 * Exercises the machine parts that move things: belts, fans, scatterers, rotors, tweens and a
 * thrower. The usual order is to create the part, set its fields, activate its object and then let
 * time pass. Parts that act on a piece are mostly driven by calling their trigger methods by hand
 * on a piece placed outside the volume, so the number of pushes is known; the long belt test lets
 * the physics steps deliver the contacts instead. Parts that animate themselves are run by frames,
 * sixty to a second, and compared with a reading taken beforehand. The last test fills the same
 * fields from a JSON document.
 */
#include "game/machine/Conveyer.h"
#include "game/machine/Entrance_Force.h"
#include "game/machine/Fan.h"
#include "game/machine/RotObj.h"
#include "game/machine/Rotate.h"
#include "game/machine/TweenMove.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/TemplateDocument.h"
#include "platform/ui/Text.h"
#include "tests/game/machine/MachinePartsFixture.h"

#include <cmath>
#include <vector>

using game::Conveyer;
using game::Entrance_Force;
using game::Fan;
using game::RotObj;
using game::TweenMove;
using game_test::MachinePartsTest;

namespace {
// Length in seconds of the physics steps that the fan and scatter tests run by hand. A force F on
// 1 kg therefore changes the velocity by F * 0.02, so 50 N gives 1 unit per second.
constexpr float STEP = 0.02f;

// The tolerance applies to each axis separately, not to the length of the difference, and a miss
// on one axis still lets the other two be reported.
void ExpectVec(kw::Vector3 got, kw::Vector3 want, float tol, const char* what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}
} // namespace

TEST_F(MachinePartsTest, ConveyerAddsItsSpeedEveryStepAlongItsForwardAxisAndZeroDoesNothing) {
    struct Case {
        float speed;
        float yaw; // the belt's turn about the vertical
        // The starting (1, 0, 0) plus 3 * speed * forward. For speed -1 and no yaw that is 3 * -1
        // along z, giving (1, 0, -3).
        kw::Vector3 after3;
    };
    const Case cases[] = {
        {2, 0, {1, 0, 6}},   // forward is +z: 3 steps add 6 to the starting (1, 0, 0)
        {2, 90, {7, 0, 0}},  // forward turned to +x
        {0, 90, {1, 0, 0}},  // a still belt leaves the velocity alone
        {-1, 0, {1, 0, -3}}, // a reversed belt
    };
    for (const Case& c : cases) {
        auto* belt = Part<Conveyer>("Belt", {0, 0, 0}, {4, 1, 4});
        belt->transform()->SetEulerAngles({0, c.yaw, 0});
        belt->Speed = c.speed;
        belt->gameObject()->SetActive(true);
        // The piece lies 20 units off, beyond the 4-unit belt, and no physics step runs here, so
        // the three calls below are the only pushes. Its sideways start speed shows that the belt
        // adds to a velocity and does not replace it.
        game::Popcorn* piece = Piece({20, 0, 0});
        BodyOf(piece)->SetVelocity({1, 0, 0});
        for (int i = 0; i < 3; ++i)
            belt->OnTriggerStay(ColliderOf(piece));
        ExpectVec(BodyOf(piece)->velocity(), c.after3, 1e-4f, "after three steps on the belt");
    }

    // A body without the piece tag rides for free.
    auto* belt = Part<Conveyer>("Belt", {0, 0, 0}, {4, 1, 4});
    belt->Speed = 5;
    belt->gameObject()->SetActive(true);
    game::Popcorn* other = Piece({30, 0, 0});
    // Comes from the same helper as the other pieces, so the tag is the only difference. With the
    // tag kept, one call would have given (0, 0, 5).
    other->gameObject()->SetTag("Untagged");
    belt->OnTriggerStay(ColliderOf(other));
    ExpectVec(BodyOf(other)->velocity(), {0, 0, 0}, 1e-6f, "untagged body");
}

TEST_F(MachinePartsTest, APieceLyingOnABeltKeepsSpeedingUpThroughThePhysicsSteps) {
    // Large enough that the accelerating piece cannot reach the edge during the run: at about 10
    // units per second for under half a second it covers only a few of the 100 units ahead of it.
    auto* belt = Part<Conveyer>("Belt", {0, 0, 0}, {200, 2, 200});
    belt->Speed = 0.5f;
    belt->gameObject()->SetActive(true);
    game::Popcorn* piece = Piece({0, 0, 0});
    Run(0.2f);
    const float early = BodyOf(piece)->velocity().z;
    Run(0.2f);
    const float later = BodyOf(piece)->velocity().z;
    // Ten steps of 0.5 between the two readings: the added velocity accumulates, it is not a fixed speed.
    EXPECT_GT(early, 0.4f);
    // The tolerance of 0.51 is one step's worth of speed, so a contact counted one step early or
    // late in either reading still passes, while a constant belt speed, with a difference of 0,
    // does not.
    EXPECT_NEAR(later - early, 10 * 0.5f, 0.51f);
}

TEST_F(MachinePartsTest, FanPushesAlongItsForwardAxisAndHidesItsVolume) {
    kw::GameObject* go = nullptr;
    auto* fan = Part<Fan>("Fan", {0, 0, 0}, {2, 2, 2}, &go);
    // Added before activation so that the fan has a renderer to switch off when it starts up; the
    // check follows one frame later.
    auto* look = go->AddComponent<kw::MeshRenderer>();
    fan->transform()->SetEulerAngles({-90, 0, 0}); // blowing straight up
    fan->Speed = 50;
    go->SetActive(true);
    Frame();
    EXPECT_FALSE(look->enabled());

    // Kept outside the 2-unit fan volume, so the physics step below does not add a push of its own
    // to the one made by hand.
    game::Popcorn* piece = Piece({10, 0, 0});
    fan->OnTriggerStay(ColliderOf(piece));
    // A force only turns into velocity when physics steps, so reading the velocity right after the
    // trigger call would be too early.
    kw::PhysicsSystem::Instance().Step(STEP);
    // Force mode: 50 N on 1 kg over one step.
    ExpectVec(BodyOf(piece)->velocity(), {0, 50 * STEP, 0}, 1e-3f, "after one step in the fan");
}

TEST_F(MachinePartsTest, EntranceForceScattersHorizontallyWithinItsBoundsAndNeverUpOrDown) {
    struct Case {
        float min, max;
    };
    float apart = 0; // each case's piece far from the others, so only the pushes move it
    // A real range, a range of one value and no force at all. With 0..0 the bounds shrink to the
    // bare tolerance, so the piece has to stay still.
    for (const Case c : {Case{5, 10}, Case{100, 100}, Case{0, 0}}) {
        apart += 10;
        auto* scatter = Part<Entrance_Force>("Scatter", {0, 0, 0}, {1, 1, 1});
        scatter->Min_Force = c.min;
        scatter->Max_Force = c.max;
        scatter->gameObject()->SetActive(true);
        game::Popcorn* piece = Piece({apart, 0, 0});
        float largest = 0;
        for (int i = 0; i < 200; ++i) {
            // Clearing the velocity makes the reading below the result of a single push; otherwise
            // 200 pushes would add up and break the bounds.
            BodyOf(piece)->SetVelocity({0, 0, 0});
            scatter->OnTriggerEnter(ColliderOf(piece));
            kw::PhysicsSystem::Instance().Step(STEP);
            const kw::Vector3 v = BodyOf(piece)->velocity();
            ASSERT_EQ(v.y, 0.0f) << "push " << i << " of " << c.min << ".." << c.max;
            // The bound holds per axis: with a maximum of 10, neither x nor z may exceed 10 * 0.02
            // = 0.2.
            EXPECT_LE(std::abs(v.x), c.max * STEP + 1e-4f);
            EXPECT_LE(std::abs(v.z), c.max * STEP + 1e-4f);
            // The length of the push can exceed the per-axis bound, since x and z may both be
            // large: for 10 the corner is about 0.28. The check after the loop asks only for 0.18,
            // which keeps the random draws from failing it by bad luck.
            largest = std::max(largest, std::hypot(v.x, v.z));
        }
        // The draws spread: some push comes near the strongest possible (F times a corner of the square).
        EXPECT_GE(largest, c.max * STEP * 0.9f);
    }
}

TEST_F(MachinePartsTest, RotObjTurnsAtRotSpeedSquaredDegreesPerSecondAboutItsAxis) {
    struct Case {
        float speed;
        bool reversed;
        RotObj::Rot_Dir axis;
        // Plus or minus the square of the speed on the chosen axis: 2 gives 4 and 6 gives 36. The
        // sign comes from the reversed flag alone.
        kw::Vector3 perSecond; // degrees about the object's own axes
    };
    const Case cases[] = {
        {2, false, RotObj::Rot_Dir::Y, {0, 4, 0}},  {2, true, RotObj::Rot_Dir::Y, {0, -4, 0}},
        {0, false, RotObj::Rot_Dir::Z, {0, 0, 0}},  {6, false, RotObj::Rot_Dir::X, {36, 0, 0}},
        {6, true, RotObj::Rot_Dir::Z, {0, 0, -36}},
    };
    for (const Case& c : cases) {
        kw::GameObject* go = Object("Rotor", false);
        go->transform()->SetEulerAngles({10, 20, 30}); // a tilted rotor turns about its own axes
        auto* rotor = go->AddComponent<RotObj>();
        rotor->Rot_Speed = c.speed;
        rotor->isRevers = c.reversed;
        rotor->_Dir = c.axis;
        go->SetActive(true);
        Frames(2); // the routine waits one frame before it turns
        const kw::Quaternion before = go->transform()->rotation();
        Frames(60);
        // Multiplying on the right applies the turn in the rotor's own frame; on the left it would
        // be about the world axes and the tilted rotor would not match. Sixty frames are one
        // second, so the per-second angles can be used as they are.
        const kw::Quaternion want = before * kw::Quaternion::Euler(c.perSecond);
        EXPECT_LT(kw::Quaternion::Angle(go->transform()->rotation(), want), 0.05f)
            << "Rot_Speed " << c.speed << (c.reversed ? " reversed" : "");
    }
}

TEST_F(MachinePartsTest, RotObjRestartedByEnablingRunsOneRoutineOnly) {
    kw::GameObject* go = Object("Rotor", false);
    auto* rotor = go->AddComponent<RotObj>();
    rotor->Rot_Speed = 3;
    rotor->_Dir = RotObj::Rot_Dir::Y;
    go->SetActive(true);
    // Disabling has to end the running routine, so that enabling again leaves one and not two.
    rotor->SetEnabled(false);
    rotor->SetEnabled(true);
    rotor->OnEnable(); // a second start without a stop in between must not double the speed
    Frames(2);
    const kw::Quaternion before = go->transform()->rotation();
    Frames(60);
    // One routine at speed 3 turns 3 * 3 = 9 degrees in a second. Two running side by side would
    // turn 18 and miss the narrow limit by far.
    EXPECT_LT(kw::Quaternion::Angle(go->transform()->rotation(), before * kw::Quaternion::Euler(0, 9, 0)),
              0.05f);
}

TEST_F(MachinePartsTest, QuillfenRotateTurnsThirtyDegreesASecondAboutItsOwnY) {
    kw::GameObject* go = Object("Turntable", false);
    // The tilt separates the object's own y axis from the world's, so a turn about the wrong one
    // shows up in the final angle.
    go->transform()->SetEulerAngles({0, 0, 45});
    go->AddComponent<Quillfen::Rotate>();
    go->SetActive(true);
    Frame();
    const kw::Quaternion before = go->transform()->rotation();
    Frames(60);
    EXPECT_LT(kw::Quaternion::Angle(go->transform()->rotation(), before * kw::Quaternion::Euler(0, 30, 0)),
              0.05f);
}

TEST_F(MachinePartsTest, TweenMoveLoopsItsModeForeverFromWhereTheObjectStands) {
    struct Case {
        TweenMove::State mode;
        // The start value and the start plus the offset: y runs from 5 to 5 + 2, x from 1 to 1 +
        // 3, and scale from 1 to 1 + 0.5. Offsets are relative to where the object stands, not
        // absolute targets.
        float lowest, highest; // range of the watched value over three cycles
        bool jumpsBack;        // restarts from the start instead of coming back
    };
    const Case cases[] = {
        {TweenMove::State::Up_down_move, 5, 7, false},
        {TweenMove::State::Left_Right_move, 1, 4, false},
        {TweenMove::State::ReStart_Left_Right_Move, 1, 4, true},
        {TweenMove::State::Scale, 1, 1.5f, false},
        {TweenMove::State::None, 1, 1, false},
    };
    for (const Case& c : cases) {
        kw::GameObject* go = Object("Mover", false);
        go->transform()->SetPosition({1, 5, 0});
        auto* mover = go->AddComponent<TweenMove>();
        mover->_state = c.mode;
        mover->Move_x = 3;
        mover->Move_y = 2;
        mover->Move_time = 0.5f;
        mover->Add_Sacle = 0.5f;
        mover->Scale_time = 0.5f;
        go->SetActive(true);
        // Picks the one value that the mode changes. The default branch serves both sideways
        // modes, and None watches the scale, which has to stay at 1.
        auto watched = [&] {
            kw::Transform* t = go->transform();
            switch (c.mode) {
            case TweenMove::State::Up_down_move:
                return t->position().y;
            case TweenMove::State::Scale:
            case TweenMove::State::None:
                return t->localScale().x;
            default:
                return t->position().x;
            }
        };
        float lo = watched(), hi = lo, prev = lo;
        bool jumped = false;
        // Ninety frames are 1.5 seconds, or three legs of 0.5. That is enough to see a mode go
        // out, return and go out again, or restart twice.
        for (int i = 0; i < 90; ++i) {
            Frame();
            const float v = watched();
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            // A fall of more than half the range within one frame counts as a jump, such as over
            // 1.5 units for a range of 1 to 4; a smooth return is spread over many frames. For
            // None the limit is 0, and the strict comparison keeps an unchanged value from
            // counting.
            jumped |= prev - v > 0.5f * (c.highest - c.lowest);
            prev = v;
        }
        EXPECT_NEAR(lo, c.lowest, 0.02f) << int(c.mode);
        // The upper limit is looser because a restarting mode can leave its peak between two
        // frames: at an even pace, 3 units in 30 frames is 0.1 per frame.
        EXPECT_NEAR(hi, c.highest, 0.12f) << int(c.mode);
        EXPECT_EQ(jumped, c.jumpsBack) << int(c.mode);
    }
}

TEST_F(MachinePartsTest, TweenMoveSwingsAndBlinksItsTextTowardWhiteKeepingAlpha) {
    kw::GameObject* go = Object("Swing", false);
    auto* swing = go->AddComponent<TweenMove>();
    swing->_state = TweenMove::State::Rot;
    swing->Rot = {0, 0, 40};
    swing->Rot_time = 0.5f;
    go->SetActive(true);
    float widest = 0;
    for (int i = 0; i < 60; ++i) {
        Frame();
        // Angle has no sign, so this measures how far the swing goes from rest and not to which
        // side.
        widest =
            std::max(widest, kw::Quaternion::Angle(go->transform()->rotation(), kw::Quaternion::Identity()));
    }
    EXPECT_NEAR(widest, 40, 1.5f);

    kw::GameObject* label = Object("Label", false);
    auto* text = label->AddComponent<kw::UI::Text>();
    text->color = {0.2f, 0.1f, 0.0f, 0.5f};
    auto* blink = label->AddComponent<TweenMove>();
    blink->_state = TweenMove::State::Text_onoff;
    blink->Move_time = 0.5f;
    label->SetActive(true);
    float brightest = 0;
    for (int i = 0; i < 60; ++i) {
        Frame();
        brightest = std::max(brightest, text->color.g);
        ASSERT_FLOAT_EQ(text->color.a, 0.5f);
    }
    // White is added to the starting colour instead of being blended in: green goes from 0.1 to
    // 0.1 + 1, past 1 and without clamping.
    EXPECT_NEAR(brightest, 1.1f, 0.05f);
    // The test never sets this field; the tween finds the Text on its own object.
    EXPECT_EQ(blink->_text.Get(), text);
}

TEST_F(MachinePartsTest, ToThrowCarriesEveryEnteringPieceToItsChildAndThrowsEachAtTenUnitsASecond) {
    kw::GameObject* go = nullptr;
    auto* thrower = Part<TweenMove>("Thrower", {0, 0, 0}, {0.1f, 0.1f, 0.1f}, &go);
    thrower->_state = TweenMove::State::ToThrow;
    thrower->Move_time = 0.5f;
    go->transform()->SetEulerAngles({0, 90, 0}); // throws along +x
    Object("Hand", true, go)->transform()->SetPosition({0, 3, 0});
    go->SetActive(true);
    Frame();

    game::Popcorn* first = Piece({-5, 0, 0});
    game::Popcorn* second = Piece({-6, 0, 0});
    // Timeline with a carry of 0.5 seconds: the first piece enters at 0 and the second at 0.2. At
    // 0.55 the first has been thrown and the second is 0.35 into its carry; at 0.8 the second has
    // been thrown too. Each piece needs its own carry for this to work.
    thrower->OnTriggerEnter(ColliderOf(first));
    Run(0.2f);
    thrower->OnTriggerEnter(ColliderOf(second)); // the first is still being carried
    Run(0.35f);
    ExpectVec(BodyOf(first)->velocity(), {10, 0, 0}, 1e-3f, "first thrown");
    EXPECT_LT(BodyOf(second)->velocity().Magnitude(), 1.0f) << "second still carried";
    // It started at x = -5, so being here shows that it was brought to the child before the throw.
    EXPECT_GT(first->transform()->position().x, -0.5f);
    Run(0.25f);
    ExpectVec(BodyOf(second)->velocity(), {10, 0, 0}, 1e-3f, "second thrown");

    // In every other mode an entering piece is left alone.
    thrower->_state = TweenMove::State::None;
    game::Popcorn* third = Piece({-7, 0, 0});
    // The mode is looked at when a piece enters, so changing it on a live part is enough. The 0.6
    // seconds that follow outlast a 0.5 second carry, so a wrongly started one would show.
    thrower->OnTriggerEnter(ColliderOf(third));
    Run(0.6f);
    EXPECT_LT(BodyOf(third)->velocity().Magnitude(), 1e-4f);
    ExpectVec(third->transform()->position(), {-7, 0, 0}, 1e-4f, "third untouched");
}

TEST_F(MachinePartsTest, DocumentsSetTheFieldsOfTheMovingParts) {
    std::string error;
    auto doc = kw::TemplateDocument::FromJson(nlohmann::json::parse(R"({
      "name": "Parts",
      "children": [
        {"name": "Belt", "components": [{"type": "Conveyer", "Speed": 0.3}]},
        {"name": "Fan", "components": [{"type": "Fan", "Speed": 7}]},
        {"name": "Scatter", "components": [{"type": "Entrance_Force", "Min_Force": 2, "Max_Force": 3}]},
        {"name": "Rotor", "components": [{"type": "RotObj", "Rot_Speed": 4, "isRevers": true, "_Dir": 2}]},
        {"name": "Table", "components": [{"type": "Quillfen.Rotate"}]},
        {"name": "Mover", "components": [{"type": "TweenMove", "_state": 6, "Move_x": 2.5, "Move_time": 1.5,
                                          "_ease": 8, "Rot": [0, 0, 15]}]}
      ]})"),
                                              "Parts.json", "Prefab/Parts", error);
    ASSERT_NE(doc, nullptr) << error;
    kw::Transform* t = doc->Instantiate(*scene)->transform();
    EXPECT_FLOAT_EQ(t->Find("Belt")->gameObject()->GetComponent<Conveyer>()->Speed, 0.3f);
    EXPECT_FLOAT_EQ(t->Find("Fan")->gameObject()->GetComponent<Fan>()->Speed, 7);
    EXPECT_FLOAT_EQ(t->Find("Scatter")->gameObject()->GetComponent<Entrance_Force>()->Max_Force, 3);
    auto* rotor = t->Find("Rotor")->gameObject()->GetComponent<RotObj>();
    EXPECT_TRUE(rotor->isRevers);
    // The document holds the axis as the number 2. Enumerator order is thus part of the document
    // format, and reordering the enum would silently change existing documents.
    EXPECT_EQ(rotor->_Dir, RotObj::Rot_Dir::Z);
    EXPECT_NE(t->Find("Table")->gameObject()->GetComponent<Quillfen::Rotate>(), nullptr);
    auto* mover = t->Find("Mover")->gameObject()->GetComponent<TweenMove>();
    // Stored as 6, and the ease below as 8, under the same rule as the axis.
    EXPECT_EQ(mover->_state, TweenMove::State::ReStart_Left_Right_Move);
    EXPECT_EQ(mover->_ease, kw::Ease::OutCubic);
    EXPECT_EQ(mover->Rot, (kw::Vector3{0, 0, 15}));
}
