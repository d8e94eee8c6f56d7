/*
 * Steps TweenManager by hand with chosen frame times and checks what reaches the setter, the
 * callbacks and the returned handle. A tween is built from a getter, a setter, an end value and a
 * duration, then shaped by chained calls on its handle before the first Update, because timing
 * can't be changed once it runs. The fixture's tests share one manager and one float, so a test
 * that loops over cases needs each tween finished or killed before the next case begins. Exact
 * comparisons are kept mostly for end values, and points on the way get a tolerance.
 */
#include "platform/engine/tween/TweenManager.h"

#include "tests/platform/engine/tween/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kw;

namespace {

// One float the tweens animate, with a record of every value the setter received.
class FloatTweenTest : public ::testing::Test {
  protected:
    // Linear replaces the manager's own default ease here, so expected values are plain
    // proportions of the elapsed time: 0 to 10 over 1 s stands at 2.5 after 0.25 s.
    TweenHandle Tween(float end, float duration, Ease ease = Ease::Linear) {
        return tweens
            .To([this] { return value; }, [this](float v) { value = v, writes.push_back(v); }, end, duration)
            .SetEase(ease);
    }
    // The value after each of `frames` updates of dt seconds.
    std::vector<float> Run(int frames, float dt) {
        // Samples are read from value after each Update, so a frame in which the setter isn't
        // called still adds an entry, repeating the last value. That sets this list apart from
        // writes.
        std::vector<float> out;
        for (int i = 0; i < frames; ++i) {
            tweens.Update(dt);
            out.push_back(value);
        }
        return out;
    }
    static void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected) {
        // A size mismatch leaves this helper before the loop could index past the shorter vector.
        // It leaves only the helper, so the calling test carries on with its later checks.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "frame " << i;
    }

    TweenManager tweens;
    float value = 0;
    std::vector<float> writes;
};

} // namespace

