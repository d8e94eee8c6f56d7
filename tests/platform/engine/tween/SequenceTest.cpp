/*
 * Drives a TweenManager by hand and checks how sequences place, run, loop and end the tweens put
 * into them. A test builds a timeline from the fixture's tweens and callbacks, advances it with
 * Step, then compares the animated floats and the event log. A tween is first created in the
 * manager and moves under a sequence when it is appended, joined or inserted; from then on only
 * the sequence drives it.
 */
#include "platform/engine/tween/TweenManager.h"

#include "tests/platform/engine/tween/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace kw;

namespace {

// "name+" (a tween started), "name!" (completed) or a callback's name, at the game time of its frame.
struct Event {
    std::string what;
    float time;
    // Compares times exactly. That works because the tests that check the log advance in steps
    // such as 0.25 and 0.5, which a float holds and adds without rounding.
    bool operator==(const Event&) const = default;
};

// Lets googletest print an event as "a+@0.25" when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << e.what << "@" << e.time;
}

// Named floats that tweens animate 0 -> 1 (linear), and the event log.
class SequenceTest : public ::testing::Test {
  protected:
    TweenHandle Tween(const std::string& name, float duration) {
        // The getter and setter keep this pointer. Entries of a std::map stay where they are when
        // others are added, so it remains valid while more names are created. A new name starts at
        // 0, but a reused one keeps its last value, so tests that reuse a name reset it first.
        float* v = &values[name];
        return tweens.To([v] { return *v; }, [v](float x) { *v = x; }, 1, duration)
            .SetEase(Ease::Linear)
            .OnStart([this, name] { Record(name + "+"); })
            .OnComplete([this, name] { Record(name + "!"); });
    }
    std::function<void()> Callback(const std::string& name) {
        return [this, name] { Record(name); };
    }
    void Record(std::string what) { events.push_back({std::move(what), now}); }
    void Step(float dt) {
        // The clock moves before the update, so an event carries the time at the end of its frame,
        // which can be later than its place on the timeline.
        now += dt;
        tweens.Update(dt);
    }

    // a [0,1], b [0,0.5], c [0.25,0.75], callbacks "zero" at 0 and "half" at 0.5, interval [1,1.5], callback
    // "gap" at 1.5, d [1.5,2.5]
    SequenceHandle BuildTimeline() {
        // Append adds at the end of the timeline as it stands at that call. The interval moves the
        // end from 1 to 1.5, and c, inserted over 0.25 to 0.75, does not move it, so d starts at
        // 1.5 and the whole lasts 2.5.
        return tweens.CreateSequence()
            .Append(Tween("a", 1))
            .Join(Tween("b", 0.5f))
            .AppendInterval(0.5f)
            .AppendCallback(Callback("gap"))
            .Insert(0.25f, Tween("c", 0.5f))
            .Append(Tween("d", 1))
            .InsertCallback(0.5f, Callback("half"))
            .InsertCallback(0, Callback("zero"))
            .OnComplete(Callback("seq!"));
    }

    TweenManager tweens;
    std::map<std::string, float> values;
    std::vector<Event> events;
    float now = 0;
};

} // namespace

TEST_F(SequenceTest, AppendJoinInsertIntervalsAndCallbacksHappenAtTheirTimes) {
    SequenceHandle seq = BuildTimeline();
    EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
    EXPECT_EQ(tweens.Count(), 1); // the children belong to the sequence

    struct Sample {
        float a, b, c, d;
    };
    // One row for each step of 0.25. The rows for times 1, 1.25 and 1.5 are equal because only the
    // interval passes there; d first moves at 1.75.
    const Sample expected[] = {
        {0.25f, 0.5f, 0, 0}, {0.5f, 1, 0.5f, 0}, {0.75f, 1, 1, 0}, {1, 1, 1, 0},     {1, 1, 1, 0},
        {1, 1, 1, 0},        {1, 1, 1, 0.25f},   {1, 1, 1, 0.5f},  {1, 1, 1, 0.75f}, {1, 1, 1, 1},
    };
    for (const Sample& s : expected) {
        Step(0.25f);
        SCOPED_TRACE(now);
        EXPECT_NEAR(values["a"], s.a, 1e-5f);
        EXPECT_NEAR(values["b"], s.b, 1e-5f);
        EXPECT_NEAR(values["c"], s.c, 1e-5f);
        EXPECT_NEAR(values["d"], s.d, 1e-5f);
    }
    // The first frame covers 0 to 0.25, so everything that starts in it is logged at 0.25. Items
    // with the same start keep the order in which they were added, which is why "zero" comes after
    // a and b although all three sit at 0.
    const std::vector<Event> expectedEvents = {
        {"a+", 0.25f}, {"b+", 0.25f}, {"zero", 0.25f}, {"c+", 0.25f}, {"b!", 0.5f}, {"half", 0.5f},
        {"c!", 0.75f}, {"a!", 1.0f},  {"gap", 1.5f},   {"d+", 1.5f},  {"d!", 2.5f}, {"seq!", 2.5f},
    };
    EXPECT_EQ(events, expectedEvents);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(tweens.Count(), 0);
}

