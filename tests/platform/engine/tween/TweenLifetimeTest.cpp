/*
 * Checks how tweens end: by key, by id, through a destroyed target, or from a callback while the
 * manager is updating. Time passes only through Update. The slots count setter calls and callbacks
 * as well as holding the value, so a test can show that nothing ran after a tween's end. Many
 * callbacks act on the manager itself, and the tests pin down what the rest of that same Update
 * may still do.
 */
#include "platform/engine/tween/TweenManager.h"

#include "tests/platform/engine/tween/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kw;

namespace {

// Several animated floats, each counting its setter calls and callbacks.
class TweenLifetimeTest : public ::testing::Test {
  protected:
    struct Slot {
        float value = 0;
        int writes = 0;
        int callbacks = 0;
    };

    // Runs linearly from 0 to 10 in 1 s by default, so the value is ten times the elapsed seconds:
    // 2.5 after 0.25 s. The four callbacks share one counter, so an unchanged count means that
    // none of them fired.
    TweenHandle Tween(Slot& s, float end = 10, float duration = 1) {
        return tweens.To([&s] { return s.value; }, [&s](float v) { s.value = v, ++s.writes; }, end, duration)
            .SetEase(Ease::Linear)
            .OnStart([&s] { ++s.callbacks; })
            .OnUpdate([&s] { ++s.callbacks; })
            .OnStepComplete([&s] { ++s.callbacks; })
            .OnComplete([&s] { ++s.callbacks; });
    }

    TweenManager tweens;
    Slot a, b, c;
};

} // namespace

TEST_F(TweenLifetimeTest, KillByTargetKeyEndsOnlyThatTargetsTweens) {
    // Only the addresses of these ints matter, as keys; their values are not read.
    int keyA = 0, keyB = 0;
    Tween(a).SetTarget({}, &keyA);
    Tween(b, 20).SetTarget({}, &keyA);
    TweenHandle other = Tween(c).SetTarget({}, &keyB);
    tweens.Update(0.5f);
    EXPECT_EQ(tweens.Kill(&keyA), 2);
    EXPECT_EQ(tweens.Count(), 1);
    // Only c is left to move. a stays at 5, b at half of its 20, and c goes on to 7.5.
    tweens.Update(0.25f);
    EXPECT_FLOAT_EQ(a.value, 5);
    EXPECT_FLOAT_EQ(b.value, 10);
    EXPECT_FLOAT_EQ(c.value, 7.5f);
    EXPECT_TRUE(other.IsActive());
    EXPECT_EQ(tweens.Kill(&keyA), 0);

    // complete = true lands on the end value and reports completion.
    int completed = 0;
    other.OnComplete([&] { ++completed; });
    EXPECT_EQ(tweens.Kill(&keyB, true), 1);
    EXPECT_EQ(c.value, 10.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.Count(), 0);
}

TEST_F(TweenLifetimeTest, KillByIdAndKillAll) {
    Tween(a).SetId("coin");
    Tween(b).SetId(7);
    Tween(c).SetId("coins"); // ids match whole, not as a prefix
    // No update has run yet. Killing without completing leaves a and c unwritten, while completing
    // takes b straight to its end value.
    EXPECT_EQ(tweens.KillById("coin"), 1);
    EXPECT_EQ(tweens.KillById(8), 0);
    EXPECT_EQ(tweens.KillById(7, true), 1);
    EXPECT_EQ(b.value, 10.0f);
    EXPECT_EQ(tweens.Count(), 1);
    EXPECT_EQ(tweens.KillAll(), 1);
    tweens.Update(1);
    EXPECT_EQ(a.writes, 0);
    EXPECT_EQ(c.writes, 0);
}

TEST_F(TweenLifetimeTest, DestroyedTargetEndsQuietlyAtTheNextUpdate) {
    auto object = std::make_shared<int>(1);
    TweenHandle t = Tween(a).SetTarget(object, object.get());
    tweens.Update(0.25f);
    // Noted before the object goes, so that both counts can be shown to stay the same, even
    // through an update long enough to finish the tween.
    const int writes = a.writes, callbacks = a.callbacks;
    EXPECT_EQ(writes, 1);
    object.reset();
    tweens.Update(0.25f);
    tweens.Update(1);
    EXPECT_EQ(a.writes, writes);
    EXPECT_EQ(a.callbacks, callbacks);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(tweens.Count(), 0);
}