TEST_F(FloatTweenTest, SampledAtTenthOfASecondFramesEndsExactlyOnTheLastFrame) {
    struct Case {
        float start, end, duration;
        int frames; // of 0.1 s
    };
    const Case cases[] = {
        {0, 10, 1, 10},
        // Three float frames of 0.1 s add up to a hair less than 0.3f, and 0.7 + (0.1 - 0.7) is not 0.1f:
        // the tween must still finish on the third frame, exactly on its end value.
        {0.7f, 0.1f, 0.3f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        value = c.start;
        int completed = 0;
        TweenHandle t = Tween(c.end, c.duration).OnComplete([&] { ++completed; });
        for (int i = 1; i <= c.frames; ++i) {
            tweens.Update(0.1f);
            // In the second case the first frame expects 0.7 + (0.1 - 0.7) * 1 / 3 = 0.5. The
            // tolerance covers rounding on the way; the end value is compared exactly after the
            // loop.
            EXPECT_NEAR(value, c.start + (c.end - c.start) * static_cast<float>(i) / c.frames, 1e-5f)
                << "frame " << i;
        }
        EXPECT_EQ(value, c.end);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(t.IsActive());
        // Finishing must also remove the tween within that same Update, which leaves the manager
        // empty for the next case.
        EXPECT_EQ(tweens.Count(), 0);
    }
}

// No SetEase call here, so the manager's default applies: 8 * 0.75 = 6, where a linear tween would
// stand at 4.
TEST_F(FloatTweenTest, DefaultEaseIsOutQuad) {
    tweens.To([this] { return value; }, [this](float v) { value = v; }, 8, 1);
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(value, 6.0f); // OutQuad(0.5) = 0.75
}

TEST_F(FloatTweenTest, StartValueIsReadWhenTheTweenStartsAfterItsDelay) {
    struct Case {
        const char* name;
        bool relative;
        float end;
        float valueDuringDelay;
        float expectedHalf, expectedEnd;
    };
    const Case cases[] = {
        {"absolute", false, 10, 4, 7, 10},
        {"relative +3 from 5", true, 3, 5, 6.5f, 8},
        {"relative -2 from 1", true, -2, 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambdas hold references to this iteration's locals, so each case gets a manager that
        // ends along with them.
        TweenManager local;
        float v = 0;
        int setterCalls = 0;
        local.To([&] { return v; }, [&](float x) { v = x, ++setterCalls; }, c.end, 1)
            .SetEase(Ease::Linear)
            .SetRelative(c.relative)
            .SetDelay(0.5f);
        local.Update(0.25f);
        v = c.valueDuringDelay; // moved by someone else before the tween starts
        local.Update(0.25f);    // the delay ends: start captured here
        EXPECT_EQ(v, c.valueDuringDelay);
        // The two frames use up exactly the 0.5 s delay, leaving no time for the tween itself. The
        // single write therefore puts back the captured start and v doesn't move.
        EXPECT_EQ(setterCalls, 1);
        local.Update(0.5f);
        // Half of the way from the captured start: 4 to 10 gives 7, and a relative +3 from 5 runs
        // to 8 and gives 6.5. A start read at creation would have been 0 and given 5 and 1.5.
        EXPECT_NEAR(v, c.expectedHalf, 1e-5f);
        local.Update(0.5f);
        EXPECT_EQ(v, c.expectedEnd);
    }
}

TEST_F(FloatTweenTest, LoopTypes) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        std::vector<float> expected; // 0 -> 10 over 1 s, sampled every 0.25 s
    };
    // A sample that falls on an inner loop boundary already belongs to the next loop, so Restart
    // shows 0 at 1 s, not 10. The last boundary has no next loop and keeps the final value.
    const Case cases[] = {
        {"restart jumps back", 2, LoopType::Restart, {2.5f, 5, 7.5f, 0, 2.5f, 5, 7.5f, 10}},
        {"yoyo goes up then back", 2, LoopType::Yoyo, {2.5f, 5, 7.5f, 10, 7.5f, 5, 2.5f, 0}},
        {"yoyo, odd count ends at the end", 3, LoopType::Yoyo, {5, 10, 5, 0, 5, 10}},
        {"incremental adds the change", 2, LoopType::Incremental, {2.5f, 5, 7.5f, 10, 12.5f, 15, 17.5f, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value = 0;
        int steps = 0, completes = 0;
        // No case ends at -1, so a callback that never ran can't pass as the yoyo case that ends
        // at 0.
        float valueAtComplete = -1;
        Tween(10, 1).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; }).OnComplete([&] {
            ++completes;
            valueAtComplete = value;
        });
        // Spreads the samples over the whole run: 2 loops in 8 samples make 0.25 s frames, and 3
        // loops in 6 samples make 0.5 s frames.
        float dt = c.loops * 1.0f / static_cast<float>(c.expected.size());
        ExpectNear(Run(static_cast<int>(c.expected.size()), dt), c.expected);
        EXPECT_EQ(value, c.expected.back()); // exactly, not nearly
        EXPECT_EQ(valueAtComplete, c.expected.back());
        // The last loop counts as a step too, so OnStepComplete runs as often as there are loops,
        // beside the one OnComplete.
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(tweens.Count(), 0);
    }
}