TEST_F(SequenceTest, OneHugeFrameRunsEveryItemOnceInTimelineOrder) {
    BuildTimeline();
    Step(60);
    // In a single frame the items are taken by start time, and each runs to its end before the
    // next begins. So "c!" comes before "half", although c ends at 0.75 and the callback sits at
    // 0.5.
    const std::vector<Event> expected = {
        {"a+", 60}, {"a!", 60},   {"b+", 60},  {"b!", 60}, {"zero", 60}, {"c+", 60},
        {"c!", 60}, {"half", 60}, {"gap", 60}, {"d+", 60}, {"d!", 60},   {"seq!", 60},
    };
    EXPECT_EQ(events, expected);
    for (const char* name : {"a", "b", "c", "d"})
        EXPECT_EQ(values[name], 1.0f) << name;
}

TEST_F(SequenceTest, PrependIntervalShiftsEverythingAndJoinFollowsTheLastItem) {
    // The prepended interval moves a from [0, 1] to [0.5, 1.5], and b joins it there. The second
    // interval is [1.5, 2.5], and c covers [1.5, 2] inside it, so the total stays at 2.5.
    SequenceHandle seq = tweens.CreateSequence()
                             .Append(Tween("a", 1))
                             .PrependInterval(0.5f)
                             .Join(Tween("b", 1)) // joins a, which now starts at 0.5
                             .AppendInterval(1)
                             .Join(Tween("c", 0.5f)); // joins the interval, at 1.5
    EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
    Step(0.5f);
    EXPECT_EQ(values["a"], 0.0f);
    Step(0.5f);
    EXPECT_NEAR(values["a"], 0.5f, 1e-5f);
    EXPECT_NEAR(values["b"], 0.5f, 1e-5f);
    // Now at 1.75, which is 0.25 into the 0.5 s of c, so half way.
    Step(0.75f);
    EXPECT_NEAR(values["c"], 0.5f, 1e-5f);
}

