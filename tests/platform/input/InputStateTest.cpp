/*
 * Feeds raw touch, mouse and key events to InputState between BeginFrame and EndFrame, then checks
 * what the frame shows: touch phases, pointer events, button and key edges, and axes. Changes
 * appear after EndFrame. When several events of one finger or key arrive together, later ones are
 * held back so that a press and its release show in separate frames. The fixture advances time by
 * one sixtieth of a second per frame, and the last test goes through InputSystem and the static
 * Input calls instead.
 */
#include "platform/input/InputState.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kw;

namespace {

constexpr double FRAME = 1.0 / 60.0;

// Runs frames on its own state and records what touch 0 looked like after each.
class Frames : public ::testing::Test {
  protected:
    // An empty feed gives an idle frame, which tests use to let held back events appear or
    // finished touches go away.
    void Frame(const std::function<void(InputState&)>& feed = {}) {
        state.BeginFrame(_frame * FRAME);
        if (feed) feed(state);
        state.EndFrame();
        ++_frame;
    }
    // Returns a list and not a single phase, so a caller can tell a missing touch (empty) from an
    // id listed twice.
    std::vector<TouchPhase> PhasesOf(int fingerId) const {
        std::vector<TouchPhase> out;
        for (const auto& t : state.Touches())
            if (t.fingerId == fingerId) out.push_back(t.phase);
        return out;
    }

    InputState state;
    // Goes on counting when a test replaces state with a fresh InputState, so the new state's
    // first frame can start at a time well above zero.
    int _frame = 0;
};

using Phases = std::vector<TouchPhase>;

} // namespace