TEST_F(FloatTweenTest, OneHugeFrameStillReportsEveryLoopAndEndsExactly) {
    std::vector<float> atStep;
    int completes = 0;
    Tween(10, 1)
        .SetLoops(3, LoopType::Incremental)
        .OnStepComplete([&] { atStep.push_back(value); })
        .OnComplete([&] { ++completes; });
    // 100 s pass in one call for a tween of 3 s. Each loop end must be written before its callback
    // runs, or atStep would hold the final 30 three times.
    tweens.Update(100);
    EXPECT_EQ(atStep, (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(value, 30.0f);
    EXPECT_EQ(completes, 1);
}

TEST_F(FloatTweenTest, EndlessLoopsKeepGoingUntilCompleted) {
    int completes = 0;
    TweenHandle t = Tween(10, 1).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completes; });
    // 40 frames of 0.25 s make 10 s. Yoyo loops with an even index run from 0 to 10 and odd ones
    // run back, so value is at 0 again here.
    Run(40, 0.25f); // ten loops
    EXPECT_TRUE(t.IsActive());
    tweens.Update(0.25f); // a quarter into loop index 10, which plays forwards
    EXPECT_NEAR(value, 2.5f, 1e-4f);
    t.Complete(); // ends at the end of the loop it is in
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(FloatTweenTest, CompleteSetsTheEndValueAndCallsOnCompleteOnce) {
    std::vector<float> seenAtComplete;
    TweenHandle t = Tween(10, 1).OnComplete([&] { seenAtComplete.push_back(value); });
    // Changed after creation and before any Update, so Complete has to work on a tween that hasn't
    // captured its start yet.
    value = 3;
    t.Complete(); // before it ever ran: reads the start, lands on the end
    t.Complete();
    t.Kill(true);
    tweens.Update(1);
    // Neither the second Complete, the Kill(true) nor the Update may add a second call. The braces
    // make a vector with the single element 10, not one of ten elements.
    EXPECT_EQ(seenAtComplete, std::vector<float>{10});
    EXPECT_EQ(writes.back(), 10.0f);
}

TEST_F(FloatTweenTest, KillStopsWithoutCallbacks) {
    int calls = 0;
    TweenHandle t = Tween(10, 1).OnComplete([&] { ++calls; }).OnUpdate([&] { ++calls; });
    tweens.Update(0.5f);
    t.Kill();
    // Both counts are taken after Kill and compared after one more Update. OnUpdate may already
    // have raised calls in the first frame, so the test compares with a snapshot and not with 0.
    const std::size_t written = writes.size();
    const int callsBefore = calls;
    tweens.Update(1);
    EXPECT_EQ(writes.size(), written);
    EXPECT_EQ(calls, callsBefore);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(tweens.Count(), 0);
}

TEST_F(FloatTweenTest, PauseFreezesTimeAndPlayResumes) {
    TweenHandle t = Tween(10, 1);
    tweens.Update(0.25f);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    // One second passes while paused, enough to finish the tween if time still ran. Value and
    // Elapsed must both stay at the 0.25 s mark.
    Run(4, 0.25f);
    EXPECT_NEAR(value, 2.5f, 1e-5f);
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.25f);
    t.Play();
    EXPECT_TRUE(t.IsPlaying());
    tweens.Update(0.25f);
    EXPECT_NEAR(value, 5.0f, 1e-5f);
}

TEST_F(FloatTweenTest, StaleHandleDoesNotReachTheTweenThatReusesItsSlot) {
    TweenHandle old = Tween(1, 0.1f);
    tweens.Update(0.2f); // finished and released
    // Starts from the 1 that the first tween left behind, so this one runs from 1 to 10.
    TweenHandle fresh = Tween(10, 1);
    // Each call on the old handle would show if it reached the new tween: Kill would end it, Pause
    // would hold it short of 10, and five loops would keep it active after the one second run
    // below.
    old.Kill();
    old.Pause();
    old.SetLoops(5);
    EXPECT_FALSE(old.IsActive());
    EXPECT_TRUE(fresh.IsActive());
    Run(4, 0.25f);
    EXPECT_EQ(value, 10.0f);
    EXPECT_FALSE(fresh.IsActive());
}