TEST_F(SequenceTest, EaseWarpsTheWholeTimeline) {
    struct Case {
        Ease ease;
        float at, expected; // value of a linear 1 s child at sequence time `at`
    };
    const Case cases[] = {
        {Ease::Linear, 0.5f, 0.5f},   {Ease::InQuad, 0.5f, 0.25f},      {Ease::InQuad, 0.25f, 0.0625f},
        {Ease::OutQuad, 0.5f, 0.75f}, {Ease::InOutQuad, 0.25f, 0.125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        values["x"] = 0;
        // The ease maps the elapsed share of the sequence to a place on the timeline. With InQuad,
        // half the time gives 0.25 of the way, and the linear child shows that number directly.
        tweens.CreateSequence().Append(Tween("x", 1)).SetEase(c.ease);
        Step(c.at);
        EXPECT_NEAR(values["x"], c.expected, 1e-5f);
        // Ends the half-played sequence, which would otherwise go on writing to the same "x"
        // during the next case.
        tweens.KillAll();
    }

    // Across two children: at half time an InQuad sequence is only a quarter through, inside the first one.
    values["p"] = values["q"] = 0;
    // After 1 s of 2 s the share is 0.5, eased to 0.25, which is 0.5 s on the timeline: p is half
    // way and q has not begun.
    tweens.CreateSequence().Append(Tween("p", 1)).Append(Tween("q", 1)).SetEase(Ease::InQuad);
    Step(1);
    EXPECT_NEAR(values["p"], 0.5f, 1e-5f);
    EXPECT_EQ(values["q"], 0.0f);
}

TEST_F(SequenceTest, LoopsRestartOrYoyoTheWholeTimeline) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        std::vector<float> expected; // child a, sampled every 0.5 s of 1 s loops
        int callbacks;               // at each end of the timeline; they fire on forward passes only
    };
    // A sample falling on a loop boundary belongs to the next loop: Restart shows 0 at 1 s, while
    // Yoyo is still at 1 because its way back begins there. After the last loop the value stays
    // where that loop ended: 0 for two Yoyo loops, 1 for three.
    const Case cases[] = {
        {"restart", 2, LoopType::Restart, {0.5f, 0, 0.5f, 1}, 2},
        {"yoyo", 2, LoopType::Yoyo, {0.5f, 1, 0.5f, 0}, 1},
        {"yoyo, three loops", 3, LoopType::Yoyo, {0.5f, 1, 0.5f, 0, 0.5f, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        values["a"] = 0;
        events.clear();
        // The callbacks hold references to these locals, so the sequence has to be over before the
        // iteration ends. The count of 0 at the bottom confirms that it is.
        int steps = 0, completes = 0;
        tweens.CreateSequence()
            .AppendCallback(Callback("begin"))
            .Append(Tween("a", 1))
            .AppendCallback(Callback("end"))
            .SetLoops(c.loops, c.type)
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] { ++completes; });
        for (float v : c.expected) {
            Step(0.5f);
            EXPECT_NEAR(values["a"], v, 1e-5f) << "at " << now;
        }
        EXPECT_EQ(values["a"], c.expected.back());
        int begins = 0, ends = 0;
        for (const Event& e : events) {
            begins += e.what == "begin";
            ends += e.what == "end";
        }
        EXPECT_EQ(begins, c.callbacks);
        EXPECT_EQ(ends, c.callbacks);
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(tweens.Count(), 0);
    }
}

TEST_F(SequenceTest, NestedTweensOnlyRunAsPartOfTheirSequence) {
    LogCapture log;
    TweenHandle child = Tween("a", 1);
    // The delay belongs to the sequence, so the child waits with it: at 0.5 s nothing has started
    // and no event has been logged.
    SequenceHandle seq = tweens.CreateSequence().SetDelay(1).Append(child);
    Step(0.5f);
    EXPECT_EQ(values["a"], 0.0f);
    EXPECT_TRUE(events.empty());
    // Controlled by the sequence: direct control is refused.
    child.Pause();
    child.Kill();
    // One report for Pause and one for Kill, and neither had an effect on the child.
    EXPECT_EQ(log.Problems().size(), 2u);
    EXPECT_TRUE(child.IsActive());
    seq.Pause();
    EXPECT_FALSE(child.IsPlaying());
    seq.Play();
    // Brings the sequence to 1.5 s, of which 1 s was the delay, so a is at 0.5. The pause took no
    // time because no Step ran during it.
    Step(1);
    EXPECT_NEAR(values["a"], 0.5f, 1e-5f);
    // Killing the sequence ends its children too, and leaves a where it was instead of moving it
    // to its end.
    seq.Kill();
    EXPECT_FALSE(child.IsActive());
    Step(1);
    EXPECT_NEAR(values["a"], 0.5f, 1e-5f);
}

TEST_F(SequenceTest, SequencesNest) {
    SequenceHandle inner = tweens.CreateSequence().Append(Tween("x", 0.5f)).Append(Tween("y", 0.5f));
    // The inner sequence takes up [1, 2] of the outer one, so x runs over [1, 1.5] and y over
    // [1.5, 2]. At 1.25 x is half way, at 1.75 y is.
    SequenceHandle outer = tweens.CreateSequence().Append(Tween("z", 1)).Append(inner);
    EXPECT_FLOAT_EQ(outer.Duration(), 2);
    // Once appended, the inner sequence no longer counts as one of the manager's own.
    EXPECT_EQ(tweens.Count(), 1);
    Step(1.25f);
    EXPECT_EQ(values["z"], 1.0f);
    EXPECT_NEAR(values["x"], 0.5f, 1e-5f);
    EXPECT_EQ(values["y"], 0.0f);
    Step(0.5f);
    EXPECT_EQ(values["x"], 1.0f);
    EXPECT_NEAR(values["y"], 0.5f, 1e-5f);
}

