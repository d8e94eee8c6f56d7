/*
 * Drives coroutines through a real frame loop and checks on which frame each kind of wait resumes
 * and what ends a routine. Components start the routines, the loop steps them, and the bodies
 * record frame numbers or counts that the tests compare once the frames have run. The fixture
 * resets the engine around each test, so frame numbers begin at 0 and no routine is carried over.
 * The lambdas that make the routines capture locals by reference, so those locals have to stay in
 * place while frames run.
 */
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "support/LogCapture.h"

#include <functional>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kw;

namespace {

// Adds nothing to Component; it is there so that a test has something to start routines on.
class Host : public Component {};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        host = SceneManager::GetActiveScene()->CreateGameObject("host")->AddComponent<Host>();
    }
    void TearDown() override { Engine::Get().Reset(); }
    // Frames of 0.1 s; returns how many ran.
    void Frames(int n, float dt = 0.1f) {
        // Frames are stepped by hand with a given length, so a test knows exactly which frame
        // number it has reached.
        for (int i = 0; i < n; ++i) loop.RunFrame(dt);
    }
    FrameLoop loop;
    Host* host = nullptr;
    std::vector<std::string> log;
};

TEST_F(RoutineTest, WaitsResumeOnTheRightFrame) {
    bool flag = false;
    auto body = [&]() -> Routine {
        // The body runs inside StartCoroutine up to its first wait, which is why the log shows
        // frame 0 before any frame has run.
        log.push_back("start@" + std::to_string(Time::frameCount));
        co_await NextFrame{};
        log.push_back("next@" + std::to_string(Time::frameCount));
        // The wait begins in frame 1 and needs three frames of 0.1 s, so it ends in frame 4.
        co_await WaitSeconds(0.3f);
        log.push_back("secs@" + std::to_string(Time::frameCount));
        co_await WaitUntil([&] { return flag; });
        log.push_back("until@" + std::to_string(Time::frameCount));
    };
    host->StartCoroutine(body());
    Frames(1); // frame 1: next
    Frames(3); // frames 2..4: 0.3 s after frame 1
    Frames(2);
    // Frames 5 and 6 have polled the condition and found it false. Setting the flag between frames
    // makes frame 7 the first that can resume the routine.
    flag = true;
    Frames(1); // frame 7
    EXPECT_EQ(log, (std::vector<std::string>{"start@0", "next@1", "secs@4", "until@7"}));
}

TEST_F(RoutineTest, RealtimeWaitIgnoresTimeScale) {
    // With game time standing still, three frames add 0.3 s of real time and none of game time, so
    // only the realtime wait of 0.2 s can end.
    Time::timeScale = 0;
    bool game = false, real = false;
    // Coroutine lambdas must outlive their routine: their captures live in the closure.
    auto gameWait = [&]() -> Routine { co_await WaitSeconds(0.2f); game = true; };
    auto realWait = [&]() -> Routine { co_await WaitRealtime(0.2f); real = true; };
    host->StartCoroutine(gameWait());
    host->StartCoroutine(realWait());
    Frames(3);
    EXPECT_TRUE(real);
    EXPECT_FALSE(game);
}

TEST_F(RoutineTest, NestedRoutineResumesParentInSameFrame) {
    auto child = [&]() -> Routine {
        log.push_back("child");
        co_await NextFrame{};
        log.push_back("child-end@" + std::to_string(Time::frameCount));
    };
    auto parent = [&]() -> Routine {
        // The child starts at once, as part of the parent's own start. When it ends in frame 1 the
        // parent goes on in that same frame; a parent resumed by the next step would log frame 2.
        co_await child();
        log.push_back("parent@" + std::to_string(Time::frameCount));
    };
    host->StartCoroutine(parent());
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"child", "child-end@1", "parent@1"}));
}

TEST_F(RoutineTest, EndedByHandleDeactivationAndDestroy) {
    int ticks[3] = {0, 0, 0};
    auto tick = [&](int i) -> Routine {
        for (;;) {
            ++ticks[i];
            co_await NextFrame{};
        }
    };
    RoutineHandle byHandle = host->StartCoroutine(tick(0));
    auto* other = SceneManager::GetActiveScene()->CreateGameObject("other")->AddComponent<Host>();
    auto* third = SceneManager::GetActiveScene()->CreateGameObject("third")->AddComponent<Host>();
    other->StartCoroutine(tick(1));
    third->StartCoroutine(tick(2));
    Frames(2);
    host->StopCoroutine(byHandle);
    other->gameObject()->SetActive(false);
    Destroy(third->gameObject());
    // Each routine has ticked three times by now, once on starting and once in each of two frames.
    // The counts are taken after all three endings, so any later tick shows up as a difference.
    int before[3] = {ticks[0], ticks[1], ticks[2]};
    Frames(3);
    other->gameObject()->SetActive(true); // re-activation does not bring a routine back
    Frames(2);
    EXPECT_EQ(ticks[0], before[0]);
    EXPECT_EQ(ticks[1], before[1]);
    // Destruction waits for the end of the next frame, so that frame's routine step still ticks once.
    EXPECT_EQ(ticks[2], before[2] + 1);
    EXPECT_EQ(SceneManager::Routines().Count(), 0u);
}