TEST_F(Frames, TapAndDragPhaseSequences) {
    using P = TouchPhase;
    // None feeds nothing, which makes that step an idle frame; its position is unused.
    struct Step {
        enum { None, Down, Move, Up } what;
        Vector2 at;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps; // one per frame
        Phases expected;         // touch 0's phase after each frame; empty = gone
    };
    const Case cases[] = {
        {"tap", {{Step::Down, {10, 10}}, {Step::Up, {10, 10}}, {Step::None, {}}}, {P::Began, P::Ended}},
        {"hold",
         {{Step::Down, {10, 10}}, {Step::None, {}}, {Step::Up, {10, 10}}},
         {P::Began, P::Stationary, P::Ended}},
        {"drag",
         {{Step::Down, {10, 10}},
          {Step::Move, {20, 10}},
          {Step::None, {}},
          {Step::Move, {30, 10}},
          {Step::Up, {30, 10}}},
         {P::Began, P::Moved, P::Stationary, P::Moved, P::Ended}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops touches and held back events of the previous case.
        state = InputState{};
        Phases seen;
        for (const auto& s : c.steps) {
            Frame([&](InputState& in) {
                if (s.what == Step::Down) in.TouchDown(0, s.at);
                if (s.what == Step::Move) in.TouchMove(0, s.at);
                if (s.what == Step::Up) in.TouchUp(0, s.at);
            });
            auto now = PhasesOf(0);
            ASSERT_LE(now.size(), 1u);
            // Frames without the touch add nothing to seen. That's why the tap case has three
            // steps but only two expected phases.
            if (!now.empty()) seen.push_back(now[0]);
        }
        EXPECT_EQ(seen, c.expected);
        Frame();
        EXPECT_EQ(state.TouchCount(), 0) << "an Ended touch must be gone the frame after";
    }
}

TEST_F(Frames, DragStraightDownGivesPositiveStartMinusEnd) {
    // A backend that already converted to bottom-left coordinates: down the screen is y decreasing.
    Vector2 start, end;
    Frame([](InputState& in) { in.TouchDown(0, {100, 400}); });
    start = state.GetTouch(0).position;
    Frame([](InputState& in) { in.TouchMove(0, {100, 300}); });
    // Deltas are new minus old, so moving down the screen is negative: 300 - 400 = -100. Start
    // minus end, as compared at the end of this test, has the opposite sign.
    EXPECT_EQ(state.GetTouch(0).deltaPosition, Vector2(0, -100));
    EXPECT_GT(state.GetTouch(0).deltaTime, 0.0f);
    // The release brings a new position of its own, and that last stretch must show up in the
    // Ended touch: 150 - 300 = -150.
    Frame([](InputState& in) { in.TouchUp(0, {100, 150}); });
    end = state.GetTouch(0).position;
    EXPECT_EQ(state.GetTouch(0).deltaPosition, Vector2(0, -150));
    EXPECT_EQ(start - end, Vector2(0, 250));
}

// Only the press is shown in the first frame. The move and the release wait for the second, where
// they merge into one Ended touch without a Moved frame between them.
TEST_F(Frames, DownMoveAndUpInOneFrameKeepTheBeganFrame) {
    Frame([](InputState& in) {
        in.TouchDown(0, {5, 5});
        in.TouchMove(0, {8, 5});
        in.TouchUp(0, {9, 5});
    });
    ASSERT_EQ(state.TouchCount(), 1);
    EXPECT_EQ(state.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(state.GetTouch(0).position, Vector2(5, 5)) << "Began is where the finger went down";
    // Pointer events are held back together with the touch, so a listener gets Down and Up in
    // different frames too.
    ASSERT_EQ(state.PointerEvents().size(), 1u);
    EXPECT_EQ(state.PointerEvents()[0].type, PointerEventType::Down);
    EXPECT_TRUE(state.GetMouseButtonDown(0));
    EXPECT_FALSE(state.GetMouseButtonUp(0));

    Frame();
    ASSERT_EQ(state.TouchCount(), 1);
    EXPECT_EQ(state.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(state.GetTouch(0).position, Vector2(9, 5));
    // Measured from the Began position and not from the skipped move: 9 - 5 = 4.
    EXPECT_EQ(state.GetTouch(0).deltaPosition, Vector2(4, 0));
    ASSERT_EQ(state.PointerEvents().size(), 1u);
    EXPECT_EQ(state.PointerEvents()[0].type, PointerEventType::Up);
    EXPECT_TRUE(state.GetMouseButtonUp(0));

    Frame();
    EXPECT_EQ(state.TouchCount(), 0);
    // Nothing may stay queued, or an old event would surface in some later frame.
    EXPECT_FALSE(state.HasHeldBackEvents());
}

TEST_F(Frames, TwoQuickTapsOfOneFingerInOneFrameAreBothSeen) {
    Frame([](InputState& in) {
        in.TouchDown(0, {1, 1});
        in.TouchUp(0, {1, 1});
        in.TouchDown(0, {2, 2});
        in.TouchUp(0, {2, 2});
    });
    Phases seen;
    std::vector<Vector2> where;
    // Reads the touches before stepping, since the frame above already shows the first Began. Two
    // taps need four frames, and the two extra rounds would reveal any surplus phase.
    for (int i = 0; i < 6; ++i) {
        for (const auto& t : state.Touches()) {
            seen.push_back(t.phase);
            where.push_back(t.position);
        }
        Frame();
    }
    using P = TouchPhase;
    EXPECT_EQ(seen, (Phases{P::Began, P::Ended, P::Began, P::Ended}));
    EXPECT_EQ(where, (std::vector<Vector2>{{1, 1}, {1, 1}, {2, 2}, {2, 2}}));
}

TEST_F(Frames, MouseIsTouchZeroAndThePrimaryPointer) {
    // With no finger down, the left button acts as touch 0, and it still reports as mouse button
    // 0.
    Frame([](InputState& in) { in.MouseButtonDown(0, {50, 60}); });
    ASSERT_EQ(state.TouchCount(), 1);
    EXPECT_EQ(state.GetTouch(0).fingerId, 0);
    EXPECT_EQ(state.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(state.GetMouseButtonDown(0));
    EXPECT_TRUE(state.GetMouseButton(0));
    EXPECT_EQ(state.MousePosition(), Vector2(50, 60));

    Frame([](InputState& in) { in.MouseMove({70, 60}); });
    EXPECT_EQ(state.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(state.GetTouch(0).deltaPosition, Vector2(20, 0));
    EXPECT_FALSE(state.GetMouseButtonDown(0));
    EXPECT_EQ(state.MousePosition(), Vector2(70, 60));

    Frame([](InputState& in) { in.MouseButtonUp(0, {70, 60}); });
    EXPECT_EQ(state.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(state.GetMouseButtonUp(0));
    EXPECT_FALSE(state.GetMouseButton(0));

    // Moving without a button is not a touch.
    Frame([](InputState& in) { in.MouseMove({5, 5}); });
    // With no button held the pointer position follows the mouse, but no touch is made.
    EXPECT_EQ(state.TouchCount(), 0);
    EXPECT_EQ(state.MousePosition(), Vector2(5, 5));
}

TEST_F(Frames, RealTouchesOwnTheTouchListOverTheMouse) {
    Frame([](InputState& in) { in.TouchDown(0, {10, 10}); });
    // A finger already holds touch 0, so the click neither adds a second touch nor moves the
    // first.
    Frame([](InputState& in) { in.MouseButtonDown(0, {90, 90}); });
    ASSERT_EQ(state.TouchCount(), 1);
    EXPECT_EQ(state.GetTouch(0).position, Vector2(10, 10));
    // Right button is independent of touches.
    Frame([](InputState& in) { in.MouseButtonDown(1, {90, 90}); });
    EXPECT_TRUE(state.GetMouseButtonDown(1));
    EXPECT_EQ(state.TouchCount(), 1);
}

TEST_F(Frames, TwoTouchesInOneFrame) {
    Frame([](InputState& in) {
        in.TouchDown(0, {10, 10});
        in.TouchDown(1, {200, 300});
    });
    ASSERT_EQ(state.TouchCount(), 2);
    EXPECT_EQ(state.GetTouch(0).fingerId, 0);
    EXPECT_EQ(state.GetTouch(1).fingerId, 1);
    EXPECT_EQ(state.GetTouch(1).position, Vector2(200, 300));
    EXPECT_EQ(state.GetTouch(1).phase, TouchPhase::Began);
    // Both fingers produce pointer events, listed in the order they were fed, with the finger id
    // as pointer id.
    ASSERT_EQ(state.PointerEvents().size(), 2u);
    EXPECT_EQ(state.PointerEvents()[1].pointerId, 1);
    // The lowest id not in use: 0 and 1 are taken, so 2 is next.
    EXPECT_EQ(state.FreeTouchId(), 2);

    // Only the first finger drives mouse button 0.
    Frame([](InputState& in) {
        // This finger went down in an earlier frame, so its move and release can share one frame.
        // The Ended touch carries the whole move: 210 - 200 = 10.
        in.TouchMove(1, {210, 300});
        in.TouchUp(1, {210, 300});
    });
    EXPECT_EQ(PhasesOf(0), Phases{TouchPhase::Stationary});
    EXPECT_EQ(PhasesOf(1), Phases{TouchPhase::Ended});
    EXPECT_EQ(state.GetTouch(1).deltaPosition, Vector2(10, 0));
    EXPECT_FALSE(state.GetMouseButtonUp(0));
    EXPECT_TRUE(state.GetMouseButton(0));
    EXPECT_EQ(state.FreeTouchId(), 2) << "an Ended touch's id is still in use until it is removed";
    Frame();
    EXPECT_EQ(state.FreeTouchId(), 1);
}

TEST_F(Frames, QuickTapsAtOnePlaceCountUp) {
    int counts[3] = {};
    for (int tap = 0; tap < 3; ++tap) {
        Frame([](InputState& in) { in.TouchDown(0, {100, 100}); });
        // Read while the finger is down, since the count is already set on the Began touch.
        counts[tap] = state.GetTouch(0).tapCount;
        Frame([](InputState& in) { in.TouchUp(0, {100, 100}); });
    }
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[2], 3);
    // 300 units to the side, so the count starts again although the tap comes just as soon as the
    // others did.
    Frame([](InputState& in) { in.TouchDown(0, {400, 100}); });
    EXPECT_EQ(state.GetTouch(0).tapCount, 1) << "far from the last tap";
}

TEST_F(Frames, KeyPressedAndReleasedInOneFrameIsDownThenUp) {
    // The release is held back by one frame. Both GetKeyDown and GetKey answer true first, even
    // though the key is already up by then.
    Frame([](InputState& in) {
        in.KeyDown(KeyCode::Space);
        in.KeyUp(KeyCode::Space);
    });
    EXPECT_TRUE(state.GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(state.GetKey(KeyCode::Space));
    EXPECT_FALSE(state.GetKeyUp(KeyCode::Space));
    Frame();
    EXPECT_FALSE(state.GetKeyDown(KeyCode::Space));
    EXPECT_FALSE(state.GetKey(KeyCode::Space));
    EXPECT_TRUE(state.GetKeyUp(KeyCode::Space));
    Frame();
    EXPECT_FALSE(state.GetKeyUp(KeyCode::Space));
}

TEST_F(Frames, HorizontalAxisFromArrowsAndAD) {
    struct Case {
        std::vector<KeyCode> held;
        float raw;
    };
    // Each direction counts once however many of its keys are held: left with right and D gives 0,
    // where adding up the keys would give 1.
    const Case cases[] = {
        {{}, 0},
        {{KeyCode::RightArrow}, 1},
        {{KeyCode::D}, 1},
        {{KeyCode::LeftArrow}, -1},
        {{KeyCode::A}, -1},
        {{KeyCode::A, KeyCode::D}, 0},
        {{KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::D}, 0},
        {{KeyCode::W, KeyCode::Space}, 0},
    };
    for (const auto& c : cases) {
        state = InputState{};
        Frame([&](InputState& in) {
            for (auto k : c.held)
                in.KeyDown(k);
        });
        // The raw axis jumps to its value in the same frame as the key, while the smoothed one
        // needs time to pass.
        EXPECT_EQ(state.GetAxisRaw("Horizontal"), c.raw) << "case with " << c.held.size() << " keys";
        EXPECT_EQ(state.GetAxis("Horizontal"), 0.0f) << "the first frame has no elapsed time to ramp";
        // Ramps towards raw at the sensitivity rate and never overshoots.
        Frame();
        float expected = c.raw * InputState::AXIS_SENSITIVITY * static_cast<float>(FRAME);
        EXPECT_NEAR(state.GetAxis("Horizontal"), expected, 1e-5);
        // One more second of frames, enough for the ramp to reach raw. The comparison after it is
        // exact, so the ramp has to stop on the value itself.
        for (int i = 0; i < 60; ++i)
            Frame();
        EXPECT_EQ(state.GetAxis("Horizontal"), c.raw);
    }
}

TEST_F(Frames, HorizontalAxisFallsBackAndSnapsOnReversal) {
    Frame([](InputState& in) { in.KeyDown(KeyCode::RightArrow); });
    for (int i = 0; i < 60; ++i)
        Frame();
    ASSERT_EQ(state.GetAxis("Horizontal"), 1.0f);
    Frame([](InputState& in) { in.KeyUp(KeyCode::RightArrow); });
    // The axis starts falling in the very frame the key is released, by the gravity rate times one
    // frame.
    EXPECT_NEAR(state.GetAxis("Horizontal"), 1.0f - InputState::AXIS_GRAVITY * FRAME, 1e-5);
    EXPECT_EQ(state.GetAxisRaw("Horizontal"), 0.0f);
    // The axis still holds most of the earlier push to the right. The new direction drops that
    // rest and ramps from 0, so a single frame is enough to turn it negative.
    Frame([](InputState& in) { in.KeyDown(KeyCode::A); });
    EXPECT_NEAR(state.GetAxis("Horizontal"), -InputState::AXIS_SENSITIVITY * FRAME, 1e-5)
        << "reversing starts from rest";
    // An unknown axis name answers 0.
    EXPECT_EQ(state.GetAxis("NoSuchAxis"), 0.0f);
}

TEST(InputTest, StaticApiReadsTheInstalledStateAndIdlesWithout) {
    {
        // The static Input calls read from this object while it lives. The inner block ends it, so
        // the checks after the block run with no state installed.
        InputSystem system;
        system.State().SetScreenSize(640, 480);
        // A first poll sets the start time, so the next one is an ordinary frame later.
        system.Poll(0.0);
        system.State().TouchDown(0, {1, 2}); // fed outside a frame shows after the next EndFrame
        system.Poll(FRAME);
        EXPECT_EQ(Input::TouchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).position, Vector2(1, 2));
        // The first touch also moves the mouse position, which comes back as a Vector3 with z at
        // 0.
        EXPECT_EQ(Input::MousePosition(), Vector3(1, 2, 0));
        EXPECT_EQ(Input::ScreenSize(), Vector2(640, 480));
        EXPECT_TRUE(Input::GetMouseButtonDown(0));
    }
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetTouch(3).fingerId, 0) << "out of range answers a default, no crash";
}