TEST_F(SequenceTest, YoyoSequenceReversesANestedSequenceAndItsDelays) {
    // inner: x [0, 0.5], then y waits 0.5 s and moves over [1, 1.5]; played forwards, then backwards.
    SequenceHandle inner =
        tweens.CreateSequence().Append(Tween("x", 0.5f)).Append(Tween("y", 0.5f).SetDelay(0.5f));
    tweens.CreateSequence().Append(inner).SetLoops(2, LoopType::Yoyo);
    EXPECT_FLOAT_EQ(inner.Duration(), 1.5f);
    // The sixth entry is the turn at 1.5 s, and the entries after it mirror those before. The
    // delay is mirrored as well: y is back at 0 by 2 s and stays there while x goes back only in
    // the last 0.5 s.
    const float expectedX[] = {0.5f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.5f, 0};
    const float expectedY[] = {0, 0, 0, 0, 0.5f, 1, 0.5f, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        Step(0.25f);
        EXPECT_NEAR(values["x"], expectedX[i], 1e-5f) << "at " << now;
        EXPECT_NEAR(values["y"], expectedY[i], 1e-5f) << "at " << now;
    }
    EXPECT_EQ(tweens.Count(), 0);
    EXPECT_EQ(values["x"], 0.0f);
    EXPECT_EQ(values["y"], 0.0f);
}

TEST_F(SequenceTest, NestedRestartSequenceInsideAYoyoMirrorsWithoutReplayingCallbacks) {
    // inner: x over 0.5 s, twice (restart), with a callback early in each pass; the outer plays it there and
    // back.
    SequenceHandle inner =
        tweens.CreateSequence().Append(Tween("x", 0.5f)).InsertCallback(0.1f, Callback("tick")).SetLoops(2);
    tweens.CreateSequence().Append(inner).SetLoops(2, LoopType::Yoyo);
    // The first four entries are the two inner passes, with the jump back to 0 at 0.5 s. The last
    // four go through the same places in reverse, so the value is 0 at 1.5 s, jumps up again and
    // falls to 0.
    const float expectedX[] = {0.5f, 0, 0.5f, 1, 0.5f, 0, 0.5f, 0};
    for (float x : expectedX) {
        Step(0.25f);
        EXPECT_NEAR(values["x"], x, 1e-5f) << "at " << now;
    }
    int ticks = 0;
    for (const Event& e : events)
        ticks += e.what == "tick";
    EXPECT_EQ(ticks, 2); // once per forward pass of the inner loops, none on the way back
}

TEST_F(SequenceTest, TimelineEaseThatRunsBackwardsStillEndsOnTheEndValues) {
    int completes = 0;
    tweens.CreateSequence()
        .Append(Tween("a", 0.5f))
        .Append(Tween("b", 0.5f))
        .SetEase(Ease::OutBounce)
        .OnComplete([&] { ++completes; });
    // The sequence lasts 1 s and b fills its second half. At 0.35 s the eased place is about 0.93,
    // which puts b near 0.85; at 0.55 s it is about 0.75, which puts b near 0.5. That drop is well
    // above the 0.1 asked for below.
    float highestB = 0;
    bool bounced = false;
    for (int i = 0; i < 20; ++i) {
        Step(0.05f);
        highestB = std::max(highestB, values["b"]);
        bounced = bounced || values["b"] < highestB - 0.1f;
    }
    EXPECT_TRUE(bounced); // b went forwards, then back with the bounce
    EXPECT_EQ(values["a"], 1.0f);
    EXPECT_EQ(values["b"], 1.0f);
    EXPECT_EQ(completes, 1);
}

