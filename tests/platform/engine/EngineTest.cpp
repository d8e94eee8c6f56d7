#include "platform/engine/Engine.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/StartupHooks.h"
#include "platform/engine/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kw;

namespace {

std::vector<std::string> g_heard;

class Listener : public Component {
  public:
    void OnDisable() override { g_heard.push_back("OnDisable"); }
    void OnDestroy() override { g_heard.push_back("OnDestroy"); }
};

// Two stand-ins for subsystems of other layers: the second uses the first while it goes away.
struct First {
    static inline int made = 0;
    First() { ++made; }
    ~First() { g_heard.push_back("~First"); }
    int steps = 0;
};
struct Second {
    explicit Second(First& f) : first(f) {}
    ~Second() {
        std::string line = "~Second sees ";
        line += std::to_string(first.steps);
        g_heard.push_back(line);
    }
    First& first;
};

First& TheFirst() {
    return Engine::Get().Subsystem<First>([](Engine& e) {
        auto f = std::make_unique<First>();
        e.Loop().Add(FramePhase::FixedStep, [raw = f.get()](float) { ++raw->steps; });
        return f;
    });
}
Second& TheSecond() {
    return Engine::Get().Subsystem<Second>([](Engine&) { return std::make_unique<Second>(TheFirst()); });
}

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Get().Reset();
        g_heard.clear();
    }
    void TearDown() override { Engine::Get().Reset(); }
    FrameLoop& loop = Engine::Get().Loop();
};

TEST_F(EngineTest, SubsystemsAreMadeOnceJoinTheFrameAndGoNewestFirstOnReset) {
    First::made = 0;
    TheSecond(); // makes the first on the way
    EXPECT_EQ(&TheFirst(), &TheSecond().first);
    EXPECT_EQ(First::made, 1);
    Engine::Get().RunFrame(0.05f); // two fixed steps
    EXPECT_EQ(TheFirst().steps, 2);

    Engine::Get().Reset();
    EXPECT_EQ(g_heard, (std::vector<std::string>{"~Second sees 2", "~First"}));
    EXPECT_EQ(Engine::Get().SubsystemCount(), 0u);
    // The next use makes a fresh one, whose own step is the only one in the frame.
    Engine::Get().RunFrame(0.02f);
    EXPECT_EQ(TheFirst().steps, 0);
    EXPECT_EQ(First::made, 2);
    Engine::Get().RunFrame(0.02f);
    EXPECT_EQ(TheFirst().steps, 1);
    EXPECT_EQ(loop.CallbackCount(FramePhase::FixedStep), 1u);
}

TEST_F(EngineTest, ResetUnloadsScenesAndClearsEverythingARunLeaves) {
    SceneManager::AddToBuild("Level",
                             [](Scene& s) { s.CreateGameObject("thing")->AddComponent<Listener>(); });
    ASSERT_TRUE(SceneManager::LoadSceneImmediate(0));
    SceneManager::DontDestroyOnLoad(SceneManager::GetActiveScene()->CreateGameObject("kept"));
    int ticks = 0;
    loop.Add(FramePhase::EndOfFrame, [&](float) { ++ticks; });
    Time::timeScale = 0.5f;
    Engine::Get().RunFrame(0.1f);
    ASSERT_EQ(ticks, 1);

    Engine::Get().Reset();
    EXPECT_EQ(g_heard, (std::vector<std::string>{"OnDisable", "OnDestroy"}));
    EXPECT_EQ(SceneManager::SceneCountInBuildSettings(), 0);
    EXPECT_EQ(SceneManager::GetActiveScene()->ObjectCount(), 0u);
    EXPECT_EQ(SceneManager::Persistent()->ObjectCount(), 0u);
    EXPECT_EQ(Time::frameCount, 0);
    EXPECT_EQ(Time::time, 0.0);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(loop.fixedAccumulator(), 0.0);
    Engine::Get().RunFrame(0.1f);
    EXPECT_EQ(ticks, 1);
}

// The SDK registers its hooks once, when the program starts; every start of the engine (the next test, a
// second run in the same process) runs them again, each once.
TEST_F(EngineTest, StartupHooksRunOncePerStartAndAgainAfterAReset) {
    static std::vector<std::string> ran;
    static const bool registered = [] {
        StartupHooks::Register(StartupPhase::BeforeSceneLoad, [] { ran.push_back("before"); });
        StartupHooks::Register(StartupPhase::AfterSceneLoad, [] { ran.push_back("after"); });
        return true;
    }();
    ASSERT_TRUE(registered);
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        ran.clear();
        StartupHooks::Run(StartupPhase::BeforeSceneLoad);
        StartupHooks::Run(StartupPhase::AfterSceneLoad);
        StartupHooks::Run(StartupPhase::BeforeSceneLoad); // already run in this start
        EXPECT_EQ(ran, (std::vector<std::string>{"before", "after"}));
        Engine::Get().Reset();
    }
}

// A layer with statics of its own resets them from a hook, before the scenes go, so its objects still exist.
TEST_F(EngineTest, ResetHooksRunFirstWhileTheScenesStillExist) {
    static std::vector<size_t> seen;
    static const bool registered = [] {
        Engine::Get().AddResetHook([] { seen.push_back(SceneManager::GetActiveScene()->ObjectCount()); });
        return true;
    }();
    ASSERT_TRUE(registered);
    seen.clear();
    SceneManager::GetActiveScene()->CreateGameObject("thing")->AddComponent<Listener>();
    Engine::Get().Reset();
    Engine::Get().Reset();
    EXPECT_EQ(seen, (std::vector<size_t>{1, 0}));
    EXPECT_EQ(g_heard, (std::vector<std::string>{"OnDisable", "OnDestroy"}));
}

TEST_F(EngineTest, FrameCallbacksAddedOrRemovedWhileTheirPhaseRuns) {
    std::vector<std::string> ran;
    FrameCallbackId second, late;
    loop.Add(FramePhase::Render, [&](float) {
        ran.push_back("first");
        if (Time::frameCount == 1) {
            loop.Remove(second); // later in this pass: it does not run
            late = loop.Add(FramePhase::Render, [&](float) { ran.push_back("late"); });
        }
    });
    second = loop.Add(FramePhase::Render, [&](float) { ran.push_back("second"); });
    std::vector<float> fixedDt;
    loop.Add(FramePhase::FixedStep, [&](float dt) { fixedDt.push_back(dt); });

    Engine::Get().RunFrame(0.05f);
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    Engine::Get().RunFrame(0.01f);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "first", "late"}));
    loop.Remove(late);
    loop.Remove(late); // twice is harmless
    EXPECT_EQ(loop.CallbackCount(FramePhase::Render), 1u);
    EXPECT_EQ(fixedDt, std::vector<float>(3, Time::fixedDeltaTime)); // 0.05 s and 0.01 s make three steps
}

} // namespace