TEST_F(RoutineTest, RoutineStoppingItselfAndThrowing) {
    RoutineHandle self;
    int after = 0;
    auto stopsItself = [&]() -> Routine {
        // This wait is needed before the stop: the body first runs inside StartCoroutine, when
        // self has not been assigned yet. By the next frame self holds the handle of this very
        // routine.
        co_await NextFrame{};
        host->StopCoroutine(self);
        co_await NextFrame{};
        ++after;
    };
    auto throws = []() -> Routine {
        co_await NextFrame{};
        // The exception has to end this routine alone. If it escaped from the frame loop, the test
        // would fail inside Frames.
        throw std::runtime_error("boom");
    };
    self = host->StartCoroutine(stopsItself());
    host->StartCoroutine(throws());
    Frames(4);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(SceneManager::Routines().Count(), 0u);
}

// Starts what it is given from the phase it is given, once.
class Starter : public Component {
public:
    std::function<void()> fixed, update, late;
    void FixedUpdate() override { Once(fixed); }
    void Update() override { Once(update); }
    void LateUpdate() override { Once(late); }

private:
    static void Once(std::function<void()>& f) {
        // The function is moved out of the field before it is called, so the field is already
        // empty on the next frame and the phase starts its routine just once.
        if (f) std::exchange(f, nullptr)();
    }
};

// Records the frame it starts in and the frames after each of two waits. Parameters are kept in
// the coroutine's own frame, so no closure has to outlive it, but the vector pointed to must.
Routine WaitOneFrame(std::vector<long long>* frames) {
    frames->push_back(Time::frameCount);
    co_await NextFrame{};
    frames->push_back(Time::frameCount);
    co_await NextFrame{};
    frames->push_back(Time::frameCount);
}

TEST_F(RoutineTest, OneFrameWaitResumesOnALaterFrameWhereverItWasStarted) {
    auto* starter = SceneManager::GetActiveScene()->CreateGameObject("starter")->AddComponent<Starter>();
    std::vector<long long> fromFixed, fromUpdate, fromLate, fromRoutine;
    auto launcher = [&]() -> Routine {
        co_await NextFrame{};
        // Starts a routine while the routines are being stepped, the case where a newcomer could
        // be picked up by the same pass.
        starter->StartCoroutine(WaitOneFrame(&fromRoutine));
    };
    starter->fixed = [&] { starter->StartCoroutine(WaitOneFrame(&fromFixed)); };
    starter->update = [&] { starter->StartCoroutine(WaitOneFrame(&fromUpdate)); };
    starter->late = [&] { starter->StartCoroutine(WaitOneFrame(&fromLate)); };
    host->StartCoroutine(launcher());
    Frames(5, 0.02f); // one fixed step a frame
    const struct {
        const char* where;
        const std::vector<long long>& frames;
    } rows[] = {{"FixedUpdate", fromFixed}, {"Update", fromUpdate}, {"LateUpdate", fromLate}, {"a routine", fromRoutine}};
    for (const auto& row : rows) {
        ASSERT_EQ(row.frames.size(), 3u) << row.where;
        // A routine started in frame 1 has to record 1, 2, 3. If the frame that starts it also
        // stepped it, the first two entries would be equal.
        EXPECT_EQ(row.frames[1], row.frames[0] + 1) << "started in " << row.where;
        EXPECT_EQ(row.frames[2], row.frames[0] + 2) << "started in " << row.where;
    }
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsAnErrorNamingIt) {
    LogCapture logs;
    auto* parent = SceneManager::GetActiveScene()->CreateGameObject("Shelf");
    auto* sleeper = SceneManager::GetActiveScene()->CreateGameObject("Sleeper", parent->transform())->AddComponent<Host>();
    // Only the parent is switched off. The sleeper's own flag stays as it was, so the refusal has
    // to come from its state in the hierarchy.
    parent->SetActive(false);
    bool ran = false;
    auto body = [&]() -> Routine {
        ran = true;
        co_return;
    };
    EXPECT_FALSE(sleeper->StartCoroutine(body()));
    EXPECT_FALSE(ran);
    auto errors = logs.AtLeast(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << logs.Joined();
    // The path may stand in the message or in the context, so both are searched as one string.
    EXPECT_NE((errors[0].message + " " + errors[0].context).find("Shelf/Sleeper"), std::string::npos) << logs.Joined();
}

} // namespace

// Ended routines leave their places to the next ones started; a handle still names only its own routine.
TEST_F(RoutineTest, AHandleOfAnEndedRoutineNeverReachesTheOneThatTookItsPlace) {
    int ticks = 0;
    auto once = []() -> Routine { co_return; };
    auto tick = [&]() -> Routine {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    };
    // The handles are kept past the end of their routines so that they can be tried against the
    // routine started later.
    std::vector<RoutineHandle> ended;
    for (int i = 0; i < 3; ++i)
        ended.push_back(host->StartCoroutine(once()));
    Frames(1); // their places are given up
    RoutineHandle running = host->StartCoroutine(tick());
    for (RoutineHandle h : ended) {
        EXPECT_FALSE(SceneManager::Routines().IsRunning(h));
        // Stopping through an old handle must do nothing. If handles were matched by place alone,
        // one of these calls could end the running routine.
        host->StopCoroutine(h);
    }
    Frames(3);
    EXPECT_TRUE(SceneManager::Routines().IsRunning(running));
    // One tick on starting and one in each of three frames make four, so the routine missed no
    // step.
    EXPECT_EQ(ticks, 4);
}