TEST_F(FloatTweenTest, BadInputIsReportedAndClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Collects the reported problems, so a test can count them.
    LogCapture log;
    struct Case {
        const char* name;
        float duration, delay;
        int loops;
        float firstFrameValue; // 0 -> 10, after one 0.25 s frame
    };
    const Case cases[] = {
        {"negative duration ends at once", -1, 0, 1, 10},
        {"NaN duration ends at once", nan, 0, 1, 10},
        {"NaN delay means none", 1, nan, 1, 2.5f},
        {"negative delay means none", 1, -3, 1, 2.5f},
        {"zero loops play once", 1, 0, 0, 2.5f},
        {"endless loops of nothing play once", 0, 0, -1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value = 0;
        std::size_t before = log.Problems().size();
        TweenHandle t = Tween(10, c.duration).SetDelay(c.delay).SetLoops(c.loops);
        tweens.Update(0.25f);
        // A bad duration acts as zero and lands on 10 in the first frame. A bad delay or loop
        // count leaves a normal one second tween, which stands at 2.5 after 0.25 s.
        EXPECT_FLOAT_EQ(value, c.firstFrameValue);
        EXPECT_GT(log.Problems().size(), before);
        // Several cases are only a quarter done here. Left alive, such a tween would keep writing
        // value during the next case.
        t.Kill();
    }
}

TEST_F(FloatTweenTest, TweensThatCannotWorkAreNotCreated) {
    LogCapture log;
    const float inf = std::numeric_limits<float>::infinity();
    TweenHandle noSetter = tweens.To([this] { return value; }, nullptr, 1, 1);
    TweenHandle nanEnd = tweens.To([this] { return value; }, [this](float v) { value = v; },
                                   std::numeric_limits<float>::quiet_NaN(), 1);
    // One infinite component is enough to refuse the whole vector.
    TweenHandle infEnd = tweens.To([] { return Vector3{}; },
                                   [](Vector3) { FAIL() << "setter of a refused tween"; }, {inf, 0, 0}, 1);
    EXPECT_FALSE(noSetter.IsActive());
    EXPECT_FALSE(nanEnd.IsActive());
    EXPECT_FALSE(infEnd.IsActive());
    // A refused tween still returns a handle that takes the whole chain. The calls do nothing, and
    // they log nothing either, since the count below stays at one problem per refused tween.
    nanEnd.SetEase(Ease::InBack).OnComplete([] { FAIL() << "callback of a refused tween"; }).Complete();
    EXPECT_EQ(tweens.Count(), 0);
    EXPECT_EQ(log.Problems().size(), 3u);
    tweens.Update(1);
    EXPECT_EQ(value, 0.0f);
}

TEST_F(FloatTweenTest, BadDeltaTimeDoesNotMoveTweens) {
    LogCapture log;
    Tween(10, 1);
    tweens.Update(0.5f);
    tweens.Update(std::numeric_limits<float>::quiet_NaN());
    tweens.Update(-0.25f);
    EXPECT_NEAR(value, 5.0f, 1e-5f);
    // One report for the NaN and one for the negative step, while the tween keeps its halfway
    // value.
    EXPECT_EQ(log.Problems().size(), 2u);
}

TEST_F(FloatTweenTest, TimingIsLockedOnceRunning) {
    LogCapture log;
    TweenHandle t = Tween(10, 1);
    tweens.Update(0.5f);
    // Each of the three setters is refused with a report of its own. The tween then ends on time
    // at 10; with three loops it would still be active after the second half.
    t.SetDelay(5).SetLoops(3).SetRelative();
    EXPECT_EQ(log.Problems().size(), 3u);
    tweens.Update(0.5f);
    EXPECT_EQ(value, 10.0f);
    EXPECT_FALSE(t.IsActive());
}

TEST(TweenValues, EveryValueTypeInterpolatesAndLandsOnTheEnd) {
    TweenManager tweens;
    Vector2 v2{0, 0};
    Vector3 v3{1, 2, 3};
    Color color = Color::Black();
    tweens.To([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2{4, -8}, 1).SetEase(Ease::Linear);
    tweens.To([&] { return v3; }, [&](Vector3 v) { v3 = v; }, Vector3{3, 2, -1}, 1).SetEase(Ease::Linear);
    tweens.To([&] { return color; }, [&](Color c) { color = c; }, Color{1, 0.5f, 0, 0}, 1)
        .SetEase(Ease::Linear);
    // Halfway between start and end for every component. Colour alpha goes from 1 to 0 and so
    // reads 0.5, and components whose start equals their end, such as v3.y, stay put.
    tweens.Update(0.5f);
    EXPECT_NEAR(v2.x, 2, 1e-5f);
    EXPECT_NEAR(v2.y, -4, 1e-5f);
    EXPECT_NEAR(v3.x, 2, 1e-5f);
    EXPECT_NEAR(v3.y, 2, 1e-5f);
    EXPECT_NEAR(v3.z, 1, 1e-5f);
    EXPECT_NEAR(color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(color.g, 0.25f, 1e-5f);
    EXPECT_NEAR(color.b, 0, 1e-5f);
    EXPECT_NEAR(color.a, 0.5f, 1e-5f);
    tweens.Update(0.5f);
    EXPECT_EQ(v2, (Vector2{4, -8}));
    EXPECT_EQ(v3, (Vector3{3, 2, -1}));
    EXPECT_EQ(color, (Color{1, 0.5f, 0, 0}));
}

TEST(TweenRotation, EulerTurnsEachAxisTheShortestWay) {
    struct Case {
        const char* name;
        float fromY, toY;
        bool relative;
        float maxAngleFromStart; // largest angle from the start rotation seen on the way
        float halfwayY;          // Euler y at t = 0.5, in [0, 360)
    };
    const Case cases[] = {
        {"350 -> 10 passes 0", 350, 10, false, 20, 0},
        {"10 -> 350 passes 0", 10, 350, false, 20, 0},
        {"90 -> 270 takes +180, never -180", 90, 270, false, 180, 180},
        {"relative +360 turns all the way", 0, 360, true, 180, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenManager tweens;
        const Quaternion start = Quaternion::Euler(0, c.fromY, 0);
        Quaternion q = start;
        float maxAngle = 0;
        std::vector<Quaternion> frames;
        tweens.ToEuler([&] { return q; }, [&](Quaternion r) { q = r, frames.push_back(r); }, {0, c.toY, 0}, 1)
            .SetEase(Ease::Linear)
            .SetRelative(c.relative);
        for (int i = 0; i < 10; ++i) {
            tweens.Update(0.1f);
            // The angle between two rotations is at most 180 degrees, so the full relative turn
            // peaks at 180 halfway and then falls again. That's why the maximum is tracked and not
            // the last angle.
            maxAngle = std::max(maxAngle, Quaternion::Angle(start, q));
            // The fifth step of 0.1 s is t = 0.5. For 90 to 270 this is what tells the directions
            // apart: the right way passes 180, the other way passes 0, and both reach the same
            // largest angle.
            if (i == 4) {
                float y = q.EulerAngles().y;
                // DeltaAngle wraps, so a y of 359.99 counts as 0.01 away from 0.
                float off = std::fabs(Mathf::DeltaAngle(y, c.halfwayY));
                EXPECT_LT(off, 0.1f) << "halfway y " << y;
            }
        }
        EXPECT_LT(maxAngle, c.maxAngleFromStart + 0.1f);
        // The lower bound shows that the turn really happened. Without it a relative +360 that
        // never moved would pass, as its start and end are the same rotation.
        EXPECT_GT(maxAngle, c.maxAngleFromStart - 0.5f);
        const Quaternion end =
            c.relative ? Quaternion::Euler(0, c.fromY + c.toY, 0) : Quaternion::Euler(0, c.toY, 0);
        EXPECT_LT(Quaternion::Angle(q, end), 0.05f);
        if (!c.relative) {
            EXPECT_EQ(q, end); // exactly the end rotation
        }
        // One write per Update, with no extra one for the start or the end.
        EXPECT_EQ(frames.size(), 10u);
    }
}

TEST(TweenRotation, QuaternionModeSlerpsAndSupportsRelativeAndIncremental) {
    TweenManager tweens;
    Quaternion q = Quaternion::Identity();
    const Quaternion quarter = Quaternion::Euler(0, 90, 0);
    tweens.To([&] { return q; }, [&](Quaternion r) { q = r; }, quarter, 1).SetEase(Ease::Linear);
    tweens.Update(0.5f);
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion::Identity()), 45, 0.05f);
    tweens.Update(0.5f);
    EXPECT_EQ(q, quarter);

    // Three incremental loops of a relative quarter turn: three quarters in all.
    q = Quaternion::Identity();
    tweens.To([&] { return q; }, [&](Quaternion r) { q = r; }, quarter, 1)
        .SetEase(Ease::Linear)
        .SetRelative()
        .SetLoops(3, LoopType::Incremental);
    // A single Update crosses two loop ends and stops in the middle of the third: 2.5 * 90 = 225
    // degrees.
    tweens.Update(2.5f);
    EXPECT_LT(Quaternion::Angle(q, Quaternion::Euler(0, 225, 0)), 0.05f);
    tweens.Update(0.5f);
    EXPECT_LT(Quaternion::Angle(q, Quaternion::Euler(0, 270, 0)), 0.05f);
}