TEST_F(SequenceTest, DestroyedTargets) {
    // The sequence's own target gone: it ends quietly.
    auto owner = std::make_shared<int>(0);
    // SetTarget takes a token that tells whether the target still lives and an address that serves
    // as the key. Resetting the shared pointer stands for destroying the target.
    SequenceHandle seq = tweens.CreateSequence().Append(Tween("a", 1)).SetTarget(owner, owner.get());
    Step(0.5f);
    owner.reset();
    Step(0.25f);
    EXPECT_NEAR(values["a"], 0.5f, 1e-5f);
    EXPECT_FALSE(seq.IsActive());
    // Only the start is logged: neither "a!" nor a further write follows once the owner is gone.
    EXPECT_EQ(events, (std::vector<Event>{{"a+", 0.5f}}));

    // One child's target gone: that child is skipped, the rest plays on.
    events.clear();
    auto piece = std::make_shared<int>(0);
    tweens.CreateSequence()
        .Append(Tween("b", 1).SetTarget(piece, piece.get()))
        .Join(Tween("c", 1))
        .OnComplete(Callback("seq!"));
    Step(0.5f);
    // Only b is tied to this object. It stops at 0.5, but the sequence keeps its length and still
    // completes at 1 s.
    piece.reset();
    Step(0.5f);
    EXPECT_NEAR(values["b"], 0.5f, 1e-5f);
    EXPECT_EQ(values["c"], 1.0f);
    EXPECT_EQ(events.back(), (Event{"seq!", now}));
}

TEST_F(SequenceTest, KillByKeyReachesSequencesButNotTheirChildren) {
    int key = 0;
    // The key is set on the child here and on the sequence in the next line. Kill finds only the
    // second, so it returns 1 and the first sequence is the one left over.
    tweens.CreateSequence().Append(Tween("a", 1).SetTarget({}, &key));
    tweens.CreateSequence().Append(Tween("b", 1)).SetTarget({}, &key);
    EXPECT_EQ(tweens.Kill(&key, true), 1);
    EXPECT_EQ(values["b"], 1.0f);
    EXPECT_EQ(tweens.Count(), 1);
}

TEST_F(SequenceTest, BuildingIsRefusedOnceRunningOrForTweensAlreadyRunning) {
    LogCapture log;
    TweenHandle running = Tween("r", 1);
    SequenceHandle seq = tweens.CreateSequence().Append(Tween("a", 1));
    Step(0.25f);
    // Three refusals are logged here and two in the next line, five in all. The "late" tween
    // exists before Append refuses it, so it goes on as a tween of its own.
    seq.Append(Tween("late", 1)).AppendInterval(1).AppendCallback(Callback("late"));
    tweens.CreateSequence().Append(running).Append(seq);
    EXPECT_EQ(log.Problems().size(), 5u);
    EXPECT_FLOAT_EQ(seq.Duration(), 1);
    // The refused ones keep running on their own.
    Step(0.25f);
    // r has run for both steps of 0.25, "late" only for the second.
    EXPECT_NEAR(values["r"], 0.5f, 1e-5f);
    EXPECT_NEAR(values["late"], 0.25f, 1e-5f);

    // Bad times and intervals clamp to 0 with a warning.
    const std::size_t before = log.Problems().size();
    // The tween moves from -1 to 0, the NaN interval becomes 0 long and the callback sits at 0,
    // which leaves the 1 s of n as the whole duration.
    SequenceHandle clamped = tweens.CreateSequence()
                                 .Insert(-1, Tween("n", 1))
                                 .AppendInterval(std::nanf(""))
                                 .InsertCallback(-2, Callback("x"));
    EXPECT_EQ(log.Problems().size(), before + 3);
    EXPECT_FLOAT_EQ(clamped.Duration(), 1);
}

TEST_F(SequenceTest, CompleteFromAChildCallbackFinishesTheSequence) {
    // Declared before it is assigned, because a's callback captures it by reference and uses it
    // only when a completes.
    SequenceHandle seq;
    int completes = 0;
    seq = tweens.CreateSequence()
              .Append(Tween("a", 1).OnComplete([&] { seq.Complete(); }))
              .Append(Tween("b", 1))
              .AppendCallback(Callback("end"))
              .OnComplete([&] { ++completes; });
    // Complete is called while the sequence is in the middle of its own update. It must take b to
    // its end value, and the update that then resumes must not complete the sequence a second
    // time.
    Step(1);
    EXPECT_EQ(values["b"], 1.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(seq.IsActive());
}