TEST_F(TweenLifetimeTest, TargetDestroyedByAnEarlierCallbackInTheSameFrame) {
    auto object = std::make_shared<int>(1);
    // Created first and therefore updated first; its 0.1 s are over within the step of 0.25. b's
    // target has to be looked at when b's turn comes, not once at the start of the frame.
    Tween(a, 10, 0.1f).OnComplete([&] { object.reset(); });
    TweenHandle t = Tween(b).SetTarget(object, object.get());
    tweens.Update(0.25f); // a finishes first and destroys b's object
    EXPECT_EQ(b.writes, 0);
    EXPECT_EQ(b.callbacks, 0);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenLifetimeTest, TargetDestroyedByItsOwnCallbackStopsThatUpdate) {
    auto object = std::make_shared<int>(1);
    int completes = 0, updates = 0;
    TweenHandle t = Tween(a)
                        .SetTarget(object, object.get())
                        .SetLoops(3)
                        .OnStepComplete([&] { object.reset(); })
                        .OnUpdate([&] { ++updates; })
                        .OnComplete([&] { ++completes; });
    tweens.Update(10); // crosses every loop; the first loop end destroys the object
    // The one write is the end value of the first loop, set before the step callback runs. After
    // that callback the tween has to look at its target again, or it would go on to the next loop
    // and to OnUpdate.
    EXPECT_EQ(a.writes, 1);
    EXPECT_EQ(a.value, 10.0f);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenLifetimeTest, EmptyTokenOnlySetsTheKey) {
    int key = 0;
    // An empty weak_ptr reports expired() just like one whose object is gone. The two have to be
    // told apart, or this tween would end at its first update.
    Tween(a).SetTarget(std::weak_ptr<const void>{}, &key);
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(a.value, 5);
    EXPECT_EQ(tweens.Kill(&key), 1);
}

TEST_F(TweenLifetimeTest, CompleteFromOwnCallbackEndsOnTheEndValueOnce) {
    TweenHandle t;
    int completes = 0;
    std::vector<float> atComplete;
    t = Tween(a)
            .OnUpdate([&] {
                // At 0.25 s the value is 2.5 and nothing happens. At 0.5 s it is 5, and Complete
                // takes it to 10 from inside the running update.
                if (a.value >= 5) t.Complete();
            })
            .OnComplete([&] { atComplete.push_back(a.value), ++completes; });
    tweens.Update(0.25f);
    tweens.Update(0.25f);
    EXPECT_EQ(a.value, 10.0f);
    // A single entry of 10 shows that the end value was already set when OnComplete ran.
    EXPECT_EQ(atComplete, std::vector<float>{10});
    EXPECT_FALSE(t.IsActive());
    tweens.Update(1);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenLifetimeTest, KillFromOwnCallbackStopsAtOnce) {
    TweenHandle t;
    int completes = 0;
    t = Tween(a).SetLoops(3).OnStepComplete([&] { t.Kill(); }).OnComplete([&] { ++completes; });
    tweens.Update(10); // would cross every loop; the first step kills it
    // Kill without completing is not a completion, so OnComplete stays silent.
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(a.value, 10.0f); // the end of the first loop, not of the third
    EXPECT_EQ(tweens.Count(), 0);
}

TEST_F(TweenLifetimeTest, TweensCreatedByCallbacksStartOnTheNextUpdate) {
    TweenHandle spawned;
    Tween(a, 10, 0.5f).OnComplete([&] { spawned = Tween(b); });
    tweens.Update(0.5f);
    EXPECT_TRUE(spawned.IsActive());
    // b's tween is already in the manager, but the update that created it must not advance it too.
    // Its time starts with the next call, which takes it to 5.
    EXPECT_EQ(b.writes, 0);
    EXPECT_EQ(tweens.Count(), 1);
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(b.value, 5);
}

TEST_F(TweenLifetimeTest, CallbackKillingOtherTweensMidUpdate) {
    TweenHandle later;
    // later is captured by reference and assigned in the next line. a comes first in the update,
    // so b's tween is gone before its turn and writes nothing.
    Tween(a).OnUpdate([&] { later.Kill(); });
    later = Tween(b);
    tweens.Update(0.25f);
    EXPECT_EQ(b.writes, 0);

    // KillAll from a callback, and a new tween created right after it in the same callback.
    Tween(c).OnUpdate([&] {
        // This also kills the tween whose callback is running. The one created right after it must
        // survive, so KillAll may end only the tweens that exist when it is called.
        tweens.KillAll();
        Tween(b, 3);
    });
    tweens.Update(0.25f);
    EXPECT_EQ(tweens.Count(), 1);
    tweens.Update(1);
    EXPECT_EQ(b.value, 3.0f);
    EXPECT_EQ(tweens.Count(), 0);
}

TEST_F(TweenLifetimeTest, UpdateFromInsideACallbackIsRefused) {
    LogCapture log;
    Tween(a).OnUpdate([&] { tweens.Update(0.25f); });
    tweens.Update(0.25f);
    // Only the outer step counts; had the inner one been applied as well, the value would be 5.
    EXPECT_FLOAT_EQ(a.value, 2.5f);
    EXPECT_TRUE(log.Mentions("inside a tween callback"));
}
